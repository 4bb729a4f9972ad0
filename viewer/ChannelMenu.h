#pragma once
// The parameter menu's logic apart from the window: which command items a right-click enables,
// what a click does to the chart layout (the window makes the same move on the chart), and the
// hidden tuning input.

#include <cstdint>
#include <optional>
#include <string>

#include "ECUClasses.h"
#include "LogFile.h"

namespace zkt {

// Tags of the menu's command items; a parameter item's tag is its parameter index, a unit item's
// its unit code.
constexpr int32_t kTagRemove = -1;
constexpr int32_t kTagMoveUp = -2;
constexpr int32_t kTagMoveDown = -3;
constexpr int32_t kTagExport = -4;

// The command items a right-click on channel ch (-1: none) of count channels enables. The first
// channel can be neither removed nor exported.
struct TChannelCommands {
    bool Remove = false;
    bool MoveUp = false;
    bool MoveDown = false;
    bool Export = false;
    bool operator==(const TChannelCommands&) const = default;
};
TChannelCommands ChannelCommandsFor(int32_t ch, int32_t count);

// What a click on an item does to the layout and the chart.
enum class TChannelEditKind { None, Remove, Move, Replace, Append, Export };
struct TChannelEdit {
    TChannelEditKind Kind = TChannelEditKind::None;
    int32_t Index = -1;   // the channel acted on (for Append the new last index)
    int32_t Target = -1;  // Move: where the channel goes
    TDisplayItem Item;    // Replace and Append: the new entry
    bool operator==(const TChannelEdit&) const = default;
};
// tag: the clicked top-level item's tag; unit: the clicked unit item's code, nothing for a
// top-level item; ch: the channel under the mouse (-1 when none or the menu did not come from the
// chart); count: the layout's length.
TChannelEdit PlanChannelEdit(int32_t tag, std::optional<uint8_t> unit, int32_t ch, int32_t count);
// Makes the edit on the layout (Export changes nothing).
void ApplyToLayout(TDisplayArray& layout, const TChannelEdit& edit);
// The tuning input: text (with the program's decimal separator) as km/h per second becomes the
// decoder's limit on wheel-speed rises, scaled by the front wheel's circumference; with a
// circumference of 0 nothing changes. Text that is no number raises EConvertError.
void ApplyTuningInput(TController& controller, const std::string& text);

}  // namespace zkt
