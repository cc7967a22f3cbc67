#!/usr/bin/env bash
# The installed suite: `cmake --install` under a temporary prefix puts the programs
# into bin/, the help files into share/<suite name>/ and the manual pages into
# share/man/man1/; started from another folder without PELKAN, each program finds
# its help, and the installed host starts the spreadsheet and gets it back.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

prefix="$E2E_DIR/prefix"
cmake --install "$BIN/.." --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 || {
    cat "$E2E_DIR/install.log" >&2
    e2e_fail "cmake --install failed"
}
for program in rindo braskel MORVEL.EXE; do
    [ -x "$prefix/bin/$program" ] || e2e_fail "$program not installed in bin/"
    [ -f "$prefix/share/man/man1/$program.1" ] || e2e_fail "no manual page for $program"
done
ls "$prefix/bin" | grep -qi '\.INF$' && e2e_fail "help files installed into bin/"
data=$(ls "$prefix/share" | grep -vx man)
[ "$(echo "$data" | wc -l)" = 1 ] || e2e_fail "share/ holds: $(ls "$prefix/share")"
for file in RINDOINF.INF BRASKINF.INF; do
    [ -s "$prefix/share/$data/$file" ] || e2e_fail "$file not in share/$data/"
done
"$prefix/bin/rindo" --help | grep -qF "../share/$data/" || e2e_fail "rindo --help names another data folder"
[ "$(MANPATH="$prefix/share/man" man -w rindo)" = "$prefix/share/man/man1/rindo.1" ] ||
    e2e_fail "man does not find the installed page"

elsewhere="$E2E_DIR/elsewhere"
mkdir -p "$elsewhere"
plain="cd '$elsewhere' && env -u PELKAN PATH=/usr/bin:/bin"

# The spreadsheet, started directly: Alt+F1 shows the installed help.
e2e_start "$plain '$prefix/bin/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
e2e_keys M-F1
e2e_wait_for "Inhalt:" || e2e_fail "the spreadsheet did not find its help"
e2e_keys Escape
e2e_eventually '! e2e_screen | grep -qF "Inhalt:"' || e2e_fail "the help did not close"
e2e_keys F8
e2e_wait_exit >/dev/null || e2e_fail "rindo did not end"

# The constants program, started directly: F1 shows the installed help.
e2e_start "$plain '$prefix/bin/braskel' mv"
e2e_wait_for "Fehler bei Daten-Datei-Öffnen! (OK?)" || e2e_fail "no data file message"
e2e_keys Space
e2e_wait_for "*** KONSTANTEN-BIBLEOTHEKEN ***" || e2e_fail "no library screen"
e2e_keys F1
e2e_wait_for "INFORMATIONEN" || e2e_fail "the constants program did not find its help"
e2e_keys Escape
e2e_wait_for "RETURN:Ausführen" || e2e_fail "no library screen after the help"
e2e_keys Escape
status=$(e2e_wait_exit) || e2e_fail "braskel did not end"
[ "$status" = 0 ] || e2e_fail "braskel ended with $status"

# The installed host: the spreadsheet from menu item 1, and back to the menu.
e2e_start "$plain '$prefix/bin/MORVEL.EXE'"
e2e_wait_for "3  Ende" || e2e_fail "no host menu"
e2e_capture | grep -qF "noch nicht vorhanden" && e2e_fail "the host misses braskel"
e2e_keys 1
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the host did not start the spreadsheet"
e2e_keys F8
e2e_wait_for "3  Ende" || e2e_fail "the spreadsheet did not return to the host"
e2e_keys 3
e2e_wait_exit >/dev/null || e2e_fail "the host did not end"
[ -z "$(ls -A "$elsewhere")" ] || e2e_fail "files left in the folder: $(ls -A "$elsewhere")"
echo "install: ok"
