#pragma once
// The hand-over of the tool's recording to the viewer in live mode. The tool creates the viewer
// link block, in which a viewer in live mode leaves its endpoint id; a hand-over finds a running
// viewer there, or starts one with "-ls" and waits for its id, then sends it the controller's
// definition and the recorded samples.

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "EcuCommThread.h"

namespace zkt {

class TController;
class TViewerLinkBlock;

class TViewerHandOver {
public:
    // How long a hand-over waits for a viewer it started, in milliseconds, and how long it
    // sleeps between looks.
    static constexpr uint32_t kViewerWaitMs = 10000;
    static constexpr int kViewerLookMs = 10;

    // Creates the link block of that name (none when it cannot be made: every hand-over then
    // ends in "Cannot open viewer") and writes the tool's id into it. viewerProgram is started
    // when no viewer runs.
    TViewerHandOver(const std::string& linkBlockName, TTickSource tickCount, QString viewerProgram);
    // Clears the tool's id and lets the block go.
    ~TViewerHandOver();
    TViewerHandOver(const TViewerHandOver&) = delete;
    TViewerHandOver& operator=(const TViewerHandOver&) = delete;

    // The viewer's endpoint id from the link block; 0 when there is none or nobody answers there.
    uint32_t GetViewerWindow();
    // Sends the controller's definition and then the samples (packed records, possibly none) to
    // the running viewer, which is shown and raised, or to one started for it. Raises "Cannot
    // open viewer" when none comes.
    void Send(TController& controller, std::span<const uint8_t> samples);

private:
    void SendControllerDefinition(TController& controller);
    void StartViewer();

    std::unique_ptr<TViewerLinkBlock> LinkView;  // nullptr when it could not be made
    TTickSource tickCount_;
    QString viewerProgram_;
    uint32_t ViewerHandle = 0;  // the viewer's endpoint id as last read from the link block
};

}  // namespace zkt
