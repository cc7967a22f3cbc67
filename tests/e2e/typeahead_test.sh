#!/usr/bin/env bash
# Keys in a real terminal while the program cannot take them at once: thirty F9s
# in one burst over the full chain sheet (every one counts, nothing is typed), and
# keys sent while the window is too small (they change nothing; Ctrl+C ends).
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

WORK="$E2E_DIR/work"
mkdir -p "$WORK"
(cd "$WORK" && "$BIN/chain_sheet" CHAIN.TAB) || e2e_fail "could not write the chain sheet"

# Opens the chain sheet in a fresh spreadsheet.
load_chain_sheet() {
    # The shell of the pane ignores Ctrl+C, as the host would; only rindo sees it.
    e2e_start "trap '' INT; cd '$WORK' && '$BIN/rindo' /c"
    e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
    e2e_keys F1 Right Enter
    e2e_wait_for "Pathname:" || e2e_fail "no load prompt"
    e2e_text "CHAIN.TAB"
    e2e_keys Enter
    e2e_wait_for "F[15875]" || e2e_fail "the chain sheet was not loaded"
}

# Thirty F9s: the angle mode goes round ten times and ends where it began.
load_chain_sheet
e2e_expect_row 2 "   ╔═CHAIN.TAB═════════X[126]═Y[126]═F[15875]══════[AUTOFORM]═[DEGREE]═[AUTO]═╗"
keys=()
for _ in $(seq 30); do keys+=(F9); done
e2e_keys "${keys[@]}"
e2e_keys F10  # one step more, to know when the burst has been handled
e2e_wait_for "[TEXT]" || e2e_fail "the burst was not handled"
e2e_expect_row 2 "   ╔═CHAIN.TAB═════════X[126]═Y[126]═F[15875]══════[AUTOFORM]═[DEGREE]═[TEXT]═╗"
e2e_expect_row 3 "000║ 1           2           3           4           5           6            ║"
e2e_expect_row 23 "                                      WERT"
e2e_expect_row 24 ""

# Too small: typed keys do nothing, also once the window is large enough again.
e2e_tmux resize-window -t "$E2E_SESSION" -x 70 -y 20
e2e_wait_for "Fenster zu klein" || e2e_fail "no notice in a small window"
e2e_wait_for "Strg+C beendet das Programm." || e2e_fail "the notice does not say how to end"
e2e_text "9"
e2e_keys Enter Down F9
sleep 0.3
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_wait_for "F[15875]" || e2e_fail "the sheet did not come back"
e2e_expect_row 2 "   ╔═CHAIN.TAB═════════X[126]═Y[126]═F[15875]══════[AUTOFORM]═[DEGREE]═[TEXT]═╗"
e2e_expect_row 3 "000║ 1           2           3           4           5           6            ║"
e2e_expect_row 22 "   ╚═══════════════════════════════════A0═════════════════════════════════►►►═╝"
e2e_expect_row 24 ""

# Ctrl+C while too small ends the program; the changed sheet goes to a rescue file.
e2e_tmux resize-window -t "$E2E_SESSION" -x 70 -y 20
e2e_wait_for "Fenster zu klein" || e2e_fail "no notice the second time"
e2e_keys C-c
status=$(e2e_wait_exit) || e2e_fail "Ctrl+C did not end the program"
[ "$status" = 2 ] || e2e_fail "ended with $status after Ctrl+C"
ls "$WORK" | grep -q '^RETT[0-9]*\.TAB$' || e2e_fail "no rescue file: $(ls "$WORK")"

# The host: 1 does not start the spreadsheet while the window is too small.
e2e_start "PELKAN='$BIN' '$BIN/MORVEL.EXE'"
e2e_wait_for "3  Ende" || e2e_fail "no host menu"
e2e_tmux resize-window -t "$E2E_SESSION" -x 70 -y 20
e2e_wait_for "Fenster zu klein" || e2e_fail "no notice over the host"
e2e_text "1"
sleep 0.5
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_wait_for "3  Ende" || e2e_fail "the host menu did not come back"
sleep 0.3
e2e_capture | grep -qF "KEINNAME.TAB" && e2e_fail "the spreadsheet was started"
e2e_keys 3
status=$(e2e_wait_exit) || e2e_fail "the host did not end"
[ "$status" = 0 ] || e2e_fail "the host ended with $status"
echo "typeahead: ok"
