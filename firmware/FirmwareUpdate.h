#pragma once
// The firmware update without its window: probes what answers on the transport (the logger's
// application or its bootloader), and runs a programming run: reads the HEX file, switches the
// logger into its bootloader, writes every row, reads every row back, and switches the logger
// back to its application. Runs on the caller's thread while the caller keeps polling paused, so
// it is the only user of the transport.

#include <cstdint>
#include <functional>
#include <string>

#include "rcComm.h"

namespace zkt {

// What a programming run reports, in this order; Probed comes after each probe the run makes.
enum class TFlashStage {
    Connecting,     // the bootloader is to be entered
    Probed,         // a probe ended: LastProbe and InBootloader tell what answered
    Connected,      // the bootloader answers
    Programming,    // the bootloader answers; rows are about to be written
    RowProgrammed,  // Percent: row I of N written, I * 100 div N
    Verifying,      // every row was written; rows are about to be read back
    RowVerified,    // Percent as for RowProgrammed
    SwitchingBack,  // every row read back as written
    SwitchedBack,   // the switch went out and a probe followed
};

struct TFlashProgress {
    TFlashStage Stage = TFlashStage::Connecting;
    int Percent = 0;
};

// Called at each stage; false stops the run there, leaving the logger where it is. Once the
// switch back has gone out there is nothing left to stop.
using TFlashCallback = std::function<bool(const TFlashProgress& progress)>;

enum class TFlashResult {
    Programmed,    // written, verified and switched back
    NoBootloader,  // the bootloader did not answer: nothing was erased or written
    Stopped,       // the callback stopped the run
};

// The bootloader's identification, shown also when the echo after it is wrong.
struct TBootloaderId {
    uint64_t Value = 0;  // the 8 bytes, little-endian
    bool EchoRight = false;
};

class TFirmwareUpdate {
public:
    static constexpr int kReadTimeoutMs = 2000;  // set by a run and left so
    static constexpr int kSwitchAttempts = 3;

    // comm: the transport, not null.
    explicit TFirmwareUpdate(ICommChannelPtr comm);

    // Sends the identification request. An answer is kept in LastProbe; none (a time-out or a
    // transport failure) leaves LastProbe empty and Answered false.
    void Probe();
    bool Answered() const { return answered_; }
    // The text of the last probe's answer; empty when there was none.
    const std::string& LastProbe() const { return idReply_; }
    // The last probe's answer was the bootloader's.
    bool InBootloader() const;

    // Reads the bootloader's 8-byte identification and the echo after it.
    TBootloaderId ReadBootloaderId();

    // Tells the logger to switch between its application and its bootloader; nothing answers.
    void SwitchMode();

    // A programming run of the HEX file fileName. The whole file is read and checked before
    // anything is sent, so that a file that cannot be read (EFOpenError) or is malformed
    // (EFormatError naming the line) changes nothing on the logger. A failure of the bootloader
    // ("Error"), a time-out or a verify difference ("Error at ...") passes on and leaves the
    // logger in its bootloader, where a next run finds it.
    TFlashResult Program(const std::string& fileName, const TFlashCallback& progress);

    const ICommChannelPtr& Comm() const { return comm_; }

private:
    // Drops the bytes waiting on the transport.
    void FlushInput();
    // Thrown by Report when the callback stops the run; Program catches it.
    struct TStop {};

    // Up to kSwitchAttempts switches, each followed by a probe; false when the bootloader does
    // not answer.
    bool EnterBootloader(const TFlashCallback& progress);
    static void Report(const TFlashCallback& progress, TFlashStage stage, int percent = 0);

    ICommChannelPtr comm_;
    std::string idReply_;
    bool answered_ = false;
};

}  // namespace zkt
