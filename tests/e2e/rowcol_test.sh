#!/usr/bin/env bash
# Row and column commands in a real terminal: F5 sorts the cursor's column after the
# question, F4 deletes the cursor's row after its question, and Esc leaves the menu
# row blank again.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

WORK="$E2E_DIR/work"
mkdir -p "$WORK"
e2e_start "cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"

# Column A: Hallo, Apfel, birne; the cursor back on A0.
e2e_text "Hallo"
e2e_keys Enter Down
e2e_text "Apfel"
e2e_keys Enter Down
e2e_text "birne"
e2e_keys Enter
e2e_wait_for "Y[003]" || e2e_fail "the texts were not stored"
e2e_keys Up Up

# F5, the last item "sortieren", then "Alph.aufsteig" and J.
e2e_keys F5
e2e_wait_for "sortieren" || e2e_fail "no column menu"
e2e_expect_row 24 "     löschen   einfügen   schneide   kopieren    bündig    sortieren"
e2e_keys End Enter
e2e_wait_for "Alph.aufsteig" || e2e_fail "no order menu"
e2e_expect_row 24 "    Alph.absteig  Alph.aufsteig  Num.absteig   Num.aufsteig"
e2e_keys Right Enter
e2e_wait_for "Zerstörung der jetzigen Reihenfolge!?" || e2e_fail "no sort question"
e2e_text "J"
e2e_expect_row 3 "000║ Apfel                                                                    ║"
e2e_expect_row 4 "001║ birne                                                                    ║"
e2e_expect_row 5 "002║ Hallo                                                                    ║"
e2e_expect_row 24 ""

# F4 on row 0, " löschen" and J: the rows below move up.
e2e_keys F4
e2e_wait_for "sortieren" || e2e_fail "no row menu"
e2e_keys Home Enter
e2e_wait_for "Die Ganze Zeile soll gelöscht werden!" || e2e_fail "no delete question"
e2e_text "J"
e2e_wait_for "Y[002]" || e2e_fail "the row was not deleted"
e2e_expect_row 3 "000║ birne                                                                    ║"
e2e_expect_row 4 "001║ Hallo                                                                    ║"
e2e_expect_row 5 "002║                                                                          ║"

# Esc in the menu: nothing moves and the menu row is blank again.
e2e_keys F4
e2e_wait_for "sortieren" || e2e_fail "no row menu the second time"
e2e_keys Escape
e2e_expect_row 24 ""
e2e_expect_row 3 "000║ birne                                                                    ║"

e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question"
e2e_text "N"
status=$(e2e_wait_exit) || e2e_fail "rindo did not end"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status"
echo "rowcol: ok"
