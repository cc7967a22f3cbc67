#!/usr/bin/env bash
# Scrolling in a real terminal under each terminal type the programs are used
# with: long random runs of moving keys over the chain sheet (Down and Up that
# scroll the window by one row, with some page and column moves among them),
# then the pane compared cell for cell with the grid the program handed over;
# in some runs after the whole screen was drawn anew (a window made too small and
# large again).
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"

WORK="$E2E_DIR/work"
HOST="$E2E_DIR/host"
mkdir -p "$WORK" "$HOST"
(cd "$WORK" && "$BIN/chain_sheet" CHAIN.TAB) || e2e_fail "could not write the chain sheet"
# The host the sheet returns to keeps the pane as the sheet left it.
printf '#!/bin/sh\nsleep 60\n' >"$HOST/MORVEL.EXE"
chmod +x "$HOST/MORVEL.EXE"

moves=(Down Down Down Down Down Down Up Up Up Up Up Up PageDown PageUp Right Left C-PageUp C-PageDown)

# Waits until the pane has stopped changing.
wait_quiet() {
    local before after tries=0
    after=$(e2e_capture -e -N)
    while :; do
        sleep 0.3
        before=$after
        after=$(e2e_capture -e -N)
        [ "$before" = "$after" ] && return 0
        tries=$((tries + 1))
        [ "$tries" -ge 30 ] && return 1
    done
}

run_term() {
    local term=$1 seed=$2 repaint=${3:-} colours dump="$WORK/screen.$1.$2" sent=0 burst keys
    colours=$(tput -T "$term" colors 2>/dev/null) || colours=0
    [ "$colours" -ge 0 ] 2>/dev/null || colours=0
    E2E_TERM=$term
    e2e_start "cd '$WORK' && env -u NO_COLOR PELKAN='$HOST' MORVEL_SCREEN='$dump' '$BIN/rindo' /t"
    e2e_wait_for "KEINNAME.TAB" || e2e_fail "$term: the sheet did not come up"
    e2e_keys F1 Right Enter
    e2e_wait_for "Pathname:" || e2e_fail "$term: no load prompt"
    e2e_text "CHAIN.TAB"
    e2e_keys Enter
    e2e_wait_for "F[15875]" || e2e_fail "$term: the chain sheet was not loaded"
    RANDOM=$seed
    while [ "$sent" -lt 300 ]; do
        burst=$((RANDOM % 8 + 1))
        keys=()
        for _ in $(seq "$burst"); do keys+=("${moves[RANDOM % ${#moves[@]}]}"); done
        e2e_keys "${keys[@]}"
        sent=$((sent + burst))
        [ $((RANDOM % 3)) = 0 ] && sleep 0.05
    done
    wait_quiet || e2e_fail "$term: the screen did not settle"
    if [ -n "$repaint" ]; then
        e2e_tmux resize-window -t "$E2E_SESSION" -x 70 -y 20
        e2e_wait_for "Fenster zu klein" || e2e_fail "$term: no notice in a small window"
        e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
        e2e_wait_for "F[15875]" || e2e_fail "$term: the sheet did not come back"
        wait_quiet || e2e_fail "$term: the screen did not settle after the repaint"
    fi
    e2e_keys F8
    e2e_eventually "[ -s '$dump' ]" || e2e_fail "$term: no screen handed over"
    sleep 0.3
    e2e_capture -e -N >"$WORK/pane.$term.$seed"
    perl "$HERE/grid_vs_pane.pl" "$dump" "$WORK/pane.$term.$seed" "$colours" >&2 ||
        e2e_fail "$term (seed $seed): the terminal does not show the grid"
}

for term in xterm-256color tmux-256color screen linux vt100; do
    run_term "$term" 1
done
run_term xterm-256color 2
run_term linux 3
for term in xterm-256color tmux-256color linux vt100; do
    run_term "$term" 4 repaint
done
echo "scroll: ok"
