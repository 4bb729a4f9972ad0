// The main window's recording of live samples and the hand-over of the recording to the viewer
// through the viewer link.
#include "Ecu1Form.h"

#include <QLocalSocket>
#include <QProcess>
#include <QToolButton>

#include <chrono>
#include <thread>

#include "KvGlobals.h"
#include "LiveTexts.h"
#include "ViewerLink.h"

namespace zkt {

namespace {

// dwData of the two hand-over messages.
constexpr uint32_t kControllerDefinition = 27190;
constexpr uint32_t kSampleBlock = 31316;

// A viewer that ended without clearing its id leaves a stale one behind: only an endpoint that
// takes a connection counts.
bool ViewerReachable(uint32_t window)
{
    QLocalSocket socket;
    socket.connectToServer(EndpointName(window));
    const bool reachable = socket.waitForConnected(1000);
    socket.abort();
    return reachable;
}

}  // namespace

void TfrmEcu1::CreateLinkBlock()
{
    LinkView = TViewerLinkBlock::Create(Options.LinkBlockName.empty() ? TViewerLinkBlock::DefaultName()
                                                                        : Options.LinkBlockName);
    if (!LinkView)
        return;
    LinkView->SetToolWindow(0);
    LinkView->SetViewerWindow(0);
    LinkView->SetToolWindow(OwnEndpointId());
}

void TfrmEcu1::CloseLinkBlock()
{
    if (!LinkView)
        return;
    LinkView->SetToolWindow(0);
    LinkView.reset();
}

void TfrmEcu1::btnRecordClick()
{
    Recording = btnRecord->isChecked();
    if (recordBuffer_->Count() == 0)
        RecordStart = Options.TickCount();
}

void TfrmEcu1::btnClearLogClick()
{
    recordBuffer_->Clear();
    RecordStart = Options.TickCount();
}

void TfrmEcu1::RecordLiveSample()
{
    TLogSample sample = controller_->LiveSample();
    sample.Tick = RecordTick(Options.TickCount(), RecordStart);
    recordBuffer_->Add(sample);
}

uint32_t TfrmEcu1::GetViewerWindow()
{
    ViewerHandle = LinkView ? LinkView->ViewerWindow() : 0;
    if (ViewerHandle != 0 && !ViewerReachable(ViewerHandle))
        ViewerHandle = 0;
    return ViewerHandle;
}

void TfrmEcu1::SendControllerDefinition()
{
    TMemoryStream stream;
    controller_->SaveToStream(stream);
    SendCopyData(ViewerHandle, kControllerDefinition, stream.Bytes());
}

QString TfrmEcu1::ViewerProgram() const
{
    return Options.ViewerProgram.isEmpty() ? QString::fromStdString(ProgramFolder()) + QStringLiteral("ZKTView")
                                           : Options.ViewerProgram;
}

void TfrmEcu1::StartViewer()
{
    // The argument goes to the program as it is, never through a shell.
    QProcess::startDetached(ViewerProgram(), {QStringLiteral("-ls")});
    // The user-interface thread waits here without serving messages, as the viewer needs only
    // its own start; it sleeps between looks rather than spin.
    const uint32_t start = Options.TickCount();
    while (GetViewerWindow() == 0 && Options.TickCount() - start < kViewerWaitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kViewerLookMs));
}

void TfrmEcu1::btnShowRecordedClick()
{
    if (GetViewerWindow() != 0) {
        SendControllerDefinition();
        ShowViewerWindow(ViewerHandle);
    } else {
        StartViewer();
        if (ViewerHandle != 0)
            SendControllerDefinition();
    }
    if (ViewerHandle == 0)
        throw Exception("Cannot open viewer");
    SendCopyData(ViewerHandle, kSampleBlock, recordBuffer_->Bytes());
}

}  // namespace zkt
