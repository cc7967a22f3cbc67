#!/bin/bash
# The constants program in a real terminal: its refusal without the host's command
# line, the first screen, the constant list and its help, and the hand-over of two
# taken entries through the stand-in host, which reads them from the screen dump.
bin=$1
source "$(dirname "$0")/lib.sh"

# A suite of its own, so that no data file left beside the build is found.
suite="$E2E_DIR/suite"
work="$E2E_DIR/work"
mkdir -p "$suite" "$work"
cp "$bin/MORVEL.EXE" "$bin/braskel" "$bin/BRASKINF.INF" "$suite/"

e2e_start "cd $work && $suite/braskel x; echo status=\$?; read x"
e2e_wait_for "status=1" || e2e_fail "refusal status"
e2e_capture | grep -qF "Diese Datei braucht morvel!" || e2e_fail "refusal text"
e2e_keys Enter
e2e_wait_exit >/dev/null || e2e_fail "shell did not end"
echo "braskel refusal: ok"

e2e_start "cd $work && PELKAN=$suite $suite/MORVEL.EXE"
e2e_wait_for "3  Ende" || e2e_fail "no host menu"
e2e_keys 2
e2e_wait_for "Fehler bei Daten-Datei-Öffnen! (OK?)" || e2e_fail "missing data file not reported"
e2e_keys Space
e2e_wait_for "*** KONSTANTEN-BIBLEOTHEKEN ***" || e2e_fail "no library screen"
e2e_capture | grep -qF "LIB 04  [Geowissenschaft" || e2e_fail "default libraries"
e2e_keys Enter
e2e_wait_for "LIB[01]═[Allgemeine]" || e2e_fail "no constant list"
e2e_capture | grep -qF "[↑↓]:Ausw▒[CR]:Aufn" || e2e_fail "list help row"
e2e_capture | grep -qF "X[001]Y[001]" || e2e_fail "position indicator"
# F1 opens the help file found beside the host; Enter on contents line 17 jumps to line 66.
e2e_keys F1
e2e_wait_for "INFORMATIONEN" || e2e_fail "no help viewer"
e2e_wait_for "X[001]Y[015]" || e2e_fail "help not on its first contents line"
e2e_keys Down Down Enter
e2e_wait_for "X[001]Y[066]" || e2e_fail "no jump to the topic"
e2e_eventually 'e2e_row 2 | grep -q "^║ 3\. Einträge bearbeiten  "' || e2e_fail "topic row: '$(e2e_row 2)'"
e2e_keys Escape
e2e_wait_for "Farady-Konstante" || e2e_fail "list not back after the help"
e2e_keys Enter Down
e2e_wait_for "X[001]Y[002]" || e2e_fail "cursor did not move"
e2e_keys Enter Escape
e2e_wait_for "*** KONSTANTEN-BIBLEOTHEKEN ***" || e2e_fail "list not left"
e2e_keys Escape
e2e_wait_for "Übernommene Zeilen: 2" || e2e_fail "hand-over not read by the host"
e2e_eventually '[ "$(e2e_row 13)" = "     Farady-Konstante                    F = 9.648456    *10^4     C/mol" ]' ||
    e2e_fail "first taken line: '$(e2e_row 13)'"
[ "$(e2e_row 14)" = "     Universelle (molare) Gaskonstante   R = 8.31441               J/mol/K" ] ||
    e2e_fail "second taken line: '$(e2e_row 14)'"
[ ! -e "$work/BRASKEL.KVB" ] || e2e_fail "data file written without a change"
e2e_keys Escape
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "host status"
echo "braskel hand-over: ok"
