#!/usr/bin/env bash
# A FIFO with nobody at its other end as the help file, as the printer (PRN) and as
# the screen dump (MORVEL_SCREEN): the spreadsheet never waits on it. Help shows its
# open error, printing shows "Drucker nicht in Ordnung!", leaving ends normally, and
# the sheet takes keys again afterwards.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir
# A blocked open never returns; the answer must come well before that.
ANSWER_SECONDS=2

# Starts rindo in the scratch folder with the settings given, one value stored.
start_sheet() {
    e2e_start "trap '' INT; cd '$WORK' && env $1 '$BIN/rindo' /c"
    e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up ($1)"
    e2e_text "5"
    e2e_keys Enter
    e2e_wait_for "X[001]" || e2e_fail "the value was not stored ($1)"
}

# The sheet still takes keys: a value goes into the cell below the first one.
expect_going_on() {
    e2e_keys Down
    e2e_text "6"
    e2e_keys Enter
    e2e_eventually 'e2e_row 4 | grep -qF "001║ 6 "' || e2e_fail "no keys taken after $1"
}

# The help file in the current folder (searched first) is a FIFO.
mkfifo "$WORK/RINDOINF.INF"
start_sheet "PELKAN='$BIN'"
e2e_keys M-F1
e2e_wait_for "Fehler bei Öffnen der Hilfesdatei! RINDOINF.INF (OK?)" "$ANSWER_SECONDS" || e2e_fail "help from a FIFO"
e2e_keys Enter
expect_going_on "the help FIFO"
rm "$WORK/RINDOINF.INF"

# PRN names a FIFO that nobody reads: the printer is not ready.
mkfifo "$WORK/printer"
start_sheet "PRN='$WORK/printer'"
e2e_print_whole
e2e_wait_for "Drucker nicht in Ordnung!" "$ANSWER_SECONDS" || e2e_fail "printing to a FIFO"
# A key gives up; the printout that could not be delivered is then acknowledged.
e2e_keys x
e2e_wait_for "Drucker nicht in Ordnung! (OK?)" "$ANSWER_SECONDS" || e2e_fail "no acknowledgement"
e2e_keys x
e2e_eventually '! e2e_capture | grep -qF "Drucker nicht in Ordnung!"' || e2e_fail "the printer message stayed"
e2e_eventually '! e2e_capture | grep -qF "GanzeTabelle"' || e2e_fail "the print menu stayed"
expect_going_on "the printer FIFO"

# MORVEL_SCREEN names a FIFO that nobody reads: leaving still ends the program.
mkfifo "$WORK/screen"
start_sheet "MORVEL_SCREEN='$WORK/screen'"
e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question"
e2e_text "N"
status=$(e2e_wait_exit "$ANSWER_SECONDS") || e2e_fail "rindo did not end with a FIFO as MORVEL_SCREEN"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status"
[ -p "$WORK/screen" ] || e2e_fail "the FIFO was replaced"
echo "special files: ok"
