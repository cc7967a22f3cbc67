#!/usr/bin/env bash
# The spreadsheet's event handlers in a real terminal: Ctrl+C asks whether to end,
# N keeps the sheet and goes on, J leads to leaving; SIGTERM asks before ending;
# a hang-up of the terminal
# with a changed sheet leaves a rescue file beside it and the user's file intact.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

QUESTION="Programm abbrechen [ESC:ABBROCH] (J/N)"

# The shell of the pane ignores Ctrl+C, as the host would; only rindo sees it.
# Ctrl+C, N: the question goes, the sheet with its value stays and takes keys.
e2e_start "trap '' INT; cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
e2e_text "5"
e2e_keys Enter
e2e_wait_for "X[001]" || e2e_fail "the value was not stored"
e2e_keys C-c
e2e_wait_for "$QUESTION" || e2e_fail "no break question after Ctrl+C"
e2e_text "N"
e2e_eventually '! e2e_capture | grep -qF "$QUESTION"' || e2e_fail "the question stayed after N"
[ ! -f "$E2E_DIR/status" ] || e2e_fail "rindo ended after N"
e2e_expect_row 3 "000║ 5                                                                        ║"
e2e_keys Right
e2e_wait_for "═B0═" || e2e_fail "no keys taken after going on"

# Ctrl+C, J, then N at the save question: the program ends without a file.
e2e_keys C-c
e2e_wait_for "$QUESTION" || e2e_fail "no break question the second time"
e2e_text "J"
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question after J"
e2e_text "N"
status=$(e2e_wait_exit) || e2e_fail "rindo did not end after J and N"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status"
[ -z "$(ls -A "$WORK")" ] || e2e_fail "files left: $(ls -A "$WORK")"

# SIGTERM with a changed sheet: the terminal is taken back for the notice and the
# save question; N ends the program through the exit path.
e2e_start "trap '' INT; cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up for SIGTERM"
e2e_text "1"
e2e_keys Enter
e2e_wait_for "X[001]" || e2e_fail "the value was not stored before SIGTERM"
shell=$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_pid}')
pid=$(ps -o pid= --ppid "$shell" | tr -d ' ')
[ -n "$pid" ] || e2e_fail "no rindo process under the pane"
kill -TERM "$pid"
e2e_wait_for "Unnormaler Programmabbruch! (OK?)" || e2e_fail "no notice after SIGTERM"
e2e_text " "
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question after SIGTERM"
e2e_text "N"
status=$(e2e_wait_exit) || e2e_fail "rindo did not end after SIGTERM"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status after SIGTERM"
e2e_eventually '! e2e_screen | grep -qF "KEINNAME"' || e2e_fail "the screen was not cleared after SIGTERM"
[ -z "$(ls -A "$WORK")" ] || e2e_fail "files left after SIGTERM: $(ls -A "$WORK")"

# The user's own KEINNAME.TAB lies in the directory; the changed sheet of that name
# is not saved over it when the terminal goes away, but beside it.
printf 'the user'"'"'s file\r\n' >"$WORK/KEINNAME.TAB"
cp "$WORK/KEINNAME.TAB" "$E2E_DIR/original"
e2e_start "trap '' INT; cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up for the hang-up"
e2e_text "7*6"
e2e_keys Enter
e2e_wait_for "X[001]" || e2e_fail "the value was not stored before the hang-up"
shell=$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_pid}')
pid=$(ps -o pid= --ppid "$shell" | tr -d ' ')
[ -n "$pid" ] || e2e_fail "no rindo process under the pane"
e2e_tmux kill-server
tries=0
while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -ge 100 ] && e2e_fail "rindo still runs after the hang-up"
    sleep 0.05
done
cmp "$WORK/KEINNAME.TAB" "$E2E_DIR/original" >&2 || e2e_fail "the user's file was changed"
RESCUE="$WORK/$(printf "RETT%04d.TAB" $((pid % 10000)))"
[ -f "$RESCUE" ] || e2e_fail "no rescue file; files: $(ls -A "$WORK")"
[ "$(ls -A "$WORK" | wc -l)" = 2 ] || e2e_fail "files after the hang-up: $(ls -A "$WORK")"
[ "$(head -c 13 "$RESCUE" | tr '\0' '@')" = "MORVEL_RINDO@" ] || e2e_fail "the rescue file is no sheet file"
# The one cell: kind 1 (a value) with the display text 42.
[ "$(tail -c +49 "$RESCUE" | head -c 3 | od -An -c | tr -s ' ')" = " 001 4 2" ] ||
    e2e_fail "the rescue file does not hold the value: $(od -c "$RESCUE" | head -5)"
echo "handlers: ok"
