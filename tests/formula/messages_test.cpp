// The numbered messages as the user sees them.
#include "formula/messages.h"

#include <gtest/gtest.h>

#include <iterator>

#include "platform/cp437.h"

namespace {

TEST(ErrorTexts, AllEntriesAsTheUserSeesThem) {
    const char* const expected[] = {
        " ",
        " ",
        "Außerhalb des Wertsbereichs!",
        "Dividiert durch 0!",
        "Logorithmus Fehler!",
        "Quadrat-Wurzel-Fehler!",
        "Trigonometr. Fehler!",
        "Klammer-Fehler!",
        "Rechtsklammer fehlt!",
        "Linksklammer fehlt!",
        "Unzulässige Zeichen",
        "Syntax-Fehler!",
        "Max.paral.Klamm.Anz:20!",
        "",
        "",
        "",
        "",
        "",
        "Gleitkomma-Fehler",
        " ",
        " ",
        " ",
        " ",
        " ",
        "Zellebreit kann nicht mehr verkleinert werden!",
        "Unzurechender Speicher",
        "Max.VariableAnzahl überschr.!",
        "Schleife schon zu Ende",
        "Konstant-Fehler",
        "Fehler bei Dateiöffnen",
        "Fehler bei Befehle-Syntax",
        "keine Daten vorhanden",
        "unzulässiger Wert",
        "Zeichenkette zu lang",
        "Ganzzahl-Bereich überschritten",
        "Drucker-Fehler",
    };
    // Ties the table to the number of texts at compile time, so an entry added on one side only
    // stops the build instead of letting the loop read past the end.
    static_assert(std::size(expected) == errorTextCount);
    for (int n = 0; n < errorTextCount; ++n) {
        SCOPED_TRACE(n);
        // The texts are stored in code page 437 and converted for the comparison. They are
        // compared letter by letter, so the table has to repeat their spelling exactly as it
        // stands.
        EXPECT_EQ(Cp437ToUtf8(ErrorText(n)), expected[n]);
    }
    EXPECT_EQ(ErrorText(10), "Unzul\x84ssige Zeichen");  // the umlaut is code page 437
    // Numbers just outside 0 to 35 must give an empty text, not a read beside the table.
    EXPECT_TRUE(ErrorText(-1).empty());
    EXPECT_TRUE(ErrorText(36).empty());
}

}  // namespace
