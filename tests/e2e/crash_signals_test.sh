#!/usr/bin/env bash
# The fault signals sent from outside (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
# SIGSYS): rindo ends as on any signal sent to end it, with status 2, the changed
# sheet in its rescue file and the terminal given back.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

for signal in SEGV BUS FPE ILL TRAP SYS; do
    e2e_start_modified "" "stty -a | tr -s ' ;' '\\n' | grep -xE -- '-?(icanon|echo)' >'$E2E_DIR/stty'"
    kill -"$signal" "$PID"
    status=$(e2e_wait_exit) || e2e_fail "rindo did not end after SIG$signal"
    [ "$status" = 2 ] || e2e_fail "rindo ended with $status after SIG$signal"
    e2e_expect_rescued_sheet "$WORK/$(e2e_rescue_name "$PID")"
    [ "$(tr '\n' ' ' <"$E2E_DIR/stty")" = "icanon echo " ] ||
        e2e_fail "the terminal was not given back after SIG$signal: $(cat "$E2E_DIR/stty")"
    rm "$WORK"/RETT*
done
[ -z "$(ls -A "$WORK")" ] || e2e_fail "left behind: $(ls -A "$WORK")"
echo "crash signals: ok"
