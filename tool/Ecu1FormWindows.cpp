// The secondary windows that the main window's actions open: the hardware configuration dialog,
// the input/output test window, the log download and the firmware update window; and the viewer
// program that the log download and the hand-over start.
#include "Ecu1Form.h"

#include "ConfigForm.h"
#include "ECUClassesLink.h"
#include "FlashForm.h"
#include "KvGlobals.h"
#include "LogDownloadForm.h"
#include "Monitor1Form.h"

namespace zkt {

void TfrmEcu1::ShowConfigDialog()
{
    TfrmConfig dialog;
    dialog.Execute(*controller_);
}

void TfrmEcu1::ShowMonitor()
{
    // A child window, so that it closes with the program and keeps no program running alone.
    if (frmMonitor1 == nullptr)
        frmMonitor1 = new TfrmMonitor1(this);
    frmMonitor1->show();
}

void TfrmEcu1::ShowLogDownload() { TfrmLogDownload::DownloadLog(LinkOf(*controller_), this, ViewerProgram()); }

void TfrmEcu1::ShowFirmwareUpdate() { TfrmFlash::Execute(LinkOf(*controller_).Comm, this); }

QString TfrmEcu1::ViewerProgram() const
{
    return Options.ViewerProgram.isEmpty() ? QString::fromStdString(ProgramFolder()) + QStringLiteral("ZKTView")
                                           : Options.ViewerProgram;
}

}  // namespace zkt
