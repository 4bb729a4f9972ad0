// The main window and its video on a real X server with a window manager (Xvfb and openbox,
// started by the test's main): windows have frames, and the player draws a real picture.

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "AppErrorBox.h"
#include "EnvironmentOverride.h"
#include "EventHook.h"
#include "PlayerFixture.h"
#include "TempDir.h"
#include "ViewLogWindowFixture.h"
#include "logfrm.h"
#include "mplayer_lib.h"

// Rectangles in failure messages as x, y, width and height.
void PrintTo(const QRect& Rect, std::ostream* Out)
{
    *Out << Rect.x() << "," << Rect.y() << " " << Rect.width() << "x" << Rect.height();
}

namespace zkt {
namespace {

using test::Running;
using test::ServeUntil;
using test::TSlowPlayer;

constexpr QRgb kColourKey = 0x101010;

// Share of the pixels of each quarter of Image that are plainly coloured (the test picture's
// bars): a picture that fills the image has colour in every quarter.
std::array<double, 4> ColouredQuarters(const QImage& Image)
{
    std::array<double, 4> shares{};
    if (Image.isNull())
        return shares;
    std::array<int, 4> coloured{}, all{};
    for (int y = 0; y < Image.height(); ++y) {
        for (int x = 0; x < Image.width(); ++x) {
            const int q = (y >= Image.height() / 2) * 2 + (x >= Image.width() / 2);
            const QColor c = Image.pixelColor(x, y);
            ++all[q];
            coloured[q] += c.hsvSaturation() > 120 && c.value() > 80;
        }
    }
    for (int q = 0; q < 4; ++q)
        shares[q] = all[q] ? double(coloured[q]) / all[q] : 0;
    return shares;
}

// Share of the pixels of Image in the panel's own colour (the player's colour key). Loosely
// compared, as the colour may come back a shade off; the test picture is nowhere near it.
double PanelColourShare(const QImage& Image)
{
    qsizetype panel = 0;
    for (int y = 0; y < Image.height(); ++y) {
        for (int x = 0; x < Image.width(); ++x) {
            const QRgb c = Image.pixel(x, y);
            panel += std::max({std::abs(qRed(c) - qRed(kColourKey)), std::abs(qGreen(c) - qGreen(kColourKey)),
                               std::abs(qBlue(c) - qBlue(kColourKey))})
                     <= 16;
        }
    }
    return Image.isNull() ? 0.0 : double(panel) / (Image.width() * Image.height());
}

std::string Describe(const std::array<double, 4>& q)
{
    return std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " " + std::to_string(q[3]);
}

xcb_connection_t* XConnection() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

xcb_atom_t Atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(XConnection(), xcb_intern_atom(XConnection(), 0, strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Where the X server shows Window: its rectangle in Outer's coordinates, or the screen's.
QRect ScreenRect(WId Window, WId Outer = 0)
{
    const auto id = static_cast<xcb_window_t>(Window);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(XConnection(), xcb_get_geometry(XConnection(), id), nullptr);
    if (!geometry)
        return {};
    const xcb_window_t outer = Outer ? static_cast<xcb_window_t>(Outer) : geometry->root;
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        XConnection(), xcb_translate_coordinates(XConnection(), id, outer, 0, 0), nullptr);
    const QRect rect = origin ? QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height) : QRect();
    free(origin);
    free(geometry);
    return rect;
}

// The window the window manager framed Window in: the child of the root window that holds it.
xcb_window_t FrameOf(WId Window)
{
    auto frame = static_cast<xcb_window_t>(Window);
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(XConnection(), xcb_query_tree(XConnection(), frame), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        const bool top = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (top)
            return frame;
        frame = parent;
    }
}

// The window manager holds Window in a frame of its own, and the frame is on the screen.
bool InShownFrame(WId Window)
{
    const auto id = static_cast<xcb_window_t>(Window);
    if (FrameOf(Window) == id)
        return false;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(XConnection(), xcb_get_window_attributes(XConnection(), id), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return viewable;
}

// What the window manager does when the user drags Window by its title bar: it moves the frame so
// that the client area's corner lands on ClientTopLeft, and the window hears of it afterwards.
void MoveByWindowManager(QWidget& Window, QPoint ClientTopLeft)
{
    constexpr uint32_t kStaticGravity = 10;  // the position is the client area's, not the frame's
    constexpr uint32_t kXGiven = 1 << 8, kYGiven = 1 << 9;
    constexpr uint32_t kFromUser = 2 << 12;  // a direct action of the user, which is always obeyed
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(XConnection())).data->root;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(Window.winId());
    event.type = Atom("_NET_MOVERESIZE_WINDOW");
    event.data.data32[0] = kStaticGravity | kXGiven | kYGiven | kFromUser;
    event.data.data32[1] = static_cast<uint32_t>(ClientTopLeft.x());
    event.data.data32[2] = static_cast<uint32_t>(ClientTopLeft.y());
    xcb_send_event(XConnection(), 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(XConnection());
}

// What the window manager sends Window when the close button of its title bar is clicked.
void SendClose(xcb_window_t Window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = Window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(XConnection(), 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(XConnection());
}

// The windows of process Pid that the window manager holds, each with its title.
std::vector<std::pair<xcb_window_t, std::string>> WindowsOf(qint64 Pid)
{
    const auto property = [](xcb_window_t window, const char* name, xcb_atom_t type) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            XConnection(), xcb_get_property(XConnection(), 0, window, Atom(name), type, 0, 4096), nullptr);
        std::string bytes;
        if (reply)
            bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<size_t>(xcb_get_property_value_length(reply)));
        free(reply);
        return bytes;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(XConnection())).data->root;
    const std::string clients = property(root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
    std::vector<std::pair<xcb_window_t, std::string>> windows;
    for (size_t at = 0; at + sizeof(xcb_window_t) <= clients.size(); at += sizeof(xcb_window_t)) {
        xcb_window_t window = 0;
        std::memcpy(&window, clients.data() + at, sizeof window);
        const std::string pid = property(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        uint32_t owner = 0;
        if (pid.size() == sizeof owner)
            std::memcpy(&owner, pid.data(), sizeof owner);
        if (owner == Pid)
            windows.emplace_back(window, property(window, "_NET_WM_NAME", Atom("UTF8_STRING")));
    }
    return windows;
}

// The deepest window the X server shows inside Window at Point (of Window's own): the one a click
// there goes to.
xcb_window_t WindowAt(WId Window, QPoint Point)
{
    const auto top = static_cast<xcb_window_t>(Window);
    xcb_window_t at = top;
    for (;;) {
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            XConnection(),
            xcb_translate_coordinates(XConnection(), top, at, static_cast<int16_t>(Point.x()),
                                      static_cast<int16_t>(Point.y())),
            nullptr);
        const xcb_window_t child = reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
        free(reply);
        if (child == XCB_WINDOW_NONE)
            return at;
        at = child;
    }
}

// Upper is stacked above Lower on the screen.
bool StackedAbove(const QWidget& Upper, const QWidget& Lower)
{
    const xcb_window_t upper = FrameOf(Upper.winId());
    const xcb_window_t lower = FrameOf(Lower.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(XConnection())).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(XConnection(), xcb_query_tree(XConnection(), root), nullptr);
    if (!tree)
        return false;
    // The root's children, the bottom one first.
    const std::span<const xcb_window_t> stack(xcb_query_tree_children(tree), xcb_query_tree_children_length(tree));
    const auto upperAt = std::ranges::find(stack, upper);
    const auto lowerAt = std::ranges::find(stack, lower);
    const bool above = upperAt != stack.end() && lowerAt != stack.end() && upperAt > lowerAt;
    free(tree);
    return above;
}

// A new folder of Dir's.
std::string NewFolder(const test::TempDir& Dir, const std::string& Name)
{
    const std::string folder = Dir.File(Name);
    std::filesystem::create_directory(folder);
    return folder;
}

// The stand-in player that reports the window it is given, as "mplayer" on PATH before the real
// one, so that a viewer also finds it when it starts its player while it is being made. Each start
// of the player adds one report: the window's size and map state when the player started.
class TReportingPlayer {
public:
    explicit TReportingPlayer(const test::TempDir& Dir)
        : ReportFile(Dir.File("windows.txt")), Path("PATH", test::PathWithFirst(StandInFolder(Dir)))
    {
        qputenv("ZKT_WINDOW_REPORT", QByteArray::fromStdString(ReportFile));
    }
    ~TReportingPlayer() { qunsetenv("ZKT_WINDOW_REPORT"); }
    TReportingPlayer(const TReportingPlayer&) = delete;
    TReportingPlayer& operator=(const TReportingPlayer&) = delete;

    // The windows reported so far, one a start: "<width>x<height> <map state>".
    std::vector<std::string> Windows() const
    {
        std::vector<std::string> lines;
        if (!std::filesystem::exists(ReportFile))
            return lines;
        std::istringstream text(test::ReadFileBytes(ReportFile));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

private:
    static std::string StandInFolder(const test::TempDir& Dir)
    {
        const std::string folder = NewFolder(Dir, "standin");
        std::filesystem::create_symlink(ZKT_WINDOW_REPORTING_PLAYER, folder + "/mplayer");
        return folder;
    }

    std::string ReportFile;
    test::TEnvironmentOverride Path;
};

// The name of the program process Pid runs: the shell of a script, or the player it became.
std::string ProgramOf(qint64 Pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(Pid) + "/exe", error).filename().string();
}

// Process Pid holds File open.
bool HoldsOpen(qint64 Pid, const std::string& File)
{
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error) == File)
            return true;
    return false;
}

class ViewLogScreenTest : public test::ViewLogWindowTest {
protected:
    static void SetUpTestSuite()
    {
        ClipDir = new test::TempDir();
        // Long enough to keep playing through a test that waits its longest on a loaded machine.
        Clip = test::MakeClip(ClipDir->Path(), "clip.avi", {"-t", "300"});
        Sound = test::MakeSound(ClipDir->Path(), "sound.wav");
    }
    static void TearDownTestSuite()
    {
        delete ClipDir;
        ClipDir = nullptr;
    }

    // Shown, exposed and framed by the window manager, which has done with taking it in: Qt may
    // take a window shown again for framed while the window manager is still framing it anew.
    static bool Framed(QWidget& window)
    {
        return ServeUntil([&] {
            return window.windowHandle() && window.windowHandle()->isExposed()
                   && window.windowHandle()->frameMargins().top() > 0 && InShownFrame(window.winId());
        });
    }

    static QWidget* VideoWindow(TfrmViewLog& window)
    {
        return window.Video().Player().findChild<QWidget*>("VideoWindow");
    }

    // What the X server shows in the player's window.
    static QImage Picture(TfrmViewLog& window)
    {
        QWidget* video = VideoWindow(window);
        return video->screen()->grabWindow(video->winId()).toImage();
    }

    // The picture fills the player's window at its present size.
    static bool PictureFills(TfrmViewLog& window)
    {
        QImage shot;
        const bool filled = ServeUntil([&] {
            shot = Picture(window);
            const std::array<double, 4> q = ColouredQuarters(shot);
            return shot.size() == VideoWindow(window)->size()
                   && std::ranges::all_of(q, [](double s) { return s > 0.3; });
        });
        EXPECT_TRUE(filled) << "quarters " << Describe(ColouredQuarters(shot)) << " of " << shot.width() << "x"
                            << shot.height() << "\n"
                            << test::PlayerLog(window.Video().Player()).toStdString();
        return filled;
    }

    // What the screen shows where the player's panel is, in whatever window the panel is.
    static QImage PanelOnScreen(TfrmViewLog& window)
    {
        const QWidget& player = window.Video().Player();
        const QPoint at = player.mapTo(player.window(), QPoint(0, 0));
        return player.screen()
            ->grabWindow(player.window()->winId(), at.x(), at.y(), player.width(), player.height())
            .toImage();
    }

    // The panel shows its own colour all over: no picture of the player's is left on it.
    static bool ShowsPanelColour(TfrmViewLog& window)
    {
        QImage shot;
        const bool shown = ServeUntil([&] {
            shot = PanelOnScreen(window);
            return PanelColourShare(shot) > 0.99;
        });
        EXPECT_TRUE(shown) << "share of the panel's colour " << PanelColourShare(shot) << ", quarters of picture "
                           << Describe(ColouredQuarters(shot)) << " of " << shot.width() << "x" << shot.height();
        return shown;
    }

    // Where Window is once Qt has heard where the window manager put it: on a loaded machine the
    // window manager's word may come a little after the window is framed.
    static QRect SettledPlace(QWidget& Window)
    {
        ServeUntil([&] { return ScreenRect(Window.winId()) == Window.geometry(); });
        return ScreenRect(Window.winId());
    }

    // Window is at Placed, as the X server shows it and as Qt knows it. The window manager may
    // still be placing a window just framed or moved; a wrong place stays wrong.
    static bool ShownAt(QWidget& Window, const QRect& Placed)
    {
        const bool shown =
            ServeUntil([&] { return ScreenRect(Window.winId()) == Placed && Window.geometry() == Placed; });
        EXPECT_EQ(ScreenRect(Window.winId()), Placed);
        EXPECT_EQ(Window.geometry(), Placed);
        return shown;
    }

    // The client rectangle stored in a placement section of the settings.
    static QRect SavedPlacement(const std::string& Section)
    {
        return QRect(SettingsIni->ReadInteger(Section, "Left", 0), SettingsIni->ReadInteger(Section, "Top", 0),
                     SettingsIni->ReadInteger(Section, "Width", 0), SettingsIni->ReadInteger(Section, "Height", 0));
    }

    // The window as the screen shows it, frame included.
    static void ScreenShot(QWidget& window, const QString& name)
    {
        std::filesystem::create_directories(ZKT_SCREENSHOTS);
        const QRect frame = window.windowHandle()->frameGeometry();
        QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(QString(ZKT_SCREENSHOTS) + "/" + name + ".png");
    }

    // What the window manager does when the title bar's close button is clicked. True once the
    // window is hidden and the window manager has let go of it (taken it out of its frame): a
    // window shown again before that may meet the window manager half way through letting go.
    static bool CloseByTitleBar(QWidget& window)
    {
        const auto id = static_cast<xcb_window_t>(window.winId());
        SendClose(id);
        return ServeUntil([&] { return !window.isVisible() && FrameOf(window.winId()) == id; });
    }

    // A player button, in whichever window the video area is.
    static void Click(TfrmViewLog& window, const char* name)
    {
        auto* button = window.Video().Player().window()->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    // A log whose runs all have the clip.
    std::string RideWithClip() { return RideWith(Clip); }

    // A log of three runs, each with a video of its own (the clip under three names).
    std::vector<std::string> ThreeRunsWithTheirVideos(std::string& Ride)
    {
        std::vector<TLogSample> samples = test::TwoRuns();
        const std::vector<TLogSample> third = test::RidingSamples(15000, 6000, 30);
        samples.insert(samples.end(), third.begin(), third.end());
        Ride = Dir.File("three.ZKTog");
        test::WriteFileBytes(Ride, test::ToolFile(samples).Str());
        std::vector<std::string> videos;
        for (const char* name : {"first.avi", "second.avi", "third.avi"}) {
            videos.push_back(Dir.File(name));
            std::filesystem::create_symlink(Clip, videos.back());
        }
        TViewLogModel log;
        log.OpenLogFile(Ride);
        EXPECT_EQ(log.Store->RunCount(), 3);
        log.RunVideos = videos;
        log.HasRunVideos = true;
        log.SaveLogFile(videos[0]);
        return videos;
    }

    // The buttons of the video area's left column that are shown, each at a place where a click
    // reaches it: not covered by the player's window, which the X server draws above its siblings,
    // and not painted over in the panel's colour.
    static void ExpectTheColumnUsable(TfrmViewLog& window, const std::string& Shot)
    {
        QWidget& area = *window.Video().Player().window();
        auto* column = Find<QWidget>(area, "panVideoButtons");
        std::vector<QAbstractButton*> shown;
        for (auto* button : column->findChildren<QAbstractButton*>())
            if (button->isVisible())
                shown.push_back(button);
        EXPECT_GE(shown.size(), 4u) << "Sync, Desync, Resync and float or dock";
        // What covers a button stays: the screen is given time to show what the window has laid out.
        std::string covered;
        double panelShare = 0;
        ServeUntil([&] {
            covered.clear();
            for (QAbstractButton* button : shown)
                if (WindowAt(area.winId(), button->mapTo(&area, button->rect().center())) != area.winId())
                    covered += button->objectName().toStdString() + " ";
            const QPoint at = column->mapTo(&area, QPoint(0, 0));
            panelShare = PanelColourShare(
                area.screen()->grabWindow(area.winId(), at.x(), at.y(), column->width(), column->height()).toImage());
            return covered.empty() && panelShare < 0.1;
        });
        EXPECT_EQ(covered, "") << "covered by another window";
        EXPECT_LT(panelShare, 0.1) << "of the column in the player's colour";
        ScreenShot(area, QString::fromStdString(Shot));
    }

    // A window with the clip attached to its first run, shown.
    void OpenWithClip(TfrmViewLog& window)
    {
        window.show();
        ASSERT_TRUE(Framed(window));
        Prompts.AnswerFile(QString::fromStdString(Clip));
        Action(window, "actAttachVideo")->trigger();
        ASSERT_TRUE(window.Video().Player().Active()) << test::PlayerLog(window.Video().Player()).toStdString();
        ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; }));
    }

    // The settings of a first start, but for the video floating or not.
    static void FreshSettings(bool Floating)
    {
        SettingsIni.reset();
        StartSettings("ZKTView");
        SettingsIni->WriteBool("Main", "FloatVideo", Floating);
    }

    static inline test::TempDir* ClipDir = nullptr;
    static inline std::string Clip;
    static inline std::string Sound;  // a file without picture
};

// The placement is stored as the client rectangle and restored as one: the window does not
// creep down by its title bar on every start.
TEST_F(ViewLogScreenTest, TheViewerAndItsVideoWindowComeBackWhereTheyWereClosed)
{
    SettingsIni->WriteInteger("Main", "Left", 100);
    SettingsIni->WriteInteger("Main", "Top", 150);
    SettingsIni->WriteInteger("Main", "Width", 1000);
    SettingsIni->WriteInteger("Main", "Height", 700);
    SettingsIni->WriteInteger("VideoForm", "Left", 300);
    SettingsIni->WriteInteger("VideoForm", "Top", 250);
    SettingsIni->WriteInteger("VideoForm", "Width", 700);
    SettingsIni->WriteInteger("VideoForm", "Height", 300);
    SettingsIni->WriteBool("Main", "FloatVideo", true);
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        TfrmViewLog window;
        window.show();
        ASSERT_TRUE(Framed(window));
        ASSERT_NE(FloatingVideo(), nullptr);
        FloatingVideo()->show();
        ASSERT_TRUE(Framed(*FloatingVideo()));
        // The window manager may still be placing a framed window; a wrong place stays wrong.
        ServeUntil([&] {
            return window.geometry() == QRect(100, 150, 1000, 700)
                   && FloatingVideo()->geometry() == QRect(300, 250, 700, 300);
        });
        EXPECT_EQ(window.geometry(), QRect(100, 150, 1000, 700));
        EXPECT_EQ(FloatingVideo()->geometry(), QRect(300, 250, 700, 300));
        if (start == 0)
            ScreenShot(window, "ViewLogFramed");
        window.close();
    }
}

// Closing the floating window by its title bar only hides it: the window the player draws into
// lives on, so the picture comes back with "Goto video window" and after docking.
TEST_F(ViewLogScreenTest, TheFloatingVideoClosedByItsTitleBarKeepsItsPicture)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    OpenWithClip(window);
    Action(window, "actFloatVideo")->trigger();
    ASSERT_TRUE(Framed(*FloatingVideo()));
    Click(window, "btnPlay");
    ASSERT_TRUE(PictureFills(window));
    const WId drawnInto = VideoWindow(window)->winId();

    ASSERT_TRUE(CloseByTitleBar(*FloatingVideo()));
    Action(window, "actShowVideo")->trigger();
    ASSERT_TRUE(Framed(*FloatingVideo()));
    Click(window, "btnPlay");
    EXPECT_EQ(VideoWindow(window)->winId(), drawnInto);
    EXPECT_TRUE(PictureFills(window));
    ScreenShot(*FloatingVideo(), "FloatingVideoShownAgain");

    ASSERT_TRUE(CloseByTitleBar(*FloatingVideo()));
    Action(window, "actDockVideo")->trigger();
    Click(window, "btnPlay");
    EXPECT_EQ(VideoWindow(window)->winId(), drawnInto);
    EXPECT_TRUE(PictureFills(window));
    EXPECT_FALSE(test::PlayerLog(window.Video().Player()).contains("BadWindow"));
    ScreenShot(window, "ViewLogVideoDockedAgain");
}

// A paused picture is drawn again at the size its window takes when it floats, is resized or
// docks; what the player has not drawn shows the colour key, never the screen's old contents.
TEST_F(ViewLogScreenTest, APausedPictureIsDrawnAgainAtItsNewSize)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    OpenWithClip(window);
    Click(window, "btnPlay");
    ASSERT_TRUE(PictureFills(window));
    Click(window, "btnPause");

    Action(window, "actFloatVideo")->trigger();
    ASSERT_TRUE(Framed(*FloatingVideo()));
    EXPECT_TRUE(PictureFills(window));
    FloatingVideo()->resize(900, 620);
    EXPECT_TRUE(PictureFills(window));
    ScreenShot(*FloatingVideo(), "FloatingVideoPausedResized");
    Action(window, "actDockVideo")->trigger();
    EXPECT_TRUE(PictureFills(window));
    ScreenShot(window, "ViewLogVideoPausedDocked");
    EXPECT_TRUE(window.Video().Player().Paused());

    // The background the X server fills in where nothing is drawn. A redraw the player still owed
    // for the last resize may land between clearing and looking: clear again then.
    const xcb_window_t video = static_cast<xcb_window_t>(VideoWindow(window)->winId());
    QImage cleared;
    ServeUntil([&] {
        xcb_clear_area(XConnection(), 0, video, 0, 0, 0, 0);
        xcb_flush(XConnection());
        cleared = Picture(window);
        return !cleared.isNull() && (cleared.pixel(cleared.width() / 2, cleared.height() / 2) & 0xFFFFFF) == kColourKey;
    });
    ASSERT_FALSE(cleared.isNull());
    EXPECT_EQ(cleared.pixel(cleared.width() / 2, cleared.height() / 2) & 0xFFFFFF, kColourKey);
}

// The player draws into a native window inside panels that are not native: the X server shows
// that window exactly where the player's panel is after every change, also when the panel only
// moves (a wider or maximised window centres it anew) and when it moves to another window.
TEST_F(ViewLogScreenTest, ThePictureIsWhereverItsPanelIs)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    OpenWithClip(window);
    QWidget& player = window.Video().Player();
    // Both within the window they are in, which the window manager may be moving meanwhile.
    const auto panel = [&] { return QRect(player.mapTo(player.window(), QPoint(0, 0)), player.size()); };
    const auto drawnAt = [&] { return ScreenRect(VideoWindow(window)->winId(), player.window()->winId()); };
    // The window manager has done with the window: the X server shows it where the window has
    // laid itself out.
    const auto settled = [&] { return ScreenRect(player.window()->winId()) == player.window()->geometry(); };
    const auto expectOnPanel = [&](const QString& step) {
        ServeUntil([&] { return settled() && drawnAt() == panel(); });
        EXPECT_EQ(drawnAt(), panel()) << step.toStdString();
        EXPECT_EQ(VideoWindow(window)->geometry(), player.rect()) << step.toStdString();
        test::ServeFor(200);  // the window painted around the picture for the screenshot
        ScreenShot(*player.window(), "VideoOnItsPanel-" + step);
    };
    // Waits until the panel has moved without changing its size.
    const auto panelMoved = [&](const QRect& before) {
        return ServeUntil([&] { return panel().topLeft() != before.topLeft(); }) && panel().size() == before.size();
    };
    expectOnPanel("Loaded");

    QRect before = panel();
    window.resize(window.width() + 240, window.height());
    ASSERT_TRUE(panelMoved(before));
    expectOnPanel("Wider");

    before = panel();
    window.showMaximized();
    ASSERT_TRUE(panelMoved(before));
    expectOnPanel("Maximised");
    Click(window, "btnPlay");
    expectOnPanel("MaximisedPlaying");
    Click(window, "btnPause");

    window.showNormal();
    ASSERT_TRUE(ServeUntil([&] { return !window.isMaximized(); }));
    expectOnPanel("Restored");

    Action(window, "actFloatVideo")->trigger();
    ASSERT_TRUE(Framed(*FloatingVideo()));
    expectOnPanel("Floating");
    before = panel();
    FloatingVideo()->resize(FloatingVideo()->width() + 200, FloatingVideo()->height());
    ASSERT_TRUE(panelMoved(before));
    expectOnPanel("FloatingWider");

    Action(window, "actDockVideo")->trigger();
    expectOnPanel("Docked");
}

// Started with its video floating, the viewer shows the floating window in front of its own and
// titled with the file it plays; "Goto video window" keeps that title.
TEST_F(ViewLogScreenTest, TheFloatingVideoStartsInFrontTitledWithItsFile)
{
    SettingsIni->WriteBool("Main", "FloatVideo", true);
    TfrmViewLog window({QString::fromStdString(RideWithClip())});
    window.show();
    ASSERT_TRUE(Framed(window));
    ASSERT_NE(FloatingVideo(), nullptr);
    ASSERT_TRUE(Framed(*FloatingVideo()));
    const std::string title = "ZKTView - " + Clip;
    EXPECT_TRUE(ServeUntil([&] { return StackedAbove(*FloatingVideo(), window); }));
    EXPECT_EQ(FloatingVideo()->windowTitle().toStdString(), title);
    EXPECT_TRUE(PictureFills(window));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, 0, 0, screen.width(), screen.height())
        .save(QString(ZKT_SCREENSHOTS) + "/ViewerStartedWithItsVideoFloating.png");

    Action(window, "actGotoMain")->trigger();
    ASSERT_TRUE(ServeUntil([&] { return StackedAbove(window, *FloatingVideo()); }));
    Action(window, "actShowVideo")->trigger();
    EXPECT_TRUE(ServeUntil([&] { return StackedAbove(*FloatingVideo(), window); }));
    EXPECT_EQ(FloatingVideo()->windowTitle().toStdString(), title);

    // Only the start brings the video forward: the main window shown again stays in front.
    window.hide();
    window.show();
    window.raise();
    ASSERT_TRUE(Framed(window));
    ASSERT_TRUE(ServeUntil([&] { return StackedAbove(window, *FloatingVideo()); }));
    test::ServeFor(300);
    EXPECT_TRUE(StackedAbove(window, *FloatingVideo()));
}

// The floating window comes back exactly where it was closed by its title bar: with "Goto video
// window", after docking and floating again, each time, and in the next viewer, which places it
// from its settings.
TEST_F(ViewLogScreenTest, TheFloatingVideoComesBackWhereItWasClosed)
{
    const std::string ride = RideWithClip();
    QRect placed;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        TfrmViewLog window({QString::fromStdString(ride)});
        window.show();
        ASSERT_TRUE(Framed(window));
        if (start == 0)
            Action(window, "actFloatVideo")->trigger();
        ASSERT_NE(FloatingVideo(), nullptr);
        ASSERT_TRUE(Framed(*FloatingVideo()));
        if (start == 0)
            placed = SettledPlace(*FloatingVideo());
        else
            ShownAt(*FloatingVideo(), placed);
        const auto closeAndBringBack = [&](const char* way, const std::function<void()>& bringBack) {
            SCOPED_TRACE(way);
            ASSERT_TRUE(CloseByTitleBar(*FloatingVideo()));
            bringBack();
            ASSERT_TRUE(Framed(*FloatingVideo()));
            ShownAt(*FloatingVideo(), placed);
        };
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            closeAndBringBack("Goto video window", [&] { Action(window, "actShowVideo")->trigger(); });
            closeAndBringBack("docked and floated", [&] {
                Action(window, "actDockVideo")->trigger();
                Action(window, "actFloatVideo")->trigger();
            });
        }
        ASSERT_TRUE(CloseByTitleBar(*FloatingVideo()));
        window.close();
    }
}

// The floating window moved after it came back from being closed by its title bar is kept where it
// was moved to, not where it was closed: the close of the viewer saves the new place, and the next
// viewer shows it there. Guards against the place taken when the window was hidden outliving its
// return.
TEST_F(ViewLogScreenTest, TheFloatingVideoMovedAfterComingBackIsKeptWhereItWasMoved)
{
    const std::string ride = RideWithClip();
    QRect moved;
    {
        TfrmViewLog window({QString::fromStdString(ride)});
        window.show();
        ASSERT_TRUE(Framed(window));
        Action(window, "actFloatVideo")->trigger();
        ASSERT_TRUE(Framed(*FloatingVideo()));
        const QRect closedAt = SettledPlace(*FloatingVideo());
        ASSERT_TRUE(CloseByTitleBar(*FloatingVideo()));
        Action(window, "actShowVideo")->trigger();
        ASSERT_TRUE(Framed(*FloatingVideo()));
        ASSERT_TRUE(ShownAt(*FloatingVideo(), closedAt));

        moved = closedAt.translated(-250, -200);
        MoveByWindowManager(*FloatingVideo(), moved.topLeft());
        ASSERT_TRUE(ShownAt(*FloatingVideo(), moved));
        window.close();
    }
    EXPECT_EQ(SavedPlacement("VideoForm"), moved);

    SCOPED_TRACE("the next viewer");
    TfrmViewLog window({QString::fromStdString(ride)});
    window.show();
    ASSERT_TRUE(Framed(window));
    ASSERT_NE(FloatingVideo(), nullptr);
    ASSERT_TRUE(Framed(*FloatingVideo()));
    ShownAt(*FloatingVideo(), moved);
}

// The end of a run takes the player's picture off the panel, which shows its own colour again,
// whether the player is killed or quits: a last picture left standing would stay over the panel,
// also when the next video fails to open. A player that quits clears its window itself; a killed
// one leaves its last picture drawn. The next run draws its picture again.
TEST_F(ViewLogScreenTest, TheEndOfARunLeavesThePanelInItsOwnColour)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    OpenWithClip(window);
    TMPlayer& player = window.Video().Player();
    const std::pair<const char*, std::function<void()>> ends[] = {
        {"killed", [&] { player.Kill(); }},
        {"quit", [&] { player.Stop(); }},
    };
    for (const auto& [how, end] : ends) {
        SCOPED_TRACE(how);
        Click(window, "btnPlay");
        ASSERT_TRUE(PictureFills(window));
        ASSERT_GT(player.MediaProps().Count(), 0);
        end();
        // The end report empties the property list the running player filled.
        ASSERT_TRUE(ServeUntil([&] { return player.MediaProps().Count() == 0; }))
            << test::PlayerLog(player).toStdString();
        EXPECT_TRUE(ShowsPanelColour(window));
        ScreenShot(window, QString("ViewLogRunEnded-") + how);
    }
}

// The first picture, without Play: a first attach with fresh settings, and a start with the video
// floating, each show the clip's paused picture, and the player still runs a few seconds later
// (a player that died at its start left a black panel). Several starts of each.
TEST_F(ViewLogScreenTest, TheFirstPictureShowsAtAnAttachAndAtAFloatingStart)
{
    const std::string ride = RideWithClip();
    const std::string plain = WriteRides("plain.ZKTog");
    for (const bool floating : {false, true}) {
        for (int start = 0; start < 3; ++start) {
            SCOPED_TRACE(std::string(floating ? "floating start " : "first attach ") + std::to_string(start));
            FreshSettings(floating);
            TfrmViewLog window({QString::fromStdString(floating ? ride : plain)});
            window.show();
            ASSERT_TRUE(Framed(window));
            if (!floating) {
                Prompts.AnswerFile(QString::fromStdString(Clip));
                Action(window, "actAttachVideo")->trigger();
            }
            TMPlayer& player = window.Video().Player();
            EXPECT_TRUE(PictureFills(window));
            test::ServeFor(3000);
            EXPECT_TRUE(player.Active()) << test::PlayerLog(player).toStdString();
            EXPECT_TRUE(player.Paused());
            EXPECT_TRUE(PictureFills(window));
            window.close();
        }
    }
}

// The player is started only on a window that is on the screen where its panel is, with the
// panel's room for the picture: the room beside the button column while the clip's size is not known yet,
// never a window still waiting for its layout or its window manager (mplayer set up for such a
// window dies at its first picture once the window grows). On every road to a start, docked and
// floating: a start from the command line, which opens the log before any window is shown, the
// next run's video, Play after the player has ended, the first "Attach video", and Play while the
// floating window is closed by its user, whose window keeps its room though it is not shown.
TEST_F(ViewLogScreenTest, ThePlayerStartsOnAWindowOnTheScreenWithThePanelsRoom)
{
    const TReportingPlayer standIn(Dir);
    const std::string ride = RidesWithTheirVideos(Clip);

    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "docked");
        // The room of the video area above the player's buttons and beside the button column,
        // and the player's panel.
        const auto room = [](TfrmViewLog& window) {
            QWidget& area = *window.Video().Player().window();
            const int column = Find<QWidget>(area, "panVideoButtons")->geometry().right() + 1;
            return QSize(Find<QWidget>(area, "panTop")->width() - column, Find<QWidget>(area, "panVCR")->y() - 2);
        };
        const auto panel = [](TfrmViewLog& window) { return window.Video().Player().size(); };
        const auto size = [](const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); };
        // Waits for start Count and returns the window it reported.
        const auto started = [&](size_t Count) {
            EXPECT_TRUE(ServeUntil([&] { return standIn.Windows().size() >= Count; }));
            const std::vector<std::string> windows = standIn.Windows();
            return windows.size() >= Count ? windows[Count - 1] : std::string("no start");
        };
        const auto ended = [](TfrmViewLog& window) {
            TMPlayer& player = window.Video().Player();
            player.Kill();
            ASSERT_TRUE(ServeUntil([&] { return !player.Active() && player.MediaProps().Count() == 0; }));
        };
        const size_t before = standIn.Windows().size();
        {
            FreshSettings(floating);
            TfrmViewLog window({QString::fromStdString(ride)});
            window.show();
            EXPECT_EQ(started(before + 1), size(room(window)) + " viewable") << "start from the command line";
            ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; }));

            Action(window, "actNextRun")->trigger();
            EXPECT_EQ(started(before + 2), size(room(window)) + " viewable") << "the next run's video";
            ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; }));

            ended(window);
            Click(window, "btnPlay");
            EXPECT_EQ(started(before + 3), size(panel(window)) + " viewable") << "Play after the player ended";

            if (floating) {
                ASSERT_TRUE(Framed(*FloatingVideo()));
                ASSERT_TRUE(CloseByTitleBar(*FloatingVideo()));
                ended(window);
                Click(window, "btnPlay");
                const std::string hidden = started(before + 4);
                EXPECT_TRUE(hidden == size(panel(window)) + " unviewable"
                            || hidden == size(panel(window)) + " unmapped")
                    << "Play with the floating window closed: " << hidden;
            }
            window.close();
        }
        {
            FreshSettings(floating);
            // A log without a video; closing the window saves the attached one into it.
            TfrmViewLog window({QString::fromStdString(WriteRides("plain.ZKTog"))});
            window.show();
            ASSERT_TRUE(Framed(window));
            const size_t attached = standIn.Windows().size() + 1;
            Prompts.AnswerFile(QString::fromStdString(Clip));
            Action(window, "actAttachVideo")->trigger();
            EXPECT_EQ(started(attached), size(room(window)) + " viewable") << "the first attach";
            window.close();
        }
    }
}

// With no player program to be found, a start from the command line, which waits for the window
// to be shown, says so in the error box, and the viewer goes on: the next run's video says so again.
TEST_F(ViewLogScreenTest, ACommandLineStartWithNoPlayerToBeFoundSaysSoAndTheViewerGoesOn)
{
    const std::string ride = RidesWithTheirVideos(Clip);
    const test::TEnvironmentOverride noPlayer("PATH", NewFolder(Dir, "empty"));
    const TAppErrorBox errorBox;
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "docked");
        FreshSettings(floating);
        // The Count-th message shown.
        const auto said = [&](size_t Count) {
            EXPECT_TRUE(ServeUntil([&] { return Prompts.Messages().size() >= Count; }));
            const std::vector<QString> messages = Prompts.Messages();
            return messages.size() >= Count ? messages[Count - 1].toStdString() : std::string("nothing");
        };
        const size_t before = Prompts.Messages().size();
        TfrmViewLog window({QString::fromStdString(ride)});
        window.show();
        EXPECT_EQ(said(before + 1), "mplayer not found") << "start from the command line";
        Action(window, "actNextRun")->trigger();
        EXPECT_EQ(said(before + 2), "mplayer not found") << "the next run's video";
        EXPECT_TRUE(window.isVisible());
        window.close();
    }
}

// A start still waiting for the player's window when the viewer's window closes is dropped: it
// would start the player on a window about to go (closing docks the floating video, whose show
// could run it), or on none at the bound.
TEST_F(ViewLogScreenTest, AStartStillWaitingIsDroppedWhenTheWindowCloses)
{
    const std::string ride = RidesWithTheirVideos(Clip);
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "docked");
        FreshSettings(floating);
        TfrmViewLog window({QString::fromStdString(ride)});
        // Never shown: its start waits.
        auto* windowWait = window.Video().findChild<QObject*>("WindowWait");
        ASSERT_NE(windowWait, nullptr);
        auto* bound = windowWait->findChild<QTimer*>("Bound");
        ASSERT_NE(bound, nullptr);
        ASSERT_TRUE(bound->isActive()) << "the start did not wait";
        window.close();
        EXPECT_FALSE(bound->isActive());
        test::PassTimer(*bound);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.Video().Player().Active()) << "the player started on a closed window";
    }
}

// What the user does while the player starts, as on a busy machine or with a large file: the
// viewer goes on meanwhile, and whatever the user does leaves it as if the start had been awaited.

// Closing the viewer during a start ends the program, the start given up wherever it is: before
// the player runs (it is still starting) and once the real player runs with the video open (a
// sound file, which tells no size). No player outlives the viewer, the settings are written, and
// the exit is a normal one. The built program, as the user runs it, docked and floating. That the
// close is taken at once, and the start let go without a wait, is the next test's.
TEST_F(ViewLogScreenTest, ClosingTheViewerDuringAStartEndsIt)
{
    const struct {
        const char* name;
        int wait;           // seconds the player takes to start
        std::string video;  // of every run
        bool running;       // closed once the real player runs (and holds the video open)
    } cases[] = {
        {"before the player runs", 30, Clip, false},
        {"once the player runs", 0, Sound, true},
    };
    for (const auto& c : cases) {
        for (const bool floating : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (floating ? ", floating" : ", docked"));
            const test::TempDir home;
            const TSlowPlayer player(home, c.wait);
            const std::string ini = home.File("ZKTView.ini");
            test::WriteFileBytes(ini, floating ? "[Main]\nFloatVideo=1\n" : "");
            const std::string runtime = NewFolder(home, "runtime");
            std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home.Path()));
            environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
            QProcess viewer;
            viewer.setProcessEnvironment(environment);
            viewer.setProcessChannelMode(QProcess::ForwardedChannels);
            viewer.start(ZKT_VIEWER_PROGRAM, {QString::fromStdString(RideWith(c.video))});
            ASSERT_TRUE(viewer.waitForStarted(test::PlayerTimeoutMs));

            // The start is under way: the player's process runs, as the stand-in or as mplayer
            // with the video open.
            qint64 pid = 0;
            ASSERT_TRUE(ServeUntil([&] {
                const std::vector<qint64> started = player.Started();
                pid = started.empty() ? 0 : started.front();
                return pid && (!c.running || (ProgramOf(pid) == "mplayer" && HoldsOpen(pid, c.video)));
            })) << "no start";
            xcb_window_t main = XCB_WINDOW_NONE;
            ASSERT_TRUE(ServeUntil([&] {
                for (const auto& [window, title] : WindowsOf(viewer.processId()))
                    if (title.ends_with(" - ride.ZKTog"))
                        main = window;
                return main != XCB_WINDOW_NONE;
            })) << "no main window";
            ASSERT_EQ(ProgramOf(pid) == "mplayer", c.running) << "the start is over: " << ProgramOf(pid);

            SendClose(main);
            const bool ended = viewer.waitForFinished(test::PlayerTimeoutMs);
            if (!ended)
                viewer.kill();
            ASSERT_TRUE(ended) << "the viewer did not end";
            EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(viewer.exitCode(), 0);
            EXPECT_NE(test::ReadFileBytes(ini).find("DataPanel"), std::string::npos) << "settings not written";
            EXPECT_FALSE(Running(pid)) << "the player outlived the viewer";
        }
    }
}

// The close of the window during a start, from the window manager, is taken by the viewer's own
// event loop, never inside a wait of the start's, which would keep it waiting; and it lets the
// start go at once: its player, which cannot answer a quit yet, is killed rather than asked to
// quit and awaited. Docked and floating.
TEST_F(ViewLogScreenTest, TheCloseDuringAStartIsTakenAtOnceAndKillsThePlayer)
{
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "docked");
        const test::TempDir home;
        const TSlowPlayer slow(home, 60);
        FreshSettings(floating);
        // The loop level of the test's own waits.
        int ownLevel = -1;
        QTimer::singleShot(0, [&] { ownLevel = QThread::currentThread()->loopLevel(); });
        ASSERT_TRUE(ServeUntil([&] { return ownLevel >= 0; }));

        TfrmViewLog window({QString::fromStdString(RideWithClip())});
        int closedAt = -1;
        new TEventHook(&window, QEvent::Close, [&](QEvent*) {
            closedAt = QThread::currentThread()->loopLevel();
            return false;
        });
        // The user closes the window once the player's process runs, whatever the viewer is
        // doing then: a timer's looks run in whatever loop runs.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (slow.Started().empty() || !window.windowHandle() || !window.windowHandle()->isExposed())
                return;
            user.stop();
            SendClose(static_cast<xcb_window_t>(window.winId()));
        });
        user.start(10);
        window.show();
        ASSERT_TRUE(ServeUntil([&] { return !window.isVisible(); })) << "not closed";
        EXPECT_EQ(closedAt, ownLevel) << "the close came inside another wait";
        EXPECT_FALSE(test::QuitSent(window.Video().Player())) << "the starting player was asked to quit";
        EXPECT_FALSE(window.Video().Player().Active());
        ASSERT_FALSE(slow.Started().empty());
        EXPECT_TRUE(ServeUntil([&] { return !Running(slow.Started().front()); })) << "the player outlived the close";
        EXPECT_TRUE(SettingsIni->ValueExists("Main", "DataPanel")) << "settings not written";
    }
}

// "Next run" twice while the player starts: the second start replaces the first as the first
// replaced the one under way, with no message, and the viewer ends on the last run's video.
TEST_F(ViewLogScreenTest, ASecondStartDuringAStartReplacesItWithoutAMessage)
{
    std::string ride;
    const std::vector<std::string> videos = ThreeRunsWithTheirVideos(ride);
    const TAppErrorBox errorBox;
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "docked");
        const test::TempDir home;
        const TSlowPlayer slow(home, 2);
        FreshSettings(floating);
        TfrmViewLog window({QString::fromStdString(ride)});
        window.show();
        TMPlayer& player = window.Video().Player();
        // The clicks come as the user's do, from outside, whatever the viewer is doing then: the
        // first once the player's process runs, the second 200 ms after it.
        QAction* next = Action(window, "actNextRun");
        std::thread user([&] {
            const QDeadlineTimer deadline(test::PlayerTimeoutMs);
            while (slow.Started().empty() && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QMetaObject::invokeMethod(next, &QAction::trigger, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            QMetaObject::invokeMethod(next, &QAction::trigger, Qt::QueuedConnection);
        });
        EXPECT_TRUE(ServeUntil([&] {
            return player.MediaAddr() == QString::fromStdString(videos[2]) && window.Video().VideoHeight() > 0;
        })) << test::PlayerLog(player).toStdString();
        user.join();
        EXPECT_TRUE(Prompts.Messages().empty()) << Prompts.Messages().front().toStdString();
        EXPECT_TRUE(player.Active());
        EXPECT_TRUE(player.Paused());
        // The second run's start may leave no note: its player killed before it noted itself on a
        // loaded machine, or the start dropped while it still waited for the window.
        const std::vector<qint64> started = slow.Started();
        ASSERT_GE(started.size(), 2u);
        for (size_t k = 0; k + 1 < started.size(); ++k)
            EXPECT_FALSE(Running(started[k])) << "the start replaced still runs: " << k;
        window.close();
    }
}

// The left button column stays free and usable while the player has not told the video's size,
// and for a file without picture, which never tells one: the player's window keeps to the room
// beside it. Docked and floating.
TEST_F(ViewLogScreenTest, TheButtonColumnStaysUsableWhileTheSizeIsUnknownAndWithoutPicture)
{
    for (const bool floating : {false, true}) {
        const std::string how = floating ? "floating" : "docked";
        SCOPED_TRACE(how);
        {
            const test::TempDir home;
            const TSlowPlayer slow(home, 30);
            FreshSettings(floating);
            TfrmViewLog window({QString::fromStdString(RideWithClip())});
            window.show();
            ASSERT_TRUE(ServeUntil([&] { return !slow.Started().empty(); })) << "no start";
            ASSERT_TRUE(Framed(*window.Video().Player().window()));
            ExpectTheColumnUsable(window, "ViewLogColumnWhileStarting-" + how);
            EXPECT_EQ(window.Video().VideoHeight(), 0);
            window.close();
        }
        {
            FreshSettings(floating);
            TfrmViewLog window({QString::fromStdString(RideWith(Sound))});
            window.show();
            TMPlayer& player = window.Video().Player();
            ASSERT_TRUE(ServeUntil([&] { return player.MediaProps().IndexOf("LENGTH") >= 0; }))
                << test::PlayerLog(player).toStdString();
            ASSERT_TRUE(Framed(*player.window()));
            ExpectTheColumnUsable(window, "ViewLogColumnSoundStarting-" + how);
            // Once the sound plays, the player has told all it will: no size. It keeps to the room
            // beside the column, as wide and high as the area leaves it.
            auto* sizeWait = window.Video().findChild<QObject*>("SizeWait");
            ASSERT_NE(sizeWait, nullptr);
            ASSERT_TRUE(ServeUntil([&] {
                return player.PlaybackStarted() && !sizeWait->findChild<QTimer*>("Look")->isActive();
            })) << test::PlayerLog(player).toStdString();
            EXPECT_EQ(window.Video().VideoHeight(), 0);
            EXPECT_TRUE(player.Active());
            QWidget& area = *Find<QWidget>(*player.window(), "panTop");
            const int column = Find<QWidget>(area, "panVideoButtons")->geometry().right() + 1;
            EXPECT_EQ(Find<QWidget>(area, "panVideo")->geometry(),
                      QRect(column, 0, area.width() - column, Find<QWidget>(area, "panVCR")->y() - 2));
            ExpectTheColumnUsable(window, "ViewLogColumnSound-" + how);
            window.close();
        }
    }
}

}  // namespace
}  // namespace zkt
