#!/usr/bin/env bash
# The spreadsheet's switch check and its two ways back to the host.
set -u
BIN=$1
. "$(dirname "$0")/lib.sh"

# Refused start: bell and message on standard output, status 1, nothing else.
expected=$(printf '\aDiese Datei braucht MORVEL!\n' | od -An -tx1)
for args in "" "/C" "/T" "/x" "c"; do
    "$BIN/rindo" $args </dev/null >"$E2E_DIR/refused.out"
    status=$?
    out=$(od -An -tx1 <"$E2E_DIR/refused.out")
    [ "$status" = 1 ] || e2e_fail "rindo '$args' ended with $status, not 1"
    [ "$out" = "$expected" ] || e2e_fail "rindo '$args' wrote: $out"
done

work="$E2E_DIR/work"
mkdir -p "$work"
cd "$work" || exit 1

# "/c": the sheet appears; leaving an unchanged sheet clears the screen and ends.
e2e_start "sleep 0.3; $BIN/rindo /c"
e2e_tmux pipe-pane -o -t "$E2E_SESSION" "cat >> $E2E_DIR/out.bin"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "no sheet screen"
e2e_row 25 | grep -qF "F1[FILE]" || e2e_fail "no menu bar"
e2e_keys F8
status=$(e2e_wait_exit) || e2e_fail "rindo /c did not end"
grep -qF $'\x1b[2J' "$E2E_DIR/out.bin" || e2e_fail "no ESC [2J on leaving"
e2e_eventually '[ -z "$(e2e_screen | tr -d " \n")" ]' || e2e_fail "screen not cleared"

# A host program lying in the current folder (in any case) is never run, unless a
# search list names the folder.
cat >"$work/morvel.exe" <<SCRIPT
#!/bin/sh
touch "$work/foreign-ran"
SCRIPT
chmod +x "$work/morvel.exe"

# "/t" with a host on PATH: replaced by it with exactly "MORVEL.EXE" "/o".
mkdir -p "$work/host"
cp "$BIN/record_args" "$work/host/MORVEL.EXE"
e2e_start "cd $work && env -u PELKAN PATH=$work/host:/usr/bin:/bin RECORD_ARGS_FILE=$work/args.txt $BIN/rindo /t"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "no sheet screen for /t"
e2e_keys F8
e2e_wait_exit >/dev/null || e2e_fail "rindo /t did not end"
[ "$(cat "$work/args.txt" 2>/dev/null)" = $'MORVEL.EXE\n/o' ] || e2e_fail "host got: $(cat "$work/args.txt" 2>/dev/null)"
[ -e "$work/foreign-ran" ] && e2e_fail "the morvel.exe of the current folder ran"

# "." named on PATH explicitly: then the current folder's host counts.
e2e_start "cd $work && env -u PELKAN PATH=.:/usr/bin:/bin $BIN/rindo /t"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "no sheet screen for /t with . on PATH"
e2e_keys F8
e2e_wait_exit >/dev/null || e2e_fail "rindo /t with . on PATH did not end"
e2e_eventually '[ -e "$work/foreign-ran" ]' || e2e_fail "the host named by . on PATH did not run"
rm -f "$work/foreign-ran"

# "/t" with no host to be found (the one in the current folder does not count): the
# message stands in the message area at the end.
e2e_start "sleep 0.3; cd $work && env -u PELKAN PATH=/usr/bin:/bin MORVEL_SCREEN=$work/screen.bin $BIN/rindo /t"
e2e_tmux pipe-pane -o -t "$E2E_SESSION" "cat >> $E2E_DIR/out-t.bin"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "no sheet screen for /t without host"
e2e_keys F8
e2e_wait_exit >/dev/null || e2e_fail "rindo /t without host did not end"
e2e_dump_row "$work/screen.bin" 24 | grep -qF "Fehler beim Zurückkehren zu MORVEL!" ||
    e2e_fail "no return-failure message on row 24"
[ -e "$work/foreign-ran" ] && e2e_fail "the morvel.exe of the current folder ran instead"
e2e_eventually 'e2e_screen | grep -qF "Fehler beim Zurückkehren zu MORVEL!"' || e2e_fail "return-failure message not shown"
# The last cursor switch the program sent shows the cursor.
last_cursor() { grep -aoE $'\x1b\\[\\?25[hl]' "$1" | tail -n 1; }
[ "$(last_cursor "$E2E_DIR/out.bin")" = $'\x1b[?25h' ] || e2e_fail "cursor left hidden after /c"
[ "$(last_cursor "$E2E_DIR/out-t.bin")" = $'\x1b[?25h' ] || e2e_fail "cursor left hidden after /t"
echo "rindo entry: ok"
