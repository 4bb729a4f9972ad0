#pragma once
// The link between the tool and a viewer in live mode.
//
// The link block is a 16-byte shared memory of the user's own (mode 0600): the tool's endpoint id
// at offset 0, the viewer's at 4, then 8 bytes left zero. The tool creates and zeroes it and
// removes it at its end; a viewer only opens it. An endpoint id stands for a window handle: the
// viewer's process id, never 0.
//
// The viewer listens on a local socket "zktview-<id>" that only its user can reach. A message is
// one frame, little-endian: u32 message number, u32 dwData, u32 byte count, the bytes. The
// viewer handles it on its user-interface thread and then answers with a u32 result, so that the
// sender waits until the message has been handled.

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class QByteArray;
class QLocalServer;

namespace zkt {

class TViewerLinkBlock {
public:
    static constexpr size_t kSize = 16;

    // "/ZK ZV Comm channel." followed by the user id.
    static std::string DefaultName();

    // The tool's side: creates the block (or takes over one left behind), zeroes it, and removes
    // it again when destroyed. nullptr when the block cannot be made or belongs to someone else.
    static std::unique_ptr<TViewerLinkBlock> Create(const std::string& name = DefaultName());
    // The viewer's side: opens an existing block; nullptr when there is none we may use.
    static std::unique_ptr<TViewerLinkBlock> Open(const std::string& name = DefaultName());

    ~TViewerLinkBlock();
    TViewerLinkBlock(const TViewerLinkBlock&) = delete;
    TViewerLinkBlock& operator=(const TViewerLinkBlock&) = delete;

    // Each field is read and written as one aligned word: the other program may use its own
    // field at the same moment.
    uint32_t ToolWindow() const;
    void SetToolWindow(uint32_t id);
    uint32_t ViewerWindow() const;
    void SetViewerWindow(uint32_t id);

private:
    TViewerLinkBlock(std::string name, uint32_t* words, bool owner);
    static std::unique_ptr<TViewerLinkBlock> Map(const std::string& name, bool create);

    std::string name_;
    uint32_t* words_;
    bool owner_;  // made by us: removed at the end
};

// Message numbers of a frame.
inline constexpr uint32_t kCopyDataMessage = 0x4A;
inline constexpr uint32_t kShowWindowMessage = 0x18;  // show the window and bring it to the top
// The largest byte count a viewer takes in one frame (a week of recording at five samples a
// second); a larger frame is refused and its connection closed.
inline constexpr uint32_t kMaxFrameBytes = 64u << 20;

// This process as an endpoint id.
uint32_t OwnEndpointId();
// True when id names a process that runs: a program that ended leaves its id behind in the block.
bool EndpointAlive(uint32_t id);
// The local socket name of an endpoint id.
QString EndpointName(uint32_t id);

// The viewer's side: listens for frames while it exists. Made and used on the user-interface
// thread, whose event loop delivers the frames.
class TViewerEndpoint {
public:
    // Handles a copy-data message; the bytes live only for the call. Returns the answer.
    using TCopyDataHandler = std::function<uint32_t(uint32_t dwData, std::span<const uint8_t> bytes)>;
    using TShowHandler = std::function<void()>;

    TViewerEndpoint(TCopyDataHandler onCopyData, TShowHandler onShow, uint32_t id = OwnEndpointId());
    ~TViewerEndpoint();
    TViewerEndpoint(const TViewerEndpoint&) = delete;
    TViewerEndpoint& operator=(const TViewerEndpoint&) = delete;

    // False when the socket could not be set up: nobody can reach this endpoint.
    bool IsListening() const;
    uint32_t Id() const { return id_; }

private:
    class TConnection;

    void Accept();
    // Runs the frame's handler and returns its answer. What the handler raised is shown once the
    // socket's handler has returned: a modal box under it would run events meanwhile, among them
    // the close of the very connection being read.
    uint32_t HandleFrame(uint32_t message, uint32_t dwData, const QByteArray& frame);

    uint32_t id_;
    TCopyDataHandler onCopyData_;
    TShowHandler onShow_;
    std::unique_ptr<QLocalServer> server_;
};

// The tool's side. Each call connects to the endpoint, sends one frame and waits for the answer,
// every wait bounded; false when no viewer took the message (id 0, nobody listening, an endpoint
// of another user, no answer in time).
bool SendCopyData(uint32_t window, uint32_t dwData, std::span<const uint8_t> bytes);
bool ShowViewerWindow(uint32_t window);

}  // namespace zkt
