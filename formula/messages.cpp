// The numbered messages, each row its number's name beside its text; the rows
// stand in number order, which the table's check holds.
#include "formula/messages.h"

#include <cstddef>
#include <iterator>

#include "platform/cp437.h"

namespace {

// One message of the table, kept in static storage.
struct ErrorEntry {
    // Serves the order check below only; ErrorText finds a row by its position.
    int number = 0;
    char bytes[48]{};
    std::size_t size = 0;
};

template <std::size_t N>
constexpr ErrorEntry Entry(int number, const Cp437Literal<N>& text) {
    // N is a constant here while the parameter's size member is not, so the compile-time check can
    // only test N. A literal too large for bytes stops the build instead of overrunning the array.
    static_assert(N <= sizeof(ErrorEntry::bytes));
    ErrorEntry entry{.number = number};
    for (std::size_t i = 0; i < text.size; ++i) {
        entry.bytes[i] = text.bytes[i];
    }
    entry.size = text.size;
    return entry;
}

namespace E = ErrorNumber;

// The numbers without a name are never raised; their texts are kept as they were.
constexpr ErrorEntry errorTexts[] = {
    Entry(E::None, " "_cp437),
    Entry(1, " "_cp437),
    Entry(E::OutOfRange, "Außerhalb des Wertsbereichs!"_cp437),
    Entry(E::DivideByZero, "Dividiert durch 0!"_cp437),
    Entry(E::Logarithm, "Logorithmus Fehler!"_cp437),
    Entry(E::SquareRoot, "Quadrat-Wurzel-Fehler!"_cp437),
    Entry(E::Trigonometric, "Trigonometr. Fehler!"_cp437),
    Entry(E::Parenthesis, "Klammer-Fehler!"_cp437),
    Entry(E::RightParenMissing, "Rechtsklammer fehlt!"_cp437),
    Entry(E::LeftParenMissing, "Linksklammer fehlt!"_cp437),
    Entry(E::BadCharacter, "Unzulässige Zeichen"_cp437),
    Entry(E::Syntax, "Syntax-Fehler!"_cp437),
    Entry(E::TooManyGroups, "Max.paral.Klamm.Anz:20!"_cp437),
    Entry(E::BitOperand, ""_cp437),
    Entry(14, ""_cp437),
    Entry(15, ""_cp437),
    Entry(16, ""_cp437),
    Entry(17, ""_cp437),
    Entry(E::FloatingPoint, "Gleitkomma-Fehler"_cp437),
    Entry(19, " "_cp437),
    Entry(20, " "_cp437),
    Entry(21, " "_cp437),
    Entry(22, " "_cp437),
    Entry(23, " "_cp437),
    Entry(E::WidthAtMinimum, "Zellebreit kann nicht mehr verkleinert werden!"_cp437),
    Entry(E::OutOfMemory, "Unzurechender Speicher"_cp437),
    Entry(E::TooManyVariables, "Max.VariableAnzahl überschr.!"_cp437),
    Entry(E::LoopEnded, "Schleife schon zu Ende"_cp437),
    Entry(E::Constant, "Konstant-Fehler"_cp437),
    Entry(E::FileOpen, "Fehler bei Dateiöffnen"_cp437),
    Entry(E::CommandSyntax, "Fehler bei Befehle-Syntax"_cp437),
    Entry(E::NoData, "keine Daten vorhanden"_cp437),
    Entry(E::Pole, "unzulässiger Wert"_cp437),
    Entry(E::TextTooLong, "Zeichenkette zu lang"_cp437),
    Entry(E::IntegerRange, "Ganzzahl-Bereich überschritten"_cp437),
    Entry(E::Printer, "Drucker-Fehler"_cp437),
};
// ErrorText checks its index against errorTextCount alone, so the table must have exactly that
// many rows; a row added without raising the constant does not compile.
static_assert(std::size(errorTexts) == errorTextCount);

// Compares each row's number with its index: with rows 7 and 8 swapped, index 7 would hold number
// 8 and the result is false.
constexpr bool InNumberOrder() {
    for (int n = 0; n < errorTextCount; ++n) {
        if (errorTexts[n].number != n) {
            return false;
        }
    }
    return true;
}
static_assert(InNumberOrder(), "each row of errorTexts stands at its number");

}  // namespace

// The view points into the static table, so it stays valid for the whole run. Its length comes
// from size; callers should not count on a closing zero.
std::string_view ErrorText(int n) {
    // -1 and 36 end here with an empty view. An empty result does not prove a bad number, though,
    // as 13 to 17 have empty texts too.
    if (n < 0 || n >= errorTextCount) {
        return {};
    }
    // Must stay a reference: a local copy would be gone on return and leave the view pointing at
    // dead storage.
    const ErrorEntry& entry = errorTexts[n];
    return {entry.bytes, entry.size};
}
