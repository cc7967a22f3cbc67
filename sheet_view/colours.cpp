// The colour scheme of the spreadsheet screen and its two default columns.

#include "sheet_view/colours.h"

#include <array>

#include "platform/cp437.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

namespace {

// Each name is padded with blanks to seven characters inside its brackets, so all sixteen take the
// same nine columns in a menu.
constexpr auto nameBlack = "[Schwarz]"_cp437;
constexpr auto nameBlue = "[Blau   ]"_cp437;
constexpr auto nameGreen = "[Gruen  ]"_cp437;
constexpr auto nameCyan = "[Tuerkis]"_cp437;
constexpr auto nameRed = "[Rot    ]"_cp437;
constexpr auto nameMagenta = "[Violett]"_cp437;
constexpr auto nameBrown = "[Braun  ]"_cp437;
constexpr auto nameLightGrey = "[Helgrau]"_cp437;
constexpr auto nameDarkGrey = "[Grau   ]"_cp437;
constexpr auto nameLightBlue = "[HelBlau]"_cp437;
constexpr auto nameLightGreen = "[Grass  ]"_cp437;
constexpr auto nameLightCyan = "[Meer   ]"_cp437;
constexpr auto nameLightRed = "[Pink   ]"_cp437;
constexpr auto nameLightMagenta = "[Lila   ]"_cp437;
constexpr auto nameYellow = "[Gelb   ]"_cp437;
constexpr auto nameWhite = "[Weiss  ]"_cp437;

// The position in this table is the colour number, so index 4 yields "[Rot    ]". Reordering the
// entries would attach names to the wrong colours.
constexpr std::array<std::string_view, colourCount> colourNames = {
    nameBlack,    nameBlue,         nameGreen,    nameCyan,      nameRed,        nameMagenta,
    nameBrown,    nameLightGrey,    nameDarkGrey, nameLightBlue, nameLightGreen, nameLightCyan,
    nameLightRed, nameLightMagenta, nameYellow,   nameWhite,
};

constexpr ColorScheme colourDefaults{};

// A field left out here would silently take the colour-display default from ColorScheme, for
// example 4 for cursorBackground.
constexpr ColorScheme monochromeDefaults{
    .gridBackground = 0,
    .textColour = 15,
    .valueColour = 15,
    .formulaColour = 1,
    .cursorBackground = 15,
    .matchForeground = 0,
    .frameForeground = 0,
    .frameBackground = 15,
    .headerForeground = 0,
    .headerBackground = 15,
    .menuForeground = 0,
    .menuBackground = 15,
    .keyLabelColour = 15,
    .messageForeground = 15,
    .messageBackground = 4,
};

}  // namespace

ColorScheme colorScheme;

void ResetColours() { colorScheme = colourDefaults; }

void SetDefaultColours() {
    // The display mode has to be known before the comparison below, since an unknown mode would
    // select the colour column.
    if (toolkit.videoMode == videoModeUnknown) {
        InitVideo(videoModeQuery);
    }
    colorScheme = toolkit.videoMode == videoModeMonochrome ? monochromeDefaults : colourDefaults;
    // The toolkit profile holds its own copy of the message colours, so a later change to
    // colorScheme alone does not reach it.
    toolkitProfile.messageForeground = colorScheme.messageForeground;
    toolkitProfile.messageBackground = colorScheme.messageBackground;
}

std::string_view ColourName(int colour) {
    // The test comes before the cast, because a negative number would turn into a huge index.
    if (colour < 0 || colour >= colourCount) {
        return {};
    }
    return colourNames[static_cast<std::size_t>(colour)];
}
