#!/usr/bin/env bash
# Search and replace in a real terminal: F3 with a search term finds the cursor's
# own cell first, Ctrl+L goes on and wraps to A0, another key ends the search
# without being typed; a confirmed replace run changes both cells and reports the
# count; "Zelle" jumps to a cell.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

# The cell name on the frame's bottom line.
cursor_on() { e2e_eventually "e2e_row 22 | grep -qF '═$1═'"; }

WORK="$E2E_DIR/work"
mkdir -p "$WORK"
e2e_start "cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"

# Mai in A0, Maisfeld in B3; the cursor stays on B3.
e2e_text "Mai"
e2e_keys Enter Down Down Down Right
e2e_text "Maisfeld"
e2e_keys Enter
e2e_wait_for "X[002]═Y[004]" || e2e_fail "the cells were not stored"

# F3, " Suchen ", "Begriff", Mai: the cursor's own cell matches first.
e2e_keys F3
e2e_wait_for "Suchen   Wechseln  Optionen" || e2e_fail "no search menu"
e2e_keys Enter
e2e_wait_for "Weiter suchen:  CTRL+L" || e2e_fail "no search sub-menu"
e2e_keys End Enter
e2e_wait_for "Begriff:" || e2e_fail "no search term prompt"
e2e_text "Mai"
e2e_keys Enter
cursor_on B3 || e2e_fail "the search did not find B3"
e2e_keys C-l
cursor_on A0 || e2e_fail "Ctrl+L did not wrap to A0"
e2e_text "x"
e2e_expect_row 3 "000║ Mai                                                                      ║"

# "Wechseln": Mai becomes Jun in both cells, each confirmed. The x above was used
# up by the search: the menu opens, no input line holds "xMai".
e2e_keys F3
e2e_wait_for "Suchen   Wechseln  Optionen" || e2e_fail "no search menu the second time"
e2e_row 23 | grep -qF "xMai" && e2e_fail "the key that ended the search was typed"
e2e_keys Right Enter
e2e_wait_for "Ändern in:" || e2e_fail "no replace menu"
# The menu starts on the item of the last choice, "Ändern in: ".
e2e_keys Enter
e2e_text "Jun"
e2e_keys Enter
e2e_wait_for "Ersetzen?  [ESC:ABBROCH] (J/N)" || e2e_fail "no replace question"
e2e_text "j"
e2e_eventually 'e2e_row 3 | grep -qF "Jun"' || e2e_fail "A0 was not replaced"
e2e_text "j"
e2e_wait_for "2 Male gewechselt. (OK?)" || e2e_fail "no replace count"
e2e_keys Enter
e2e_eventually '! e2e_capture | grep -qF "Male gewechselt"' || e2e_fail "the count stayed"
cursor_on A0 || e2e_fail "the cursor did not go back to A0"
e2e_expect_row 3 "000║ Jun                                                                      ║"
e2e_expect_row 6 "003║             Junsfeld                                                     ║"

# "Zelle" C7.
e2e_keys F3
e2e_wait_for "Suchen   Wechseln  Optionen" || e2e_fail "no search menu the third time"
e2e_keys Home Enter Right Right Enter
e2e_wait_for "Spalt und Reihe-Nr (z.B. A1):" || e2e_fail "no cell prompt"
e2e_keys Delete Delete
e2e_text "C7"
e2e_keys Enter
cursor_on C7 || e2e_fail "the jump did not reach C7"

e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question"
e2e_text "N"
status=$(e2e_wait_exit) || e2e_fail "rindo did not end"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status"
echo "search: ok"
