#!/usr/bin/env bash
# The format and settings menus in a real terminal: F2 lowers the cell width and
# the number is re-fitted; F7 switches the calculation mode and moves the window;
# a number without a text of the width is refused.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

WORK="$E2E_DIR/work"
mkdir -p "$WORK"
e2e_start "cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
e2e_text "123456.789"
e2e_keys Enter
e2e_wait_for "X[001]" || e2e_fail "the value was not stored"

# F2, "ZelleBreit", three times Down: the line shows 07; Esc takes it, the number
# is re-fitted to 7 columns and the window shows nine columns 8 apart.
e2e_keys F2
e2e_wait_for "InputModus  ZelleBreit  Bündigkeit  Zahlenform  Winkelmodi" || e2e_fail "no format menu"
e2e_keys Right Enter
e2e_wait_for "Zelle-Breit [ 10 ]" || e2e_fail "no width line"
e2e_keys Down Down Down
e2e_wait_for "Zelle-Breit [ 07 ]" || e2e_fail "the width did not go down to 7"
e2e_keys Escape
e2e_eventually 'e2e_row 1 | grep -qF "     A       B       C       D       E       F       G       H       I"' ||
    e2e_fail "the layout was not set up for width 7"
e2e_eventually 'e2e_row 3 | grep -qF "000║ 123457 "' || e2e_fail "the number was not re-fitted"
e2e_expect_row 24 ""

# F7, "Calcmodi", Enter: the line shows [MANUFORM]; Esc puts it on the frame.
e2e_keys F7
e2e_wait_for "Tabgröße   Farben   Calcmodi   Recalc   Hilfe(alt+F1)" || e2e_fail "no settings menu"
e2e_keys Right Right Enter
e2e_wait_for "Calculationsmodus:  [AUTOFORM]" || e2e_fail "no calculation mode line"
e2e_keys Enter
e2e_wait_for "Calculationsmodus:  [MANUFORM]" || e2e_fail "the mode did not switch"
e2e_keys Escape
e2e_eventually 'e2e_row 2 | grep -qF "[MANUFORM]═[DEGREE]═[AUTO]═╗"' || e2e_fail "the tag was not redrawn"
e2e_eventually '! e2e_screen | grep -qF "Calcmodi"' || e2e_fail "the settings line stayed"

# F7, "Tabgröße", Enter on the left corner: the window starts one column further right.
e2e_keys F7
e2e_wait_for "Tabgröße" || e2e_fail "no settings menu the second time"
e2e_keys Enter
e2e_wait_for " L.oben-X: [4 ]   L.oben-Y: [2 ]  R.unten-X: [79]  R.unten-Y: [22]" || e2e_fail "no corner line"
e2e_keys Enter
e2e_wait_for " L.oben-X: [5 ]" || e2e_fail "the left corner did not move"
e2e_keys Escape
e2e_eventually 'e2e_row 2 | grep -q "^    ╔═KEINNAME.TAB"' || e2e_fail "the window did not move"
e2e_expect_row 23 "                                       WERT"
e2e_expect_row 24 ""

# F2 down to width 4: the number shows as 1E5 (123457 cut to 1234 would read as
# another number). 1E100 has no text of 4 characters: typed, it is refused and the
# input line opens again with it; Esc leaves B0 empty.
e2e_keys F2
e2e_wait_for "InputModus" || e2e_fail "no format menu the second time"
e2e_keys Right Enter
e2e_wait_for "Zelle-Breit [ 07 ]" || e2e_fail "no width line the second time"
e2e_keys Down Down Down
e2e_wait_for "Zelle-Breit [ 04 ]" || e2e_fail "the width did not go down to 4"
e2e_keys Escape
e2e_eventually 'e2e_row 3 | grep -qF "000║ 1E5  "' || e2e_fail "the number was not shown as 1E5"
e2e_keys Right
e2e_text "1E100"
e2e_keys Enter
e2e_wait_for "Zahl paßt nicht in die Zellbreite! (OK?)" || e2e_fail "the number was not refused"
e2e_text " "
e2e_eventually 'e2e_row 23 | grep -qF "1E100"' || e2e_fail "the input line did not open again"
e2e_expect_row 24 ""
e2e_keys Escape
e2e_eventually 'e2e_row 23 | grep -qF "LEER"' || e2e_fail "B0 is not empty"
e2e_expect_row 3 " 000║ 1E5                                                                     ║"

e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question"
e2e_text "N"
status=$(e2e_wait_exit) || e2e_fail "rindo did not end"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status"
echo "menus: ok"
