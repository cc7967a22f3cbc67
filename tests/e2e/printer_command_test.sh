#!/usr/bin/env bash
# A printer command that never ends or never reads: the printout waits for it at
# most the writer's wait, then "Drucker nicht in Ordnung!" stands until a key gives
# up; meanwhile the break, SIGTERM and a hang-up are served as anywhere else, and
# however the printout or the program ends, the command's process group is ended.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

# Ignores every signal it can and reads nothing: it would run for a minute.
DEAF="|sh -c 'trap \"\" INT HUP TERM; sleep 60'"

# The command's process group: led by the printer's guard, the program's child.
command_group() {
    local tries=0 group
    while :; do
        group=$(ps -o pid= --ppid "$1" | tr -d ' ' | head -1)
        [ -n "$group" ] && [ -n "$(ps -o pid= --ppid "$group")" ] && break
        tries=$((tries + 1))
        [ "$tries" -ge 100 ] && e2e_fail "no printer command under $1"
        sleep 0.05
    done
    echo "$group"
}

# Living members of process group $1 (zombies left to a non-reaping init do not count).
group_alive() { ps -eo pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/' | grep -q .; }

expect_group_gone() {
    e2e_eventually "! group_alive $1" || e2e_fail "the printer command still runs after $2"
}

# The start of a command line that runs a program with PRN set to $1 (the break
# key reaches only the program).
with_printer() {
    printf '%s' "$1" >"$E2E_DIR/prn"
    echo "trap '' INT; PRN=\$(cat '$E2E_DIR/prn')"
}

# Starts rindo with PRN set and A0 stored (the sheet is changed), prints the whole
# sheet and waits until the command runs; sets PID and GROUP.
start_printing() {
    e2e_start_changed_sheet "$(with_printer "$1") '$BIN/rindo' /c"
    e2e_print_whole
    GROUP=$(command_group "$PID")
}

# 1. The command never ends: after the writer's wait the printer is not ready, and
#    a key (here Esc) gives the printout up, ending the command.
start_printing "$DEAF"
e2e_wait_for "Drucker nicht in Ordnung!" || e2e_fail "no not-ready notice while the command runs"
group_alive "$GROUP" || e2e_fail "the command ended by itself"
e2e_keys Escape
e2e_wait_for "Drucker nicht in Ordnung! (OK?)" || e2e_fail "the given-up printout was not acknowledged"
expect_group_gone "$GROUP" "the printout was given up"
e2e_keys Enter
e2e_eventually '! e2e_capture | grep -qF "Drucker"' || e2e_fail "the printer message stayed"
e2e_leave_unsaved "after the given-up printout"

# 2. The break while the command runs: the question comes; N goes back to the sheet.
start_printing "$DEAF"
e2e_keys C-c
e2e_wait_for "Programm abbrechen" || e2e_fail "no break question while the command runs"
e2e_text "N"
expect_group_gone "$GROUP" "the break"
e2e_eventually '! e2e_capture | grep -qF "Programm abbrechen"' || e2e_fail "the break question stayed"
e2e_leave_unsaved "after the break"

# 3. SIGTERM while the command runs: the notice and the leave question come.
start_printing "$DEAF"
kill -TERM "$PID"
e2e_wait_for "Unnormaler Programmabbruch! (OK?)" || e2e_fail "no notice after SIGTERM"
e2e_keys Enter
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question after SIGTERM"
e2e_text "N"
e2e_wait_exit >/dev/null || e2e_fail "rindo did not end after SIGTERM"
expect_group_gone "$GROUP" "SIGTERM"

# 4. A hang-up while the command runs: the changed sheet goes to a rescue file.
start_printing "$DEAF"
e2e_tmux kill-server
e2e_eventually "! kill -0 $PID 2>/dev/null" || e2e_fail "rindo still runs after the hang-up"
expect_group_gone "$GROUP" "the hang-up"
rescue=$(printf "RETT%04d.TAB" $((PID % 10000)))
[ -f "$WORK/$rescue" ] || e2e_fail "no rescue file $rescue; entries: $(ls -A "$WORK")"
rm "$WORK/$rescue"

# 5. A command that does not read, and a printout larger than the pipe takes: the
#    write waits the writer's wait, then the printer is not ready until a key.
for row in $(seq 1 126); do
    for column in $(seq 1 20); do
        printf 'x%.0s' $(seq 1 71)
        [ "$column" -lt 20 ] && printf ','
    done
    printf '\r\n'
done >"$E2E_DIR/wide.csv"
"$BIN/tabconv" import "$E2E_DIR/wide.csv" "$WORK/BREIT.TAB" >/dev/null || e2e_fail "no wide sheet"
e2e_start "$(with_printer "|sleep 60") '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
e2e_load "breit"
e2e_wait_for "BREIT.TAB" || e2e_fail "the wide sheet was not loaded"
PID=$(e2e_program_pid)
e2e_print_whole
GROUP=$(command_group "$PID")
e2e_wait_for "Drucker nicht in Ordnung!" || e2e_fail "no not-ready notice for the command that does not read"
e2e_keys x
e2e_wait_for "Drucker nicht in Ordnung! (OK?)" || e2e_fail "the printout that stalled was not acknowledged"
expect_group_gone "$GROUP" "the stalled printout was given up"
e2e_keys Enter
e2e_eventually '! e2e_capture | grep -qF "Drucker"' || e2e_fail "the printer message stayed"
e2e_keys F8
status=$(e2e_wait_exit) || e2e_fail "rindo did not end after the stalled printout"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status after the stalled printout"

# 6. The constants program ends on a hang-up while its list printout waits (it has
#    nothing to rescue): the command goes with it.
e2e_start "$(with_printer "$DEAF") '$BIN/braskel' mv 3 2 78 24 3 1 36 25 0"
e2e_wait_for "Fehler bei Daten-Datei" || e2e_fail "braskel did not come up"
e2e_keys Enter
e2e_wait_for "Allgemeine" || e2e_fail "no libraries"
e2e_keys Enter
e2e_wait_for "[D]:Druck" || e2e_fail "no list"
PID=$(e2e_program_pid)
[ -n "$PID" ] || e2e_fail "no braskel process under the pane"
e2e_text "d"
GROUP=$(command_group "$PID")
e2e_wait_for "Drucker nicht in Ordnung!" || e2e_fail "no not-ready notice in braskel"
e2e_tmux kill-server
e2e_eventually "! kill -0 $PID 2>/dev/null" || e2e_fail "braskel still runs after the hang-up"
expect_group_gone "$GROUP" "braskel's hang-up"

echo "printer command: ok"
