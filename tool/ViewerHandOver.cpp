#include "ViewerHandOver.h"

#include <QLocalSocket>
#include <QProcess>

#include <chrono>
#include <thread>

#include "ECUClasses.h"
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

TViewerHandOver::TViewerHandOver(const std::string& linkBlockName, TTickSource tickCount, QString viewerProgram)
    : LinkView(TViewerLinkBlock::Create(linkBlockName)), tickCount_(tickCount), viewerProgram_(std::move(viewerProgram))
{
    if (!LinkView)
        return;
    LinkView->SetToolWindow(0);
    LinkView->SetViewerWindow(0);
    LinkView->SetToolWindow(OwnEndpointId());
}

TViewerHandOver::~TViewerHandOver()
{
    if (LinkView)
        LinkView->SetToolWindow(0);
}

uint32_t TViewerHandOver::GetViewerWindow()
{
    ViewerHandle = LinkView ? LinkView->ViewerWindow() : 0;
    if (ViewerHandle != 0 && !ViewerReachable(ViewerHandle))
        ViewerHandle = 0;
    return ViewerHandle;
}

void TViewerHandOver::SendControllerDefinition(TController& controller)
{
    TMemoryStream stream;
    controller.SaveToStream(stream);
    SendCopyData(ViewerHandle, kControllerDefinition, stream.Bytes());
}

void TViewerHandOver::StartViewer()
{
    // The argument goes to the program as it is, never through a shell.
    QProcess::startDetached(viewerProgram_, {QStringLiteral("-ls")});
    // The user-interface thread waits here without serving messages, as the viewer needs only
    // its own start; it sleeps between looks rather than spin.
    const uint32_t start = tickCount_();
    while (GetViewerWindow() == 0 && tickCount_() - start < kViewerWaitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kViewerLookMs));
}

void TViewerHandOver::Send(TController& controller, std::span<const uint8_t> samples)
{
    if (GetViewerWindow() != 0) {
        SendControllerDefinition(controller);
        ShowViewerWindow(ViewerHandle);
    } else {
        StartViewer();
        if (ViewerHandle != 0)
            SendControllerDefinition(controller);
    }
    if (ViewerHandle == 0)
        throw Exception("Cannot open viewer");
    SendCopyData(ViewerHandle, kSampleBlock, samples);
}

}  // namespace zkt
