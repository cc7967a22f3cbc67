#!/usr/bin/env bash
# The spreadsheet's help in a real terminal: Alt+F1 opens the built help file on its
# contents, Enter on an entry shows its topic at the top, Esc gives back the sheet
# exactly; from the line editor the edit goes on afterwards; started directly, the
# help file beside the program is found; a missing help file is reported on the
# message line.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

# Started directly, PELKAN unset: the help file is found beside the program.
e2e_start "cd '$WORK' && env -u PELKAN PATH=/usr/bin:/bin '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
e2e_text "5"
e2e_keys Enter
e2e_wait_for "X[001]" || e2e_fail "the value was not stored"
e2e_eventually 'e2e_row 3 | grep -qF "000║ 5"' || e2e_fail "A0 not drawn"
before=$(e2e_screen)

# Alt+F1: the contents, the first entry under the cursor, the position on the frame.
e2e_keys M-F1
e2e_wait_for "Inhalt:" || e2e_fail "the help did not open"
e2e_eventually 'e2e_row 2 | grep -qF "X[001]═Y[015]═"' || e2e_fail "no position: $(e2e_row 2)"
e2e_row 17 | grep -qF "014║      1. Der Bildschirm" || e2e_fail "row 17: $(e2e_row 17)"
e2e_expect_row 24 ""

# Down to the eighth entry and Enter: the line editor's topic on the first row.
e2e_keys Down Down Down Down Down Down Down
e2e_eventually 'e2e_row 2 | grep -qF "Y[022]"' || e2e_fail "the cursor did not move: $(e2e_row 2)"
e2e_keys Enter
e2e_eventually 'e2e_row 3 | grep -qF " 8. Der Zeileneditor"' || e2e_fail "no topic: $(e2e_row 3)"
e2e_eventually 'e2e_row 2 | grep -qF "Y[173]"' || e2e_fail "wrong position: $(e2e_row 2)"
# PgDn and Ctrl+PgUp back to the contents.
e2e_keys PageDown
e2e_eventually 'e2e_row 2 | grep -qF "Y[192]"' || e2e_fail "PgDn: $(e2e_row 2)"
e2e_keys C-PageUp
e2e_eventually 'e2e_row 2 | grep -qF "Y[015]"' || e2e_fail "Ctrl+PgUp: $(e2e_row 2)"

# Esc: the sheet exactly as before.
e2e_keys Escape
e2e_eventually '[ "$(e2e_screen)" = "$before" ]' || {
    diff <(echo "$before") <(e2e_screen) >&2
    e2e_fail "the sheet was not restored"
}

# In the line editor: the help comes and goes, the edit goes on.
e2e_keys Right
e2e_text "ab"
e2e_eventually 'e2e_row 23 | grep -qF "ab"' || e2e_fail "no input line"
e2e_keys M-F1
e2e_wait_for "Inhalt:" || e2e_fail "the help did not open from the line editor"
e2e_keys Escape
e2e_eventually '! e2e_screen | grep -qF "Inhalt:"' || e2e_fail "the help did not close"
e2e_text "c"
e2e_keys Enter
e2e_eventually 'e2e_row 3 | grep -qF "000║ 5           abc"' || e2e_fail "the edit was lost: $(e2e_row 3)"

e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question"
e2e_text "N"
e2e_wait_exit >/dev/null || e2e_fail "rindo did not end"

# Without a help file on the search path or beside the program: the message names
# the file, and the sheet goes on.
mkdir -p "$E2E_DIR/alone"
cp "$BIN/rindo" "$E2E_DIR/alone/"
e2e_start "cd '$WORK' && PELKAN=/nonexistent PATH=/usr/bin:/bin '$E2E_DIR/alone/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up again"
e2e_keys M-F1
e2e_wait_for "Fehler bei Öffnen der Hilfesdatei! RINDOINF.INF (OK?)" || e2e_fail "no message for a missing help file"
e2e_keys Enter
e2e_eventually '! e2e_screen | grep -qF "Hilfesdatei"' || e2e_fail "the message stayed"
e2e_keys F8
e2e_wait_exit >/dev/null || e2e_fail "rindo did not end the second time"
echo "help: ok"
