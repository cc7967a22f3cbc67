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

std::string_view InputModeTag(InputMode mode) {
    switch (mode) {
        case InputMode::Text:
            return tagText;
        case InputMode::Calc:
            return tagCalc;
        case InputMode::Auto:
            return tagAuto;
    }
    return tagAuto;
}

std::string_view CalcModeTag(CalcMode mode) {
    switch (mode) {
        case CalcMode::Manual:
            return tagManual;
        case CalcMode::Automatic:
            return tagAutomatic;
    }
    return tagAutomatic;
}

std::string_view AngleModeTag(AngleMode mode) {
    switch (mode) {
        case AngleMode::Radian:
            return tagRadian;
        case AngleMode::Degree:
            return tagDegree;
        case AngleMode::Grad:
            return tagGrad;
    }
    return tagDegree;
}

std::string_view KindIndicator(CellKind kind) {
    switch (kind) {
        case CellKind::Text:
            return kindText;
        case CellKind::Value:
            return kindValue;
        case CellKind::Formula:
            return kindFormula;
        case CellKind::Empty:
            return kindEmpty;
    }
    return kindEmpty;
}
