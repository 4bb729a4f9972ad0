// ZKTView: the log viewer. Only the first argument counts: none, "-ls" (live mode, started by
// the tool), or a log file to open.

#include <QApplication>
#include <QLocale>

#include "AppErrorBox.h"
#include "KvGlobals.h"
#include "ViewLogForm.h"

int main(int argc, char** argv)
{
    zkt::StartSettings("ZKTView");
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName("ZKTView");
        zkt::DecimalSeparator = QLocale().decimalPoint().at(0).toLatin1();
        zkt::TAppErrorBox errorBox;
        QStringList arguments = QApplication::arguments();
        arguments.removeFirst();
        // Tests that start the program name a link block of their own, so that they can run
        // beside each other and beside the user's programs.
        const QString linkName = qEnvironmentVariable("ZKT_LINK_BLOCK");
        zkt::TfrmViewLog window(arguments,
                                linkName.isEmpty() ? zkt::TViewerLinkBlock::DefaultName() : linkName.toStdString());
        window.show();
        result = QApplication::exec();
    }
    zkt::FinishSettings();
    return result;
}
