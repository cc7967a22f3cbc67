// Stepping a setting through its range, and the tags and indicators the sheet window
// shows for the settings and the cell kinds.
#include "platform/cp437.h"
#include "sheet/sheet.h"

namespace {

constexpr auto tagText = "[TEXT]"_cp437;
constexpr auto tagCalc = "[CALC]"_cp437;
constexpr auto tagAuto = "[AUTO]"_cp437;
constexpr auto tagManual = "[MANUFORM]"_cp437;
constexpr auto tagAutomatic = "[AUTOFORM]"_cp437;
constexpr auto tagRadian = "[RADIAN]"_cp437;
constexpr auto tagDegree = "[DEGREE]"_cp437;
constexpr auto tagGrad = "[NEUDEG]"_cp437;
constexpr auto kindText = "TEXT"_cp437;
constexpr auto kindValue = "WERT"_cp437;
constexpr auto kindFormula = "FORMEL"_cp437;
constexpr auto kindEmpty = "LEER"_cp437;

// The tags by the setting's number, the indicators by the kind's.
constexpr std::string_view inputModeTags[] = {tagText, tagCalc, tagAuto};
constexpr std::string_view calcModeTags[] = {tagManual, tagAutomatic};
constexpr std::string_view angleModeTags[] = {tagRadian, tagDegree, tagGrad};
constexpr std::string_view kindIndicators[] = {kindText, kindValue, kindFormula, kindEmpty};

// The table's entry for the value; a value outside the table gives the fallback's.
template <typename Value, std::size_t count>
std::string_view EntryOf(const std::string_view (&table)[count], Value value, Value fallback) {
    const auto index = static_cast<std::size_t>(value);
    return table[index < count ? index : static_cast<std::size_t>(fallback)];
}

// One step of a setting in direction '+' or '-', wrapping at the ends.
int Stepped(int value, char direction, int maximum, int minimum) {
    if (direction == '+') {
        ++value;
        if (value > maximum) {
            value = minimum;
        }
    } else if (direction == '-') {
        --value;
        if (value < minimum) {
            value = maximum;
        }
    }
    return value;
}

}  // namespace

void CycleValue(std::int16_t& setting, char direction, int maximum, int minimum) {
    setting = static_cast<std::int16_t>(Stepped(setting, direction, maximum, minimum));
}

void CycleValue(std::uint8_t& setting, char direction, int maximum, int minimum) {
    // Computed beyond 8 bits, so that stepping down from 0 wraps to the maximum.
    setting = static_cast<std::uint8_t>(Stepped(setting, direction, maximum, minimum));
}

std::string_view InputModeTag(InputMode mode) { return EntryOf(inputModeTags, mode, InputMode::Auto); }

std::string_view CalcModeTag(CalcMode mode) { return EntryOf(calcModeTags, mode, CalcMode::Automatic); }

std::string_view AngleModeTag(AngleMode mode) { return EntryOf(angleModeTags, mode, AngleMode::Degree); }

std::string_view KindIndicator(CellKind kind) { return EntryOf(kindIndicators, kind, CellKind::Empty); }
