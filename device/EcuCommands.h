#pragma once
// The logger's command codes and the queued form of one command.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rcComm.h"

namespace zkt {

// One-byte commands of the logger's application firmware. Parameters follow little-endian; the
// logger echoes the command byte after each chunk of at most 8 parameter bytes (once without
// parameters), then sends its reply.
enum : uint8_t {
    cmdIdentify = 0x00,          // no echo; answered by a NUL-terminated text
    cmdTransferMode = 0x07,      // u16 mode (4 fast, 0 normal); no echo, no reply
    cmdWriteLogSetup = 0x20,     // u16 16, TLogSetup
    cmdReadLogSetup = 0x21,      // u16 16; reply TLogSetup
    cmdWriteConfigImage = 0x28,  // the configuration image; reply 1 acknowledgement byte
    cmdPause = 0x2B,
    cmdUnpause = 0x2C,
    cmdReadLiveBlock = 0x2D,    // u16 address 0, u16 length 16; reply TLiveBlock
    cmdReadAnalog = 0x2E,       // u8 0, u8 N; reply N u16 raw values
    cmdReadConfigImage = 0x32,  // reply u16 length L, then L bytes of the image
    cmdSetPwm = 0x38,           // u8 output number, u16 duty
    cmdSetOutputMode = 0x3B,    // u8 output index, u8 mode
    cmdReadLog = 0x3E,          // u32 address (two u16 words, low first), u16 count; reply count bytes
    cmdLogStatus = 0x3F,        // reply u32 write address, u32 session start, u8 tick period,
                                // u8 memory code, then u32 device tick from firmware 1.01 on
    cmdBeginLogAccess = 0x40,
    cmdEndLogAccess = 0x41,
    cmdEraseLog = 0x42,           // u16 guard word
    cmdReadDigitalInputs = 0x45,  // reply 1 byte of input states
};

// One command waiting in the polling thread's queue.
struct TCommRecord {
    std::vector<uint8_t> Data;  // parameter bytes, possibly none
    uint8_t Cmd = 0;
};

// Discards the bytes waiting on the channel, so that a late echo or reply of an earlier command
// is never taken for the next one's. Gives up after one read time-out on a peer that keeps
// sending.
void DrainInput(ICommChannel& comm);

// The echo-acknowledged exchange: writes the command byte and the parameters in chunks of at most
// 8 bytes, awaiting the echo of the command byte after each chunk (once without parameters).
// Other bytes before an echo are discarded, for at most one read time-out: ETimeOutError then,
// as when the echo does not come.
void SendEchoedCommand(ICommChannel& comm, uint8_t cmd, std::span<const uint8_t> params);

// The identification request: no echo, answered by a NUL-terminated text, which must be complete
// within one read time-out from its first byte (ETimeOutError "Time out" otherwise).
std::string RequestIdentification(ICommChannel& comm);

}  // namespace zkt
