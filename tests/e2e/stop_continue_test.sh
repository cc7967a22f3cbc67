#!/usr/bin/env bash
# rindo stopped from an interactive shell (SIGTSTP, then SIGSTOP) and taken back
# with fg: the shell gets the terminal while it is stopped, and on continuing the
# program takes raw mode and the whole screen back, so keys act at once again.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

e2e_start "PS1='sh> ' bash --norc --noprofile -i"
e2e_wait_for "sh>" || e2e_fail "no shell"
e2e_text "cd '$WORK' && '$BIN/rindo' /c"
e2e_keys Enter
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
shell=$(e2e_program_pid)
PID=$(ps -o pid= --ppid "$shell" | tr -d ' ')
[ -n "$PID" ] || e2e_fail "no rindo process under the shell"

# Stops rindo with SIGNAL, checks that the shell took over, brings it back with
# fg, checks the redrawn frame with its COUNTERS, and stores TEXT in the cursor
# cell; row 3 then shows SHOWN.
stop_and_continue() {
    kill -"$1" "$PID"
    e2e_wait_for "Stopped" || e2e_fail "the shell did not see SIG$1 stop rindo"
    e2e_text "fg"
    e2e_keys Enter
    # The whole screen comes back: the shell's lines are gone.
    e2e_eventually '! e2e_capture | grep -qE "Stopped|sh>"' || e2e_fail "the screen was not redrawn after SIG$1"
    e2e_expect_row 2 "   ╔═KEINNAME.TAB══════$2═F[00000]══════[AUTOFORM]═[DEGREE]═[AUTO]═╗"
    # Raw mode: the keys act without Enter first and are not echoed.
    e2e_text "$3"
    e2e_eventually "e2e_capture | grep -qF '$3'" || e2e_fail "typed keys do not reach rindo after SIG$1"
    e2e_keys Enter
    e2e_eventually "e2e_row 3 | grep -qF '$4'" || e2e_fail "the entry was not stored after SIG$1: $(e2e_row 3)"
}

stop_and_continue TSTP "X[000]═Y[000]" "7*6" "000║ 42 "
e2e_keys Right
stop_and_continue STOP "X[001]═Y[001]" "5" "000║ 42          5 "
e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question"
e2e_text "N"
# The status of the job that fg brought back is fg's.
e2e_wait_for "sh>" || e2e_fail "rindo did not end"
e2e_text 'echo "rindo ended with $?"'
e2e_keys Enter
e2e_wait_for "rindo ended with 0" || e2e_fail "rindo did not end normally"
echo "stop and continue: ok"
