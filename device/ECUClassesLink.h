#pragma once
// The link side of TController: the transport and the polling thread, the command exchange and
// queue, identification with the configuration image, and burning. The controller reaches it
// through its link hook (automatic burn, stopping the polling thread); the viewer has none.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ECUClasses.h"
#include "EcuCommThread.h"
#include "HIDComm.h"
#include "UiSync.h"
#include "rcComm.h"

namespace zkt {

// The identification text is not the logger's; never leaves the identification.
class EcuException : public Exception {
public:
    using Exception::Exception;
};

class TControllerLink : public IControllerLink {
public:
    static constexpr uint32_t kImageMagic = 0x000A5DA0;
    static constexpr uint32_t kUsbDevice = uint32_t{THIDComm::kVendorId} << 16 | THIDComm::kProductId;
    static constexpr uint32_t kBaudRate = 57600;
    static constexpr int kRingSize = 4096;

    // The polling thread's synchronous calls go to ui's user-interface thread.
    explicit TControllerLink(TController& controller, UiSync& ui = UiSync::Main());
    ~TControllerLink() override;

    TController& Controller;
    ICommChannelPtr Comm;
    std::unique_ptr<TEcuCommThread> CommThread;
    // How long a burn awaits the logger's acknowledgement of the image, in milliseconds.
    int BurnAckTimeout = 20000;
    // The polling thread's clock, taken when the thread starts.
    TTickSource TickCount = SteadyTickCount;

    // The link hook.
    void AutoBurn() override;
    void StopPolling() override;

    // Command exchange. Parameters are staged in ParamStream() and taken by the next command.
    void SendCommand(uint8_t cmd, std::span<const uint8_t> params);
    void SendParamCommand(uint8_t cmd);
    // Queues for the polling thread; at once on this thread when there is no polling thread.
    void QueueCommand(uint8_t cmd, std::span<const uint8_t> params);
    // At once while polling is paused (or there is no polling thread), otherwise queued.
    void SendOrQueue(uint8_t cmd);
    TMemoryStream& ParamStream();
    // The staged parameter bytes; the stage is empty afterwards.
    std::vector<uint8_t> TakeParams();

    // Log access, for the log download. The logger may be in log access from the moment the
    // begin command is sent (its echo may be lost) until an end command is echoed; while it may
    // be, the polling thread ends it before anything else once the logger answers.
    void BeginLogAccess();
    void EndLogAccess();
    std::atomic<bool> LogAccessOpen = false;

    // Polling.
    void SetComm(ICommChannelPtr channel);
    void SetActive(bool value);
    // Starts the connection attempts once, whatever the active flag: an inactive controller
    // connects and stops again at the next connection loss.
    void Connect();
    void PauseComm();
    void ResumeComm();

    // Identification and the configuration image.
    void Identify();
    void BuildConfigImage();

    // Writes the logging set-up and the configuration image into the logger.
    void Burn();

private:
    void StartPolling();
    // Reads the reply to the image request whole and applies what it holds; true when it held a
    // parameter block.
    bool ReadConfigImage();
    void ReadLogStatus();
    // The attached channel; "No communication channel opened" when there is none.
    ICommChannel& Channel();

    UiSync& Ui;
    // The logging set-up could not be read at the last identification: burning would write
    // something the logger never held.
    bool SkipAutoBurn = false;
};

// What a configuration image held. A part is there only when the image reached it: a short or
// damaged image gives what it holds.
struct TConfigImage {
    std::optional<TGuid> Guid;
    // Every parameter the image held whole, also those beyond the channel table; none when it
    // had no parameter block.
    std::optional<std::vector<float>> Params;
    std::optional<TDateTime> Time;
    // Zero-filled at its end when the image cut it short.
    std::optional<TConfigRecord> Config;
};

// The image's bytes after its length.
TConfigImage ParseConfigImage(std::span<const uint8_t> bytes);

// The controller's link, made and attached on first use.
TControllerLink& LinkOf(TController& controller);

// The identification text is the logger's: it starts with "ZKT R".
bool IsLoggerIdentity(const std::string& idText);

// The firmware version of an identification text: the major digit at position 6 times 100 plus
// the number at positions 8 and 9 (0 when they form none); "ZKT R3.14" gives 314.
int32_t FirmwareVersionOf(const std::string& idText);

}  // namespace zkt
