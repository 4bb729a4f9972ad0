/*
 * Turns the model's channel and output tables into cells, captions and hints in three passes.
 * Analog labels fill columns of four and mode groups fill rows of ten. PWM channels come from the
 * outputs whose Pwm is set: an output with a negative Function owns a new channel, and one whose
 * Function names an owner joins that owner's channel. The remaining helpers convert between
 * control positions and command values, and format readings.
 */
#include "MonitorLayout.h"

#include <cmath>

#include "ECUClasses.h"

namespace zkt {

namespace {

constexpr int kAnRows = 4;        // analog labels per column
constexpr int kModeColumns = 10;  // mode groups per row

std::string PinHint(const std::string& pin, const std::string& use) { return "Pin " + pin + "\r" + use; }

}  // namespace

TMonitorLayout BuildMonitorLayout(const TEcuAnInputs& inputs, const std::vector<std::string>& userNames,
                                  const TOutputDatas& outputs)
{
    TMonitorLayout layout;
    for (size_t i = 0; i < inputs.size(); ++i) {
        TAnLabelPlace place;
        // Entry 6, for example, goes to column 1, row 2.
        place.Column = static_cast<int>(i) / kAnRows;
        place.Row = static_cast<int>(i) % kAnRows;
        const std::string name = i < userNames.size() ? userNames[i] : std::string();
        place.Hint = name.empty() ? "Not used" : "Used for " + name;
        if (!inputs[i].Name.empty())
            place.Hint = PinHint(inputs[i].Name, place.Hint);
        layout.AnLabels.push_back(place);
    }

    for (size_t i = 0; i < outputs.size(); ++i) {
        const TOutputData& output = outputs[i];
        TModeGroupPlace group;
        // Only Kind 1 gives the high-side captions.
        group.HighSide = output.Kind == 1;
        group.Pwm = output.Pwm != 0;
        group.Column = static_cast<int>(i) % kModeColumns;
        group.Row = static_cast<int>(i) / kModeColumns;
        group.Caption = output.Name;
        group.Hint = PinHint(output.Pin, "Not used");
        layout.ModeGroups.push_back(group);
    }

    for (size_t i = 0; i < outputs.size(); ++i) {
        const TOutputData& output = outputs[i];
        if (output.Pwm == 0)
            continue;
        if (output.Function < 0) {
            TPwmChannelPlace channel;
            // Output 5 that becomes the third channel gets 5*256+2 = 1282: Output() reads 5 and
            // the low byte reads 2.
            channel.Tag = static_cast<int32_t>(i) * 256 + static_cast<int32_t>(layout.PwmChannels.size());
            channel.Name = output.Name;
            channel.Hint = PinHint(output.Pin, "Not used");
            layout.PwmChannels.push_back(channel);
            continue;
        }
        // A sharer joins its partner's channel; without one it gets no control.
        for (TPwmChannelPlace& channel : layout.PwmChannels) {
            if (channel.Output() == output.Function) {
                channel.Name += " " + output.Name;
                // Sharer output 7 adds 8*65536, and Partner() reads 8-1 = 7.
                channel.Tag += (static_cast<int32_t>(i) + 1) * 65536;
                break;
            }
        }
    }
    return layout;
}

std::string ChannelUserName(const TController& controller, int channel)
{
    // Slots are searched in order, so when two sensors read the same channel the lower slot's name
    // is used.
    for (int slot = 0; slot < kSensorSlots; ++slot) {
        const TSensor* sensor = controller.Sensors[slot].get();
        if (sensor != nullptr && sensor->Channel == channel)
            return std::string(EcuChannelNames[slot]);
    }
    return {};
}

int FindPwmChannel(const std::vector<TPwmChannelPlace>& channels, int output)
{
    for (size_t k = 0; k < channels.size(); ++k)
        if (channels[k].Output() == output || channels[k].Partner() == output)
            return static_cast<int>(k);
    return -1;
}

int PwmPercent(int position) { return 100 - position; }

// The result is rounded to the nearest value: 50 % gives 512, 100 % gives 1024, and 33 % gives
// 337.92, which becomes 338.
uint16_t PwmDuty(int percent) { return static_cast<uint16_t>(std::nearbyint(percent * 10.24)); }

std::optional<uint8_t> ModeCode(bool pwmGroup, int itemIndex)
{
    if (itemIndex < 0)
        return std::nullopt;
    if (!pwmGroup)
        return static_cast<uint8_t>(itemIndex);
    if (itemIndex == 2)
        return std::nullopt;
    // In a PWM group the items are 0 and 1, then "PWM" at 2, then normal at 3, which sends code 2
    // like item 2 of a plain group.
    return static_cast<uint8_t>(itemIndex == 3 ? 2 : itemIndex);
}

std::string AnalogText(uint16_t raw, bool volts)
{
    // A raw 600 gives 600*5/1024 = 2.9296875, which is shown as "2.930".
    return volts ? FormatFixed(raw * 5 / 1024.0, 3, 7) : std::to_string(raw);
}

std::string ByteToBits(uint8_t value)
{
    std::string bits;
    // 0x05 gives "00000101".
    for (int bit = 7; bit >= 0; --bit)
        bits += (value >> bit) & 1 ? '1' : '0';
    return bits;
}

}  // namespace zkt
