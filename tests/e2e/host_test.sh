#!/bin/bash
# The stand-in host in a real terminal: its menu, keys decoded from tmux, the end
# item, and the terminal given back afterwards.
bin=$1
source "$(dirname "$0")/lib.sh"

stty_file="$E2E_DIR/stty"
e2e_start "sh -c '$bin/MORVEL.EXE; echo status=\$?; stty -a > $stty_file; echo after-host; read x'"
e2e_wait_for "1  Tabellenkalkulation (RINDO)" || e2e_fail "no menu"
e2e_wait_for "3  Ende" || e2e_fail "no end item"
[ "$(e2e_row 2)" = "  MORVEL  (Ersatz-Host der Bürosuite)" ] || e2e_fail "title row: '$(e2e_row 2)'"
[ -x "$bin/braskel" ] || e2e_wait_for "noch nicht vorhanden" || e2e_fail "missing program not marked"

# Keys that are no menu item leave the menu as it is.
e2e_keys F1 Up x
sleep 0.2
e2e_capture | grep -qF "Bitte wählen: 1, 2 oder 3" || e2e_fail "menu gone after other keys"

e2e_keys 3
e2e_wait_for "after-host" || e2e_fail "host did not end"
e2e_capture | grep -qF "status=0" || e2e_fail "host status not 0"
grep -q ' icanon' "$stty_file" || e2e_fail "terminal left without icanon"
grep -q ' echo ' "$stty_file" || e2e_fail "terminal left without echo"
grep -q ' ixon' "$stty_file" || e2e_fail "flow control not given back"
[ "$(e2e_cursor_visible)" = 1 ] || e2e_fail "cursor left hidden"
e2e_keys Enter
echo "host end-to-end: ok"

# The constants library's hand-over: a stand-in that checks its command line and
# leaves two lines (ended by "$") in the screen dump, exit code 2.
e2e_wait_exit >/dev/null || e2e_fail "shell did not end"
suite="$E2E_DIR/suite"
mkdir -p "$suite"
cp "$bin/MORVEL.EXE" "$suite/"
cat >"$suite/braskel" <<'FAKE'
#!/bin/bash
[ "$*" = "mv 3 2 78 24 3 1 36 25 0" ] || exit 99
row() {
    local text=$1 out="" i
    while [ ${#text} -lt 80 ]; do text+=" "; done
    for ((i = 0; i < 80; i++)); do out+="${text:i:1}"$'\x07'; done
    printf '%s' "$out"
}
{
    row '  N(A) = 6.0221E23 1/mol$rest'
    row '  c = 299792458 m/s$'
    for ((r = 2; r < 25; r++)); do row ''; done
} >"$MORVEL_SCREEN"
exit 2
FAKE
chmod +x "$suite/braskel"
e2e_start "$suite/MORVEL.EXE"
e2e_wait_for "3  Ende" || e2e_fail "no menu"
e2e_capture | grep -qF "noch nicht vorhanden" && e2e_fail "present program marked missing"
e2e_keys 2
e2e_wait_for "Übernommene Zeilen: 2" || e2e_fail "hand-over not read"
[ "$(e2e_row 13)" = "    N(A) = 6.0221E23 1/mol" ] || e2e_fail "first line: '$(e2e_row 13)'"
[ "$(e2e_row 14)" = "    c = 299792458 m/s" ] || e2e_fail "second line: '$(e2e_row 14)'"
e2e_keys Escape
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "host status after Esc: $status"
echo "host hand-over: ok"

# Programs are taken from PELKAN (here the host's own folder) and PATH only: a rindo
# in the current folder is not run.
cwd="$E2E_DIR/cwd"
mkdir -p "$cwd"
printf '#!/bin/sh\ntouch %s/foreign-ran\n' "$cwd" >"$cwd/rindo"
chmod +x "$cwd/rindo"
e2e_start "cd $cwd && env -u PELKAN PATH=/usr/bin:/bin $suite/MORVEL.EXE"
e2e_wait_for "3  Ende" || e2e_fail "no menu"
e2e_keys 1
e2e_wait_for "RINDO ist nicht vorhanden." || e2e_fail "a rindo was found"
[ -e "$cwd/foreign-ran" ] && e2e_fail "the rindo of the current folder ran"
e2e_keys 3
e2e_wait_exit >/dev/null || e2e_fail "host did not end"
echo "host program search: ok"

# An abnormal end (SIGTERM) gives the terminal back too, and ends with status 2.
e2e_start "$bin/MORVEL.EXE; echo \$? > $E2E_DIR/host_status; stty -a > $stty_file"
e2e_wait_for "3  Ende" || e2e_fail "no menu"
shell_pid=$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_pid}')
host_pid=$(pgrep -P "$shell_pid" -x MORVEL.EXE)
[ -n "$host_pid" ] || e2e_fail "host process not found"
kill -TERM "$host_pid"
e2e_wait_exit >/dev/null || e2e_fail "shell did not end after SIGTERM"
[ "$(cat "$E2E_DIR/host_status")" = 2 ] || e2e_fail "status after SIGTERM: $(cat "$E2E_DIR/host_status")"
grep -q ' icanon' "$stty_file" && grep -q ' echo ' "$stty_file" || e2e_fail "terminal not restored after SIGTERM"
echo "host abnormal end: ok"
