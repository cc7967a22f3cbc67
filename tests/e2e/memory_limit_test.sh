#!/usr/bin/env bash
# The programs under an address-space limit (ulimit -v) measured from their own
# size. rindo, limited to half of what the chain sheet takes: the load stops with
# its message; F9, a typed formula, a save under a new name and a printout each
# either work or are dropped with "Unzurechender Speicher", and the program goes
# on; a hang-up then still rescues the sheet. braskel with a full data file, at
# limits from its size without one to above its size with it: each start shows
# the library screen (after the load's message where the file did not fit) or
# "Unzureichende Speicher" and ends with status 0, never by an uncaught exception.
# Sanitizer builds reserve terabytes of address space: they skip the test.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

vm_kb() { awk '/^VmSize:/ { print $2 }' "/proc/$1/status"; }

# ---- rindo
"$BIN/chain_sheet" CHAIN.TAB || e2e_fail "no chain sheet"
e2e_start "cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
PID=$(e2e_program_pid)
start_kb=$(vm_kb "$PID")
if [ "$start_kb" -gt 10000000 ]; then
    echo "memory limit: skipped, rindo reserves ${start_kb} kB (a sanitizer build)"
    exit 0
fi
e2e_load "chain"
e2e_wait_for "F[15875]" || e2e_fail "the chain sheet was not loaded"
loaded_kb=$(vm_kb "$PID")
e2e_tmux kill-server
e2e_wait_gone "$PID" "the hang-up"
limit=$((start_kb + (loaded_kb - start_kb) / 2))
echo "rindo: ${start_kb} kB, ${loaded_kb} kB with the chain sheet, limit ${limit} kB"

e2e_start "trap '' INT; cd '$WORK' && ulimit -v $limit && PRN='$WORK/DRUCK.PRN' '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up under the limit"
PID=$(e2e_program_pid)
e2e_load "chain"
e2e_wait_for "Laden untergebrochen wegen Speichermangel! (OK?)" || e2e_fail "the load did not run out of memory"
e2e_keys Enter

# Waits until the command is done (DONE, a shell test, holds) or dropped with the
# message (then acknowledged); fails if rindo ended.
done_or_dropped() {
    e2e_eventually "$1 || e2e_capture | grep -qF 'Unzurechender Speicher'" || e2e_fail "$2: neither done nor dropped"
    if e2e_capture | grep -qF "Unzurechender Speicher"; then
        e2e_keys Enter
        e2e_eventually "! e2e_capture | grep -qF 'Unzurechender Speicher'" || e2e_fail "$2: the message stays"
    fi
    [ ! -f "$E2E_DIR/status" ] || e2e_fail "rindo ended with $(cat "$E2E_DIR/status") after $2"
}

e2e_keys F9
e2e_wait_for "Unzurechender Speicher! (OK?)" || e2e_fail "F9 did not run out of memory"
done_or_dropped false "F9"
e2e_keys Delete
e2e_text "B0*2"
e2e_keys Enter
done_or_dropped "e2e_row 3 | grep -qF '000║ 4 '" "the formula"

e2e_keys F1
e2e_wait_for "sichern" || e2e_fail "no file menu"
e2e_keys Home Right Right Enter
e2e_wait_for "GanzeTabelle" || e2e_fail "no save range menu"
e2e_keys Home Enter
e2e_wait_for "unter dem Namen: CHAIN.TAB" || e2e_fail "no name prompt"
e2e_keys Delete Delete Delete Delete Delete Delete Delete Delete Delete
e2e_text "neu"
e2e_keys Enter
done_or_dropped "e2e_row 2 | grep -qF 'NEU.TAB'" "the save under a new name"
if [ -e NEU.TAB ]; then
    [ "$(head -c 13 NEU.TAB | tr '\0' '@')" = "MORVEL_RINDO@" ] || e2e_fail "NEU.TAB is no sheet file"
fi

e2e_print_whole
# Done: something printed, and the printout no longer grows.
print_settled() {
    local size
    size=$(stat -c %s DRUCK.PRN 2>/dev/null) || return 1
    [ "$size" -gt 0 ] || return 1
    sleep 0.5
    [ "$(stat -c %s DRUCK.PRN)" = "$size" ]
}
done_or_dropped print_settled "the printout"
[ -z "$(ls -A | grep -v -xE 'CHAIN.TAB|NEU.TAB|DRUCK.PRN')" ] || e2e_fail "left behind: $(ls -A)"

# A change after the last save, which the hang-up must rescue.
e2e_keys Right Delete
e2e_wait_for "LEER" || e2e_fail "B0 was not deleted"
e2e_tmux kill-server
e2e_wait_gone "$PID" "the hang-up under the limit"
rescue="$WORK/$(e2e_rescue_name "$PID")"
[ "$(head -c 13 "$rescue" 2>/dev/null | tr '\0' '@')" = "MORVEL_RINDO@" ] ||
    e2e_fail "no rescue file after the hang-up: $(ls -A)"
rm -f "$WORK"/*

# ---- braskel
# 15 libraries of 200 entries each, the most the data file holds.
full_data_file() {
    perl -e 'for my $l (1 .. 15) {
                 print "Bibliothek $l\r\n";
                 printf "Eintrag %02d-%03d %s\r\n", $l, $_, "x" x 50 for 1 .. 200;
                 print "Tovi Rast\r\n" }'
}

# The size of braskel started in DIR once TEXT is shown; it then hangs up.
braskel_kb() {
    local pid
    e2e_start "cd '$1' && '$BIN/braskel' mv 3 2 78 24 3 1 36 25 0"
    e2e_wait_for "$2" || e2e_fail "braskel did not come up in $1"
    pid=$(e2e_program_pid)
    vm_kb "$pid"
    e2e_tmux kill-server
    e2e_wait_gone "$pid" "the hang-up"
}

mkdir "$WORK/LEER"
empty_kb=$(braskel_kb "$WORK/LEER" "Fehler bei Daten-Datei-Öffnen!")
full_data_file >BRASKEL.KVB
full_kb=$(braskel_kb "$WORK" "Bibliothek 15")
echo "braskel: ${empty_kb} kB, ${full_kb} kB with 15 full libraries"

seen=""
step=$(((full_kb + 200 - empty_kb - 40) / 5))
for limit in $(seq $((empty_kb + 40)) "$step" $((full_kb + 200))); do
    e2e_start "cd '$WORK' && ulimit -v $limit && '$BIN/braskel' mv 3 2 78 24 3 1 36 25 0"
    e2e_eventually "e2e_capture | grep -qE 'Unzureichende Speicher|Datei-Laden beendet|Bibliothek 15' || [ -f '$E2E_DIR/status' ]" ||
        e2e_fail "braskel under $limit kB shows nothing"
    screen=$(e2e_capture)
    if grep -qF "Unzureichende Speicher (OK?)" <<<"$screen"; then
        seen="$seen short"
        e2e_keys Enter
    else
        if grep -qF "Datei-Laden beendet wegen Speichermangel! (OK?)" <<<"$screen"; then
            seen="$seen partial"
            e2e_keys Enter
        fi
        e2e_wait_for "LIB 01" || e2e_fail "no library screen under $limit kB"
        e2e_keys Escape
    fi
    status=$(e2e_wait_exit) || e2e_fail "braskel did not end under $limit kB"
    [ "$status" = 0 ] || e2e_fail "braskel ended with $status under $limit kB"
done
echo "braskel outcomes:$seen"
# Each entry of the data file takes memory of its own, so among the limits that
# let the program start at all one cuts the load: it shows what fitted.
grep -q partial <<<"$seen" || e2e_fail "no load ran out of memory"
cmp -s BRASKEL.KVB <(full_data_file) || e2e_fail "the data file was changed"
echo "memory limit: ok"
