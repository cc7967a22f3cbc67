#!/usr/bin/env bash
# A sheet file of 50 cells damaged at its sixteenth: the load stops there with the
# cells before it, under the file's name. Saving under that name and leaving with a
# save both ask before the file is replaced, so the cells not read are never lost
# unasked; N keeps the file as it was.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

e2e_sheet_file "$WORK/DATEN.TAB" 50 15
cp "$WORK/DATEN.TAB" "$E2E_DIR/original"
OVERWRITE="Datei existiert, überschreiben? [ESC:ABBROCH] (J/N)"

expect_file_kept() {
    cmp "$WORK/DATEN.TAB" "$E2E_DIR/original" >&2 || e2e_fail "the damaged file was replaced $1"
    [ "$(ls -A "$WORK")" = "DATEN.TAB" ] || e2e_fail "files after $1: $(ls -A "$WORK")"
}

e2e_start "trap '' INT; cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
e2e_load "daten"
e2e_wait_for "Laden untergebrochen wegen Ladenfehler! (OK?)" || e2e_fail "no load-error message"
e2e_keys Enter
e2e_wait_for "DATEN.TAB" || e2e_fail "the sheet does not show the file's name"
e2e_eventually 'e2e_row 17 | grep -qF "014║ Z14 "' || e2e_fail "the cells before the damage are missing"
e2e_expect_row 18 "015║                                                                          ║"
# One cell edited: B0.
e2e_keys Right
e2e_text "neu"
e2e_keys Enter
e2e_eventually 'e2e_row 3 | grep -qF "000║ Z00         neu "' || e2e_fail "B0 not stored: $(e2e_row 3)"

# Saved under the name shown.
e2e_save_whole
e2e_wait_for "$OVERWRITE" || e2e_fail "no overwrite question when saving under the name shown"
e2e_text "N"
e2e_eventually '! e2e_capture | grep -qF "$OVERWRITE"' || e2e_fail "the question stayed"
expect_file_kept "by the save"

# Leaving with a save.
e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question on leaving"
e2e_text "J"
e2e_wait_for "$OVERWRITE" || e2e_fail "no overwrite question when leaving"
e2e_text "N"
e2e_eventually '! e2e_capture | grep -qF "$OVERWRITE"' || e2e_fail "the question stayed on leaving"
[ ! -f "$E2E_DIR/status" ] || e2e_fail "rindo ended though the save was refused"
expect_file_kept "on leaving"

# Leaving without a save.
e2e_leave_unsaved "the second time"
expect_file_kept "at the end"
echo "partial load: ok"
