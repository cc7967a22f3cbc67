// The settings menu of F7: size and place of the sheet window, the screen colours,
// the recalculation mode, a recalculation on request and the help, on the two rows
// above the menu bar. Screen positions are 1-based.
#pragma once

// Runs the menu once; both rows are blank afterwards. A changed window or colour
// scheme has set up the layout again (the cursor goes to A0).
void SettingsMenu();
