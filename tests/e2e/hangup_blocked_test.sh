#!/usr/bin/env bash
# Started with SIGHUP blocked, as some job runners start programs, the three
# programs still end when their terminal goes away: the end of input is the
# hang-up. rindo writes its changed sheet to the rescue file first.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

# Runs the rest of the command line with SIGHUP blocked.
blocked="perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGHUP)) or die; exec @ARGV'"

# Fails unless process PID has SIGHUP (bit 0 of the mask) blocked.
expect_blocked() {
    grep -qE '^SigBlk:.*[13579bdf]$' "/proc/$1/status" || e2e_fail "$2 does not run with SIGHUP blocked"
}

e2e_start_modified "$blocked"
expect_blocked "$PID" rindo
e2e_tmux kill-server
e2e_wait_gone "$PID" "its terminal went away"
e2e_expect_rescued_sheet "$WORK/$(e2e_rescue_name "$PID")"
rm "$WORK"/RETT*

e2e_start "cd '$WORK' && $blocked '$BIN/braskel' mv 3 2 78 24 3 1 36 25 0"
e2e_wait_for "Fehler bei Daten-Datei-Öffnen!" || e2e_fail "braskel did not come up"
e2e_keys Enter
e2e_wait_for "Allgemeine" || e2e_fail "no library screen"
PID=$(e2e_program_pid)
expect_blocked "$PID" braskel
e2e_tmux kill-server
e2e_wait_gone "$PID" "its terminal went away"

e2e_start "cd '$WORK' && $blocked '$BIN/MORVEL.EXE'"
e2e_wait_for "Bitte wählen" || e2e_fail "the host did not come up"
PID=$(e2e_program_pid)
expect_blocked "$PID" MORVEL.EXE
e2e_tmux kill-server
e2e_wait_gone "$PID" "its terminal went away"
echo "hang-up with SIGHUP blocked: ok"
