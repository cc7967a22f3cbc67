#!/usr/bin/env bash
# Rescue files and killed saves: a folder entry of the rescue name does not stop the
# rescue of a hang-up; a second SIGTERM while the first one's notice stands still
# writes the modified sheet to a rescue file; a save killed half-way (SIGKILL at its
# flush, by strace, skipped without it) leaves the old file and nothing else.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

# Starts rindo in the folder and stores 7*6 in A0; PID is its process id.
start_modified() {
    e2e_start_changed_sheet "trap '' INT; cd '$WORK' && $1 '$BIN/rindo' /c"
}

rescue_name() { printf "RETT%04d.TAB" $(($1 % 10000)); }

# Fails unless FILE is a sheet file whose one cell is the value 42.
expect_rescued_sheet() {
    [ -f "$1" ] || e2e_fail "no rescue file $1; entries: $(ls -A "$WORK")"
    [ "$(head -c 13 "$1" | tr '\0' '@')" = "MORVEL_RINDO@" ] || e2e_fail "$1 is no sheet file"
    [ "$(tail -c +49 "$1" | head -c 3 | od -An -c | tr -s ' ')" = " 001 4 2" ] ||
        e2e_fail "$1 does not hold the value: $(od -c "$1" | head -5)"
}

wait_gone() {
    local tries=0
    while kill -0 "$1" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -ge 100 ] && e2e_fail "rindo still runs after $2"
        sleep 0.05
    done
}

# A directory has the rescue file's name: the hang-up's rescue takes the next one.
start_modified ""
mkdir "$WORK/$(rescue_name "$PID")"
e2e_tmux kill-server
wait_gone "$PID" "the hang-up"
[ -d "$WORK/$(rescue_name "$PID")" ] || e2e_fail "the directory was touched"
expect_rescued_sheet "$WORK/$(rescue_name $((PID + 1)))"
rm -r "$WORK"/RETT*

# Two SIGTERMs: the second one, while the notice stands, ends with the rescue.
start_modified ""
kill -TERM "$PID"
e2e_wait_for "Unnormaler Programmabbruch! (OK?)" || e2e_fail "no notice after SIGTERM"
kill -TERM "$PID"
status=$(e2e_wait_exit) || e2e_fail "rindo did not end after the second SIGTERM"
[ "$status" = 2 ] || e2e_fail "rindo ended with $status after two SIGTERMs"
expect_rescued_sheet "$WORK/$(rescue_name "$PID")"
rm "$WORK"/RETT*

# A save over an old file killed at its flush.
if command -v strace >/dev/null; then
    printf 'the old file\r\n' >"$WORK/ALT.TAB"
    cp "$WORK/ALT.TAB" "$E2E_DIR/original"
    start_modified "strace -o /dev/null -e trace=fsync -e inject=fsync:signal=KILL"
    e2e_leave_saving "alt"
    e2e_wait_for "Datei existiert, überschreiben?" || e2e_fail "no overwrite question"
    e2e_text "J"
    status=$(e2e_wait_exit) || e2e_fail "rindo was not killed in its save"
    [ "$status" = 137 ] || e2e_fail "rindo ended with $status, not by SIGKILL"
    cmp "$WORK/ALT.TAB" "$E2E_DIR/original" >&2 || e2e_fail "the old file was changed"
    [ "$(ls -A "$WORK")" = "ALT.TAB" ] || e2e_fail "left by the killed save: $(ls -A "$WORK")"
else
    echo "no strace: the killed save is not tried"
fi
echo "rescue: ok"
