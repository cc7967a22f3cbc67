#!/usr/bin/env bash
# A save whose name links to something that is no regular file (a device node made
# with mknod when run as root, a FIFO) is refused with the program's message for a
# file it cannot open, in the spreadsheet and for the constants program's data
# file; the node stays as it was. A link to a regular file is written through: the
# link stays a link, the file it names gets the sheet.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

mkfifo "$WORK/fifo"
targets="fifo"
if [ "$(id -u)" = 0 ]; then
    mknod "$WORK/node" c 1 3 && targets="node fifo"  # the numbers of /dev/null
else
    echo "not root: no device node"
fi

# The kind of a folder entry as ls shows it first: c, p, l, -.
kind() { ls -ld "$1" | cut -c1; }

# Types a value and leaves, saving under NAME; the save question comes, then the
# overwrite question for the existing name.
save_on_leaving() {
    e2e_start "trap '' INT; cd '$WORK' && '$BIN/rindo' /c"
    e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
    e2e_text "42"
    e2e_keys Enter
    e2e_wait_for "X[001]" || e2e_fail "the value was not stored"
    e2e_leave_saving "$1"
    e2e_wait_for "Datei existiert, überschreiben?" || e2e_fail "no overwrite question for $1"
    e2e_text "J"
}

for target in $targets; do
    ln -s "$target" "$WORK/LINK.TAB"
    before=$(kind "$WORK/$target")
    save_on_leaving "link"
    e2e_wait_for "Fehler bei Dateiöffnen! (OK?)" || e2e_fail "no message for a link to the $target"
    e2e_keys Enter
    # The program goes on with its sheet; leaving without saving ends it.
    e2e_eventually '! e2e_capture | grep -qF "Dateiöffnen"' || e2e_fail "the message stayed"
    [ ! -f "$E2E_DIR/status" ] || e2e_fail "rindo ended after the refused save"
    e2e_leave_unsaved "the second time"
    [ "$(kind "$WORK/$target")" = "$before" ] || e2e_fail "the $target became: $(ls -l "$WORK/$target")"
    [ "$(kind "$WORK/LINK.TAB")" = l ] || e2e_fail "the link to the $target was replaced"
    [ "$(ls -A "$WORK" | wc -l)" = "$(echo $targets | wc -w | awk '{print $1 + 1}')" ] ||
        e2e_fail "entries after the refused save: $(ls -A "$WORK")"
    rm "$WORK/LINK.TAB"

    # The constants program's data file at its end.
    ln -s "$target" "$WORK/BRASKEL.KVB"
    e2e_start "cd '$WORK' && '$BIN/braskel' mv 3 2 78 24 3 1 36 25 0"
    e2e_wait_for "Fehler bei Daten-Datei-Öffnen! (OK?)" || e2e_fail "the $target was read as a data file"
    e2e_keys Space
    e2e_wait_for "*** KONSTANTEN-BIBLEOTHEKEN ***" || e2e_fail "no library screen"
    e2e_keys Enter
    e2e_wait_for "LIB[01]" || e2e_fail "no constant list"
    e2e_keys DC Escape  # an entry deleted: the store is changed
    e2e_wait_for "*** KONSTANTEN-BIBLEOTHEKEN ***" || e2e_fail "the list was not left"
    e2e_keys Escape
    e2e_wait_for "Fehler bei Daten-Datei-Öffnen! (OK?)" || e2e_fail "no message for the data file"
    e2e_keys Space
    # The changed store goes to a rescue file beside it instead.
    e2e_wait_for "Bibliotheken gespeichert in RETT" || e2e_fail "no rescue of the store"
    e2e_keys Space
    e2e_wait_exit >/dev/null || e2e_fail "braskel did not end"
    [ "$(kind "$WORK/$target")" = "$before" ] || e2e_fail "braskel replaced the $target"
    [ "$(kind "$WORK/BRASKEL.KVB")" = l ] || e2e_fail "braskel replaced the link to the $target"
    rescued=$(ls "$WORK" | grep -E '^RETT[0-9]{4}\.KVB$')
    [ -n "$rescued" ] && grep -q "Tovi Rast" "$WORK/$rescued" || e2e_fail "rescue file: '$rescued'"
    rm "$WORK/BRASKEL.KVB" "$WORK/$rescued"
done

# A link to a regular file: written through.
printf 'old\r\n' >"$WORK/ZIEL.TAB"
ln -s ZIEL.TAB "$WORK/LINK.TAB"
save_on_leaving "link"
status=$(e2e_wait_exit) || e2e_fail "rindo did not end after saving through the link"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status"
[ "$(readlink "$WORK/LINK.TAB")" = ZIEL.TAB ] || e2e_fail "the link was replaced"
[ "$(head -c 12 "$WORK/ZIEL.TAB")" = MORVEL_RINDO ] || e2e_fail "the named file holds no sheet"
echo "save targets: ok"
