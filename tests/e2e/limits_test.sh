#!/usr/bin/env bash
# A file-size limit (ulimit -f) below what a save or a printout writes: the write
# fails with the write-error message, the old file stays intact, no temporary is
# left, and the program goes on and ends normally with the terminal given back.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

# 650 bytes, above a limit of one 512-byte block; reading is not limited.
e2e_sheet_file "$WORK/GROSS.TAB" 50
cp "$WORK/GROSS.TAB" "$E2E_DIR/original"

# Loads GROSS.TAB under the limit and changes A0.
start_limited() {
    # The terminal's modes after the end are kept, to see that it was given back.
    e2e_start "trap '' INT; ulimit -f 1; cd '$WORK' && env $1 '$BIN/rindo' /c; s=\$?; stty -a | tr -s ' ;' '\\n' | grep -xE -- '-?(icanon|echo)' >'$E2E_DIR/stty'; (exit \$s)"
    e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
    e2e_load "gross"
    e2e_wait_for "GROSS.TAB" || e2e_fail "the sheet was not loaded"
    e2e_eventually 'e2e_row 3 | grep -qF "000║ Z00"' || e2e_fail "A0 not loaded"
    e2e_text "neu"
    e2e_keys Enter
    e2e_eventually 'e2e_row 3 | grep -qF "neuZ00"' || e2e_fail "A0 not changed: $(e2e_row 3)"
}

# The program still takes keys, leaves when asked and gives the terminal back.
expect_normal_end() {
    e2e_keys Down
    e2e_text "7"
    e2e_keys Enter
    e2e_eventually 'e2e_row 4 | grep -qF "001║ 7Z01"' || e2e_fail "no keys taken after $1"
    e2e_leave_unsaved "after $1"
    [ "$(sort "$E2E_DIR/stty" | tr '\n' ' ')" = "echo icanon " ] ||
        e2e_fail "the terminal stays raw after $1: $(cat "$E2E_DIR/stty")"
}

# A save over GROSS.TAB.
start_limited ""
e2e_save_whole
e2e_wait_for "Lw:[C], Fehler beim Schreiben! (OK?)" || e2e_fail "no write-error message"
e2e_keys Enter
cmp "$WORK/GROSS.TAB" "$E2E_DIR/original" >&2 || e2e_fail "the old file was changed"
[ "$(ls -A "$WORK")" = "GROSS.TAB" ] || e2e_fail "files left by the save: $(ls -A "$WORK")"
expect_normal_end "the failed save"

# A printout of the 50 rows to a PRN file: the paper runs out.
start_limited "PRN='$WORK/out.prn'"
e2e_print_whole
e2e_wait_for "Drucker-Papier-Ende! (OK?)" || e2e_fail "no out-of-paper message"
e2e_keys Enter
# The printout is gathered and written at its end, so the paper runs out there:
# the printout that was cut short is acknowledged.
e2e_wait_for "Drucker nicht in Ordnung! (OK?)" || e2e_fail "no acknowledgement of the printout"
e2e_keys x
e2e_eventually '! e2e_capture | grep -qF "Drucker"' || e2e_fail "the printer message stayed"
[ "$(stat -c %s "$WORK/out.prn")" = 512 ] || e2e_fail "printout of $(stat -c %s "$WORK/out.prn") bytes"
expect_normal_end "the printout"
echo "limits: ok"
