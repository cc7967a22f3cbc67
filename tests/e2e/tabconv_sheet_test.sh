#!/usr/bin/env bash
# The converter with the spreadsheet: a CSV imported by tabconv loads in rindo and
# shows its texts, numbers and formula results; a value changed there and saved
# comes out of tabconv's export with the recalculated formula.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

printf 'Artikel,Menge,Preis,Summe\r\n"Öl, fein",3,2.5,=B1*C1\r\n' >preise.csv
"$BIN/tabconv" import preise.csv PREISE.TAB || e2e_fail "the import failed"

e2e_start "cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
e2e_keys F1
e2e_wait_for "laden" || e2e_fail "no file menu"
e2e_keys Right Enter
e2e_wait_for "Pathname:" || e2e_fail "no path name prompt"
e2e_text "preise"
e2e_keys Enter
e2e_wait_for "PREISE.TAB" || e2e_fail "the imported sheet did not load"
e2e_expect_row 3 "000║ Artikel     Menge       Preis       Summe                                ║"
e2e_expect_row 4 "001║ Öl, fein    3           2.5         7.5                                  ║"

# B1 emptied and 4 typed: the formula follows, and F8 saves under the loaded name.
e2e_keys Down Right DC
e2e_text "4"
e2e_keys Enter
e2e_expect_row 4 "001║ Öl, fein    4           2.5         10                                   ║"
e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question"
e2e_text "J"
status=$(e2e_wait_exit) || e2e_fail "rindo did not end after saving"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status"

expected=$(printf 'Artikel,Menge,Preis,Summe\r\n"Öl, fein",4,2.5,10\r\n')
[ "$("$BIN/tabconv" export PREISE.TAB)" = "$expected" ] || e2e_fail "export: $("$BIN/tabconv" export PREISE.TAB | od -c)"
expected=$(printf 'Artikel,Menge,Preis,Summe\r\n"Öl, fein",4,2.5,=B1*C1\r\n')
[ "$("$BIN/tabconv" export PREISE.TAB --formulas)" = "$expected" ] || e2e_fail "export with formulas"
# An export that cannot be written is a failure, never a silent success.
"$BIN/tabconv" export PREISE.TAB >/dev/full 2>err.txt && e2e_fail "an export into a full disk passed"
grep -qF "Ausgabe nicht geschrieben" err.txt || e2e_fail "no message for the lost export: $(cat err.txt)"
echo "tabconv with the sheet: ok"
