// ZKTPro, the configuration tool of the ZKT logger.
#include <QApplication>
#include <QLocale>

#include <iostream>

#include "AppErrorBox.h"
#include "ApplicationTitle.h"
#include "Ecu1Form.h"
#include "HIDComm.h"
#include "KvGlobals.h"
#include "SComm.h"
#include "ToolPictures.h"
#include "UiSyncQt.h"
#include "rcComm.h"

int main(int argc, char** argv)
{
    using namespace zkt;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZKTPro"));
    SetApplicationTitle(QStringLiteral("Tolvan ZKT"));
    QApplication::setWindowIcon(QIcon(ProgramIconPicture(64)));
    DecimalSeparator = QLocale().decimalPoint().at(0).toLatin1();

    StartSettings("ZKTPro");
    RegisterHIDComm();
    RegisterSComm();
    TUiSyncWake wake;
    TAppErrorBox errorBox;
    int result = 0;
    {
        // Tests that start the program name a link block of their own, so that they can run
        // beside each other and beside the user's programs.
        TEcu1Options options;
        options.LinkBlockName = qEnvironmentVariable("ZKT_LINK_BLOCK").toStdString();
        TfrmEcu1 window(options);
        window.show();
        result = app.exec();
    }
    try {
        FinishSettings();
    } catch (const std::exception& e) {
        std::cerr << "ZKTPro: " << e.what() << '\n';
        result = 1;
    }
    GlobalComm = nullptr;
    return result;
}
