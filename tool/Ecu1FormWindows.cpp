// The secondary windows that the main window's actions open. Each is a hook of its own that the
// window's module fills: the hardware configuration dialog, the input/output test window, the
// log download and the firmware update window.
#include "Ecu1Form.h"

#include "ECUClassesLink.h"
#include "FlashForm.h"
#include "KvGlobals.h"
#include "LogDownloadForm.h"

namespace zkt {

void TfrmEcu1::ShowConfigDialog() {}

void TfrmEcu1::ShowMonitor() {}

void TfrmEcu1::ShowLogDownload()
{
    TfrmLogDownload::DownloadLog(LinkOf(*controller_), this, ViewerProgram());
}

void TfrmEcu1::ShowFirmwareUpdate()
{
    TfrmFlash::Execute(LinkOf(*GlobalController).Comm, this);
}

}  // namespace zkt
