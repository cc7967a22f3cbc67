#!/usr/bin/env bash
# Rescue files and killed saves: a folder entry of the rescue name does not stop the
# rescue of a hang-up; a second SIGTERM while the first one's notice stands still
# writes the modified sheet to a rescue file; a save killed half-way (SIGKILL at its
# flush, by strace, skipped without it) leaves the old file and nothing else; a whole
# save syncs the new file before its rename and the folder after it (by strace).
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

# Starts rindo under the wrapper command, changes the sheet and saves it over
# ALT.TAB on leaving; STATUS is how rindo ended.
save_over_alt() {
    e2e_start_modified "$1"
    e2e_leave_saving "alt"
    e2e_wait_for "Datei existiert, überschreiben?" || e2e_fail "no overwrite question"
    e2e_text "J"
    status=$(e2e_wait_exit) || e2e_fail "rindo did not end in or after its save"
}

# A directory has the rescue file's name: the hang-up's rescue takes the next one.
e2e_start_modified ""
mkdir "$WORK/$(e2e_rescue_name "$PID")"
e2e_tmux kill-server
e2e_wait_gone "$PID" "the hang-up"
[ -d "$WORK/$(e2e_rescue_name "$PID")" ] || e2e_fail "the directory was touched"
e2e_expect_rescued_sheet "$WORK/$(e2e_rescue_name $((PID + 1)))"
rm -r "$WORK"/RETT*

# Two SIGTERMs: the second one, while the notice stands, ends with the rescue.
e2e_start_modified ""
kill -TERM "$PID"
e2e_wait_for "Unnormaler Programmabbruch! (OK?)" || e2e_fail "no notice after SIGTERM"
kill -TERM "$PID"
status=$(e2e_wait_exit) || e2e_fail "rindo did not end after the second SIGTERM"
[ "$status" = 2 ] || e2e_fail "rindo ended with $status after two SIGTERMs"
e2e_expect_rescued_sheet "$WORK/$(e2e_rescue_name "$PID")"
rm "$WORK"/RETT*

# A save over an old file killed at its flush.
if command -v strace >/dev/null; then
    printf 'the old file\r\n' >"$WORK/ALT.TAB"
    cp "$WORK/ALT.TAB" "$E2E_DIR/original"
    save_over_alt "strace -o /dev/null -e trace=fsync -e inject=fsync:signal=KILL"
    [ "$status" = 137 ] || e2e_fail "rindo ended with $status, not by SIGKILL"
    cmp "$WORK/ALT.TAB" "$E2E_DIR/original" >&2 || e2e_fail "the old file was changed"
    [ "$(ls -A "$WORK")" = "ALT.TAB" ] || e2e_fail "left by the killed save: $(ls -A "$WORK")"

    # A whole save over the old file: the new file is synced before it is renamed over
    # the old one, and its folder after that. strace -y shows each descriptor's path;
    # the leak check of a sanitizer build cannot run under strace and is turned off.
    save_over_alt "env ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -y -o '$E2E_DIR/trace' -e trace=fsync,rename,renameat,renameat2,linkat"
    [ "$status" = 0 ] || e2e_fail "rindo ended with $status after its save"
    folder=$(realpath "$WORK")
    line_of() { grep -n -E "$1" "$E2E_DIR/trace" | head -1 | cut -d: -f1; }
    renamed=$(line_of 'rename[a-z0-9]*\(.*, "(.*/)?ALT\.TAB"(, [^)]*)?\) += 0')
    file_synced=$(line_of 'fsync\([0-9]+<'"$folder"'/[^>]+>(\(deleted\))?\) += 0')
    folder_synced=$(line_of 'fsync\([0-9]+<'"$folder"'>\) += 0')
    [ -n "$renamed" ] && [ -n "$file_synced" ] && [ -n "$folder_synced" ] &&
        [ "$file_synced" -lt "$renamed" ] && [ "$renamed" -lt "$folder_synced" ] ||
        e2e_fail "file sync ${file_synced:-none}, rename ${renamed:-none}, folder sync ${folder_synced:-none}: $(cat "$E2E_DIR/trace")"
else
    echo "no strace: the killed save and the order of its syncs are not tried"
fi
echo "rescue: ok"
