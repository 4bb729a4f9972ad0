/*
 * Reads and writes a window's placement as integer keys in one section of a TMemIniFile.
 * RestoreWindowPlacement either centres the window on the primary screen or applies the stored
 * rectangle and state. The two SaveWindowPlacement overloads both write the normal rectangle and
 * the current state; the shorter one takes the rectangle from the widget's own normalGeometry.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "IniFiles.h"

namespace zkt {

namespace {

// These are the numbers written under "State". psMinimised is saved, but RestoreWindowPlacement
// sends it to its default case, which leaves the window's state untouched.
enum TPlacementState { psNormal = 0, psMinimised = 1, psMaximised = 2 };

}  // namespace

void RestoreWindowPlacement(QWidget& Window, const TMemIniFile& Ini, const std::string& Section)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Gives the top-left point that centres a rectangle of the given size on the primary screen:
    // on a 1920x1080 screen at 0,0, an 800x600 size gives 560,240.
    const auto centred = [&](QSize size) {
        return screen.topLeft() + QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
    };
    const int width = Ini.ReadInteger(Section, "Width", 0);
    const int height = Ini.ReadInteger(Section, "Height", 0);
    if (width == 0 || height == 0) {
        Window.move(centred(Window.size()));
        return;
    }
    // setGeometry places the client area, as SaveWindowPlacement reads it; move() would place
    // the frame there, and the window would come back lower by its title bar on every start.
    const QPoint centre = centred(QSize(width, height));
    Window.setGeometry(Ini.ReadInteger(Section, "Left", centre.x()), Ini.ReadInteger(Section, "Top", centre.y()), width,
                       height);
    // A missing key reads as psNormal. Any other stored number falls to the default case.
    switch (Ini.ReadInteger(Section, "State", psNormal)) {
    case psNormal: Window.setWindowState(Qt::WindowNoState); break;
    case psMaximised: Window.setWindowState(Qt::WindowMaximized); break;
    default: break;
    }
}

void SaveWindowPlacement(const QWidget& Window, TMemIniFile& Ini, const std::string& Section)
{
    SaveWindowPlacement(Window, Window.normalGeometry(), Ini, Section);
}

void SaveWindowPlacement(const QWidget& Window, const QRect& Normal, TMemIniFile& Ini, const std::string& Section)
{
    Ini.WriteInteger(Section, "Width", Normal.width());
    Ini.WriteInteger(Section, "Height", Normal.height());
    Ini.WriteInteger(Section, "State",
                     Window.isMinimized()   ? psMinimised
                     : Window.isMaximized() ? psMaximised
                                            : psNormal);
    Ini.WriteInteger(Section, "Left", Normal.x());
    Ini.WriteInteger(Section, "Top", Normal.y());
}

}  // namespace zkt
