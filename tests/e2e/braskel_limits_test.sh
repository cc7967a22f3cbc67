#!/usr/bin/env bash
# The constants program's limits, memory and ends. A data file with 16 libraries
# or 210 entries in a library, or one read only in part under a memory limit, is
# reported at the load and never rewritten at the end unasked (N keeps it and
# writes the store to a rescue file, Esc stays). A hang-up or SIGTERM with a
# changed store saves it as the end would, or to a rescue file where that would
# ask. On a full disk (a small tmpfs, as root) the end stays on the library screen
# until the user has freed space.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir
LIBRARIES="*** KONSTANTEN-BIBLEOTHEKEN ***"
NOT_WHOLE="Datei nicht ganz gelesen, trotzdem überschreiben? [ESC:ABBRECH] (J/N)"

# A data file of SECTIONS libraries with ENTRIES entries each.
data_file() {
    perl -e 'my ($sections, $entries) = @ARGV;
             for my $k (1 .. $sections) {
                 print "Lib$k\r\n";
                 printf "Eintrag %03d-%03d %s\r\n", $k, $_, "x" x 50 for 1 .. $entries;
                 print "Tovi Rast\r\n";
             }' "$@" >"$WORK/BRASKEL.KVB"
    cp "$WORK/BRASKEL.KVB" "$E2E_DIR/original"
}
rescue_files() { ls "$WORK" | grep -E '^RETT[0-9]{4}\.KVB$'; }
expect_file_kept() { cmp -s "$WORK/BRASKEL.KVB" "$E2E_DIR/original" || e2e_fail "the data file was rewritten $1"; }
# Opens library 1, deletes its first entry and goes back to the libraries.
delete_first_entry() {
    e2e_wait_for "$LIBRARIES" || e2e_fail "no library screen"
    e2e_keys Enter
    e2e_wait_for "LIB[01]" || e2e_fail "no list"
    e2e_keys DC Escape
    e2e_wait_for "$LIBRARIES" || e2e_fail "the list was not left"
}
# Ends with Esc; at the question N, and the rescue message; status 0 and the data
# file as it was; the rescue file holds LINES lines (any number when not given).
end_keeping_the_file() {
    e2e_keys Escape
    e2e_wait_for "$NOT_WHOLE" || e2e_fail "no question before writing over $1"
    e2e_text "n"
    e2e_wait_for "Bibliotheken gespeichert in RETT" || e2e_fail "no rescue message for $1"
    e2e_keys Space
    [ "$(e2e_wait_exit)" = 0 ] || e2e_fail "status after $1"
    expect_file_kept "after $1"
    local rescued
    rescued=$(rescue_files)
    [ -n "$rescued" ] || e2e_fail "no rescue file after $1"
    [ -z "${2:-}" ] || [ "$(wc -l <"$WORK/$rescued")" = "$2" ] ||
        e2e_fail "rescue file after $1 has $(wc -l <"$WORK/$rescued") lines"
    RESCUED_LINES=$(wc -l <"$WORK/$rescued")
    rm "$WORK/$rescued"
}

# ---- 16 libraries, 210 entries ---------------------------------------------------
data_file 16 1
e2e_start "cd '$WORK' && '$BIN/braskel' mv"
e2e_wait_for "Datei-Laden beendet: mehr als 15 LIBs oder 200 Einträge! (OK?)" || e2e_fail "16 libraries loaded silently"
e2e_keys Space
delete_first_entry
# Esc at the question stays on the library screen.
e2e_keys Escape
e2e_wait_for "$NOT_WHOLE" || e2e_fail "no question for 16 libraries"
e2e_keys Escape
e2e_eventually '! e2e_capture | grep -qF "$NOT_WHOLE"' || e2e_fail "the question stayed"
[ ! -f "$E2E_DIR/status" ] || e2e_fail "braskel ended after Esc at the question"
end_keeping_the_file "16 libraries" $((15 * 3))
echo "16 libraries: ok"

data_file 1 210
e2e_start "cd '$WORK' && '$BIN/braskel' mv"
e2e_wait_for "Datei-Laden beendet: mehr als 15 LIBs oder 200 Einträge! (OK?)" || e2e_fail "210 entries loaded silently"
e2e_keys Space
delete_first_entry
end_keeping_the_file "210 entries" $((1 + 199 + 1))
echo "210 entries: ok"

# ---- A memory limit ----------------------------------------------------------------
# 15 full libraries, 3030 lines. The limit starts from the program's own size (with
# a small data file) and grows until the load stops for lack of memory.
if grep -q AddressSanitizer "$BIN/braskel"; then
    echo "memory limit: skipped (the sanitizer build reserves its shadow memory)"
else
    printf 'Klein\r\neins\r\nTovi Rast\r\n' >"$WORK/BRASKEL.KVB"
    e2e_start "cd '$WORK' && '$BIN/braskel' mv"
    e2e_wait_for "$LIBRARIES" || e2e_fail "no start with a small file"
    size=$(awk '/^VmSize/ { print $2 }' "/proc/$(e2e_program_pid)/status")
    e2e_keys Escape
    e2e_wait_exit >/dev/null
    data_file 15 200
    found=no
    for extra in $(seq 200 100 2000); do
        e2e_start "ulimit -v $((size + extra)); cd '$WORK' && '$BIN/braskel' mv"
        if ! e2e_eventually 'e2e_capture | grep -qF -e "$LIBRARIES" -e "(OK?)" || [ -f "$E2E_DIR/status" ]'; then
            e2e_fail "nothing came up under a limit of $((size + extra)) kB"
        fi
        [ -f "$E2E_DIR/status" ] && continue  # too little to start
        if e2e_capture | grep -qF "Datei-Laden beendet wegen Speichermangel! (OK?)"; then
            e2e_keys Space
            e2e_wait_for "$LIBRARIES" || e2e_fail "no library screen after the load message"
            # The first library read: the load stopped among the entries.
            if e2e_capture | grep -qF "LIB 01  [Lib1"; then
                found=yes
                break
            fi
            e2e_keys Escape  # not even the file could be read: more memory
            e2e_wait_exit >/dev/null
            continue
        fi
        e2e_wait_for "$LIBRARIES" || e2e_fail "no library screen under a limit"
        e2e_keys Escape  # the whole file fitted: the window was passed
        e2e_wait_exit >/dev/null
        break
    done
    [ "$found" = yes ] || e2e_fail "no limit between $size kB + 200 kB and the whole file's load stopped it"
    delete_first_entry
    end_keeping_the_file "a load short of memory (limit $((size + extra)) kB)"
    echo "memory limit: ok (the program's size $size kB, limit $((size + extra)) kB," \
        "$RESCUED_LINES of 3030 lines read, the file kept)"
fi

# ---- Hang-up and SIGTERM -----------------------------------------------------------
# A whole file: saved as the end would save it.
data_file 2 3
e2e_start "cd '$WORK' && '$BIN/braskel' mv"
delete_first_entry
pid=$(e2e_program_pid)
e2e_tmux kill-server
e2e_eventually "! kill -0 $pid 2>/dev/null" || e2e_fail "braskel still runs after the hang-up"
[ "$(sed -n 2p "$WORK/BRASKEL.KVB" | tr -d '\r' | cut -c1-15)" = "Eintrag 001-002" ] ||
    e2e_fail "the hang-up lost the deletion: $(head -3 "$WORK/BRASKEL.KVB")"
[ -z "$(rescue_files)" ] || e2e_fail "a rescue file though the data file could be written"
echo "hang-up: ok"

data_file 2 3
e2e_start "cd '$WORK' && '$BIN/braskel' mv"
delete_first_entry
kill -TERM "$(e2e_program_pid)"
[ "$(e2e_wait_exit)" = 2 ] || e2e_fail "status after SIGTERM"
[ "$(sed -n 2p "$WORK/BRASKEL.KVB" | tr -d '\r' | cut -c1-15)" = "Eintrag 001-002" ] || e2e_fail "SIGTERM lost the deletion"
# A file not read whole: it stays, the store goes to a rescue file beside it.
data_file 1 210
e2e_start "cd '$WORK' && '$BIN/braskel' mv"
e2e_wait_for "(OK?)" || e2e_fail "no load message"
e2e_keys Space
delete_first_entry
pid=$(e2e_program_pid)
kill -TERM "$pid"
[ "$(e2e_wait_exit)" = 2 ] || e2e_fail "status after SIGTERM with a partial load"
expect_file_kept "by SIGTERM after a partial load"
[ "$(rescue_files)" = "$(printf 'RETT%04d.KVB' $((pid % 10000)))" ] || e2e_fail "rescue file: '$(rescue_files)'"
rm "$WORK"/RETT*.KVB
echo "SIGTERM: ok"

# ---- A full disk ---------------------------------------------------------------------
disk="$E2E_DIR/disk"
mkdir "$disk"
if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=256k tmpfs "$disk" 2>/dev/null; then
    echo "full disk: skipped (a small tmpfs cannot be mounted here)"
    exit 0
fi
trap 'umount "$disk" 2>/dev/null; e2e_cleanup' EXIT
e2e_start "cd '$disk' && '$BIN/braskel' mv"
e2e_wait_for "Fehler bei Daten-Datei-Öffnen! (OK?)" || e2e_fail "no first-start message"
e2e_keys Space
delete_first_entry
dd if=/dev/zero of="$disk/fill" bs=4k 2>/dev/null
e2e_keys Escape
e2e_wait_for "Fehler bei Daten-Datei-Öffnen! (OK?)" || e2e_fail "no message for the failed end save"
e2e_keys Space
e2e_wait_for "$LIBRARIES" || e2e_fail "no library screen after the failed save"
sleep 0.3
[ ! -f "$E2E_DIR/status" ] || e2e_fail "braskel ended with $(cat "$E2E_DIR/status") after a failed save"
[ "$(ls "$disk")" = fill ] || e2e_fail "entries on the full disk: $(ls "$disk")"
rm "$disk/fill"
e2e_keys Escape
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "status after the second end"
[ "$(sed -n 2p "$disk/BRASKEL.KVB" | cut -c1-24)" = " Universelle (molare) Ga" ] ||
    e2e_fail "the store was not saved once there was room: $(head -c 200 "$disk/BRASKEL.KVB")"
echo "full disk: ok"
