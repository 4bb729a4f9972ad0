#pragma once
// What the input/output test window shows and sends, without the window: the layout that a
// device model's channel and output tables give, and the texts and command values of its
// controls.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ECUTypes.h"

namespace zkt {

class TController;

// One analog value label: its cell (columns of four) and its hint ("\r" breaks the line).
struct TAnLabelPlace {
    int Column = 0;
    int Row = 0;
    std::string Hint;
};

// One output's mode group.
struct TModeGroupPlace {
    bool HighSide = false;  // built like rgHL0 ("Low", "High"), else like rgLS0 ("Inactive", "Active")
    bool Pwm = false;       // has the "PWM" item
    int Column = 0;         // rows of ten
    int Row = 0;
    std::string Caption;
    std::string Hint;
};

// One independent PWM channel and the outputs it drives.
struct TPwmChannelPlace {
    // Routing: bits 0..7 the channel index, bits 8..15 the owning output, bits 16..31 the index
    // plus 1 of a second output that shares the channel (0: none).
    int32_t Tag = 0;
    std::string Name;  // the owner's name, then the sharer's after a blank
    std::string Hint;

    int Output() const { return (Tag >> 8) & 0xFF; }
    int Partner() const { return (Tag >> 16) - 1; }  // -1: none
};

struct TMonitorLayout {
    std::vector<TAnLabelPlace> AnLabels;      // one per channel-table entry
    std::vector<TModeGroupPlace> ModeGroups;  // one per output, index = output index
    std::vector<TPwmChannelPlace> PwmChannels;
};

// userNames holds, per channel-table entry, the name of the sensor slot that uses it (empty when
// none does).
TMonitorLayout BuildMonitorLayout(const TEcuAnInputs& inputs, const std::vector<std::string>& userNames,
                                  const TOutputDatas& outputs);

// The slot name (EcuChannelNames) of the first sensor slot whose sensor reads channel; empty when none.
std::string ChannelUserName(const TController& controller, int channel);

// The first PWM channel that drives output (as owner or as sharer); -1 when none.
int FindPwmChannel(const std::vector<TPwmChannelPlace>& channels, int output);

// Duty scroll bars run from 100 % at the top (position 0) to 0 % at the bottom (position 100).
int PwmPercent(int position);
// The duty of the PWM command, 0..1024.
uint16_t PwmDuty(int percent);

// The mode code of the output-mode command for a mode group's selected item; nothing when the
// item is "PWM" (the duty command stands for it) or none is selected. Groups with PWM have four
// items, the others three.
std::optional<uint8_t> ModeCode(bool pwmGroup, int itemIndex);

// An analog reading in volts ("2.930") or as raw counts ("600").
std::string AnalogText(uint16_t raw, bool volts);

// Eight characters "1" or "0", the most significant bit first.
std::string ByteToBits(uint8_t value);

}  // namespace zkt
