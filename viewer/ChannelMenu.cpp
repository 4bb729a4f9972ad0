/*
 * Turns a click in the parameter menu into a planned edit of the chart layout and applies it, and
 * parses the hidden tuning input into the controller's limit on wheel acceleration.
 * PlanChannelEdit first handles the negative command tags, checking each against the channel
 * range. It treats any other tag as a parameter index, choosing Replace when a channel is under
 * the mouse and Append otherwise. ApplyToLayout makes the planned edit on the layout, relying on
 * the indices PlanChannelEdit checked.
 */
#include "ChannelMenu.h"

#include <charconv>
#include <cmath>

#include "RunDisplay.h"

namespace zkt {

TChannelCommands ChannelCommandsFor(int32_t ch, int32_t count)
{
    TChannelCommands commands;
    // Channel 0 can be neither removed, exported nor moved up; moving down needs a following
    // channel. For ch 0 of 3 channels, only MoveDown is enabled.
    commands.Remove = ch > 0;
    commands.MoveUp = ch > 0;
    commands.MoveDown = ch >= 0 && ch < count - 1;
    commands.Export = ch > 0;
    return commands;
}

TChannelEdit PlanChannelEdit(int32_t tag, std::optional<uint8_t> unit, int32_t ch, int32_t count)
{
    TChannelEdit edit;
    edit.Index = ch;
    switch (tag) {
    case kTagRemove:
        if (ch >= 0 && ch < count)
            edit.Kind = TChannelEditKind::Remove;
        return edit;
    case kTagMoveUp:
        if (ch >= 1 && ch < count) {
            edit.Kind = TChannelEditKind::Move;
            edit.Target = ch - 1;
        }
        return edit;
    case kTagMoveDown:
        if (ch >= 0 && ch < count - 1) {
            edit.Kind = TChannelEditKind::Move;
            edit.Target = ch + 1;
        }
        return edit;
    case kTagExport:
        if (ch >= 0 && ch < count)
            edit.Kind = TChannelEditKind::Export;
        return edit;
    default: break;
    }
    // Tag 0 and tags beyond the parameter table give a None edit whose Index is -1, not ch.
    if (tag <= 0 || tag >= kEcuParamCount)
        return {};
    const uint32_t units = EcuParams[tag].Units;
    // A parameter with a unit sub-menu acts only through its unit items.
    if (!unit && UnitCount(units) > 1)
        return {};
    edit.Item.Param = static_cast<uint8_t>(tag);
    // A top-level item without a unit sub-menu takes the parameter's first unit.
    edit.Item.UnitCode = unit ? *unit : NthUnit(units, 0);
    if (ch < 0 || ch >= count) {
        edit.Kind = TChannelEditKind::Append;
        // The appended entry's index is the old count, which becomes the new last index.
        edit.Index = count;
    } else {
        edit.Kind = TChannelEditKind::Replace;
    }
    return edit;
}

void ApplyToLayout(TDisplayArray& layout, const TChannelEdit& edit)
{
    const auto index = static_cast<size_t>(edit.Index);
    switch (edit.Kind) {
    case TChannelEditKind::Remove: layout.erase(layout.begin() + edit.Index); break;
    // A move swaps the channel with its neighbour, since Target is always Index plus or minus 1.
    case TChannelEditKind::Move: std::swap(layout[index], layout[static_cast<size_t>(edit.Target)]); break;
    case TChannelEditKind::Replace: layout[index] = edit.Item; break;
    case TChannelEditKind::Append: layout.push_back(edit.Item); break;
    case TChannelEditKind::None:
    case TChannelEditKind::Export: break;
    }
}

namespace {

// A floating-point number in the program's decimal separator, blanks around it allowed.
double StrToFloat(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    std::string number = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    // With a separator other than '.', a '.' in the text is rejected: with ',' as the separator,
    // "1.5" fails while "1,5" parses as 1.5.
    bool valid = !number.empty() && (DecimalSeparator == '.' || number.find('.') == std::string::npos);
    for (char& c : number) {
        if (c == DecimalSeparator)
            c = '.';
    }
    // from_chars does not accept a leading '+', so one is stripped; "+-1" keeps its '+' and fails
    // to parse.
    if (number.size() > 1 && number[0] == '+' && number[1] != '-')
        number.erase(0, 1);
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, value);
    // ptr == end rejects trailing text, and isfinite rejects the "inf" and "nan" that from_chars
    // accepts.
    valid = valid && ec == std::errc() && ptr == end && std::isfinite(value);
    if (!valid)
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

}  // namespace

void ApplyTuningInput(TController& controller, const std::string& text)
{
    const long double kmhPerSecond = StrToFloat(text);
    const float circumference = controller.Config.FrontCircumference;
    // The text is parsed before this check, so text that is not a number still throws when the
    // circumference is 0.
    if (circumference == 0)
        return;
    // For example, 10 km/h per second with a circumference of 2.0 gives 10 * 0.126 * 2.23 / 2,
    // about 1.405.
    controller.MaxWheelAccel = static_cast<float>(kmhPerSecond * 0.126L * 2.23L / circumference);
}

}  // namespace zkt
