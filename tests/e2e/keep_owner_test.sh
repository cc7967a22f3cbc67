#!/usr/bin/env bash
# A save keeps what the file was: a sheet with a second hard link is written in
# place, so both names show the new content; a sheet of another user of the same
# group (1000:100, mode 0660), saved by a group member, keeps its owner, group and
# mode, and its extended attributes. The second case switches user with setpriv
# and is skipped with a message when not run as root.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir
sheet_holds() { tr '\0' ' ' <"$1" | grep -qF "$2"; }

# Loads NAME in rindo run by PREFIX (a command put before it), types into B0, saves
# under the name shown and leaves.
edit_and_save() {
    e2e_start "trap '' INT; cd '$WORK' && $1 '$RINDO' /c"
    e2e_wait_for "KEINNAME.TAB" || e2e_fail "rindo did not come up"
    e2e_load "$2"
    e2e_wait_for "$(echo "$2" | tr a-z A-Z)" || e2e_fail "rindo did not load $2"
    e2e_keys Right
    e2e_text "$3"
    e2e_keys Enter
    e2e_eventually "e2e_row 3 | grep -qF '$3'" || e2e_fail "B0 not stored"
    e2e_save_whole
    e2e_eventually "sheet_holds '$WORK/$2' '$3'" || e2e_fail "the save did not write B0 into $2"
    e2e_keys F8
    [ "$(e2e_wait_exit)" = 0 ] || e2e_fail "rindo status after saving $2"
}

RINDO=$BIN/rindo
e2e_sheet_file "$WORK/a.tab" 1
ln "$WORK/a.tab" "$WORK/b.tab"
edit_and_save "" a.tab "verlinkt"
sheet_holds "$WORK/b.tab" "verlinkt" || e2e_fail "the second link kept the old content"
[ "$(stat -c %h "$WORK/a.tab")" = 2 ] || e2e_fail "the links were parted"
[ "$(ls -A "$WORK" | tr '\n' ' ')" = "a.tab b.tab " ] || e2e_fail "entries left: $(ls -A "$WORK")"
echo "a file with two links: ok"

if [ "$(id -u)" != 0 ]; then
    echo "a sheet of another owner saved by a group member: skipped (needs root to switch user)"
    exit 0
fi
# The saver, 1001 in group 100, reaches the program and a folder it may write.
mkdir "$E2E_DIR/bin"
cp "$BIN/rindo" "$E2E_DIR/bin/"
chmod 755 "$E2E_DIR" "$E2E_DIR/bin"
chmod 777 "$WORK"
RINDO=$E2E_DIR/bin/rindo
e2e_sheet_file "$WORK/theirs.tab" 1
chown 1000:100 "$WORK/theirs.tab"
chmod 0660 "$WORK/theirs.tab"
attribute=no
setfattr -n user.marke -v behalten "$WORK/theirs.tab" 2>/dev/null && attribute=yes
edit_and_save "setpriv --reuid=1001 --regid=1001 --groups=100 --" theirs.tab "gruppe"
[ "$(stat -c %u:%g:%a "$WORK/theirs.tab")" = 1000:100:660 ] ||
    e2e_fail "owner, group or mode changed: $(stat -c %u:%g:%a "$WORK/theirs.tab")"
if [ "$attribute" = yes ]; then
    [ "$(getfattr --only-values -n user.marke "$WORK/theirs.tab" 2>/dev/null)" = behalten ] ||
        e2e_fail "the extended attribute was dropped"
else
    echo "extended attributes: not offered by this file system, not checked"
fi
[ "$(ls -A "$WORK" | tr '\n' ' ')" = "a.tab b.tab theirs.tab " ] || e2e_fail "entries left: $(ls -A "$WORK")"
echo "a sheet of another owner saved by a group member: ok"
