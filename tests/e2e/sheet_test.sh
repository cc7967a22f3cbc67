#!/usr/bin/env bash
# The spreadsheet in a real terminal: the start-up screen, a value and a formula
# typed and drawn in their colours, leaving with a save under a new name (the file
# compared byte by byte), and leaving without saving.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

# The colours in force at column COL (1-based) of row ROW of a colour capture, as
# "fg bg" SGR numbers: tmux may send both, either or a reset before a character.
attr_at() {
    e2e_capture -e | sed -n "${1}p" | perl -CS -Mutf8 -ne '
        my ($col, $fg, $bg, $at) = ('"$2"', "39", "49", "");
        while (length) {
            if (s/^\e\[([0-9;]*)m//) {
                my @p = split /;/, ($1 eq "" ? "0" : $1);
                while (@p) {
                    my $c = shift @p;
                    if ($c == 0) { ($fg, $bg) = ("39", "49") }
                    elsif ($c == 38 || $c == 48) { my $k = shift @p; my $n = $k == 5 ? shift @p : join(";", splice(@p, 0, 3)); ($c == 38 ? $fg : $bg) = "$c;$k;$n" }
                    elsif (($c >= 30 && $c <= 37) || ($c >= 90 && $c <= 97) || $c == 39) { $fg = $c }
                    elsif (($c >= 40 && $c <= 47) || ($c >= 100 && $c <= 107) || $c == 49) { $bg = $c }
                }
            } elsif (s/^\e[^m]*m//) {
            } else {
                s/^.//s;
                if (--$col == 0) { $at = "$fg $bg"; last }
            }
        }
        print "$at\n";'
}

zeros() { head -c "$1" /dev/zero; }

e2e_enter_work_dir

# Start-up: frame, column names, row numbers, tags, the empty cursor cell, menu bar.
e2e_start "cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
e2e_eventually 'e2e_row 25 | grep -qF "F8[ENDE]"' || e2e_fail "no menu bar"
e2e_expect_row 1 "     A           B           C           D           E           F"
e2e_expect_row 2 "   ╔═KEINNAME.TAB══════X[000]═Y[000]═F[00000]══════[AUTOFORM]═[DEGREE]═[AUTO]═╗"
e2e_expect_row 3 "000║                                                                          ║"
e2e_expect_row 12 "009║                                                                          ║"
e2e_expect_row 21 "018║                                                                          ↓"
e2e_expect_row 22 "   ╚═══════════════════════════════════A0═════════════════════════════════►►►═╝"
e2e_expect_row 23 "                                      LEER"
e2e_expect_row 24 ""
e2e_expect_row 25 " F1[FILE]══F2[FORM]══F3[SUCH]══F4[ZEIL]══F5[SPAL]══F6[EDIT]══F7[ZUSA]══F8[ENDE]"
# The cursor cell A0 is red (PC 4, terminal 41) under white; the grid is blue.
# Both are blank there, and a blank shows only its background: the terminal may
# have erased it in any foreground.
[ "$(attr_at 3 6 | cut -d' ' -f2)" = "41" ] || e2e_fail "cursor cell colours $(attr_at 3 6)"
[ "$(attr_at 3 18 | cut -d' ' -f2)" = "44" ] || e2e_fail "grid colours $(attr_at 3 18)"

# 3 in A0, A0*2 in B0: B0 shows 6 in the formula colour (PC 14, bright yellow) on
# the cursor background, its formula stands on the indicator line in that colour.
e2e_text "3"
e2e_keys Enter Right
e2e_text "A0*2"
e2e_keys Enter
e2e_wait_for "F[00001]" || e2e_fail "the formula was not stored"
e2e_eventually 'e2e_row 23 | grep -qF "A0*2"' || e2e_fail "no formula on the indicator line"
e2e_expect_row 2 "   ╔═KEINNAME.TAB══════X[002]═Y[001]═F[00001]══════[AUTOFORM]═[DEGREE]═[AUTO]═╗"
e2e_expect_row 3 "000║ 3           6                                                            ║"
e2e_expect_row 22 "   ╚═══════════════════════════════════B0═════════════════════════════════►►►═╝"
e2e_expect_row 23 "                                      A0*2"
[ "$(attr_at 3 18)" = "93 41" ] || e2e_fail "B0 colours $(attr_at 3 18)"
[ "$(attr_at 23 39)" = "93 44" ] || e2e_fail "formula colours $(attr_at 23 39)"
[ "$(attr_at 3 6)" = "96 44" ] || e2e_fail "A0 (a value) colours $(attr_at 3 6)"

# F8, J and a new name: the sheet is saved as ERGEBNIS.TAB and the program ends.
e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern? [ESC:ABBROCH] (J/N)" || e2e_fail "no save question"
e2e_text "J"
e2e_wait_for "Pathname:" || e2e_fail "no path name prompt"
e2e_text "ergebnis"
e2e_keys Enter
status=$(e2e_wait_exit) || e2e_fail "rindo did not end after saving"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status"
e2e_eventually '! e2e_screen | grep -qF "KEINNAME"' || e2e_fail "the screen was not cleared"

# Header with the start-up settings, a block of 2 x 1, the value 3, the formula
# cell (display 6, formula A0*2) and a formula count of 1.
EXPECTED="$E2E_DIR/expected.tab"
{
    printf 'MORVEL_RINDO\0\012\001\000\010\000\010\000\010\000'
    printf '%%.8lf'; zeros 5
    printf '%%.8E'; zeros 6
    printf '\000\000\002\000\001\000'
    printf '\0013'; zeros 10
    printf '\0026'; zeros 10
    printf 'A0*2'; zeros 73
    printf '\001\000'
} >"$EXPECTED"
[ "$(ls -A "$WORK")" = "ERGEBNIS.TAB" ] || e2e_fail "files after saving: $(ls -A "$WORK")"
cmp "$WORK/ERGEBNIS.TAB" "$EXPECTED" >&2 || {
    od -c "$WORK/ERGEBNIS.TAB" >&2
    e2e_fail "ERGEBNIS.TAB differs"
}

# Started again elsewhere, changed, F8 and N: it ends and leaves no file.
rm -rf "$WORK" && mkdir -p "$WORK"
e2e_start "cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up again"
e2e_text "Hallo"
e2e_keys Enter
e2e_wait_for "X[001]" || e2e_fail "the text was not stored"
e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question the second time"
e2e_text "N"
status=$(e2e_wait_exit) || e2e_fail "rindo did not end after N"
[ "$status" = 0 ] || e2e_fail "rindo ended with $status after N"
[ -z "$(ls -A "$WORK")" ] || e2e_fail "files left after N: $(ls -A "$WORK")"
# tmux does not always print its notice about the ended command; ask it instead.
e2e_eventually '[ "$(e2e_tmux display -p -t "$E2E_SESSION" "#{pane_dead}")" = 1 ]' || e2e_fail "the pane did not end"
# Under each terminal type: Ctrl+J (a line feed, code 10) in the input line changes
# nothing and leaves it open, Ctrl+A is typed, Enter stores the entry; on the sheet
# Ctrl+J opens the input line with the character 10 in front, like any other key.
for term in xterm-256color tmux-256color screen linux vt100; do
    E2E_TERM=$term
    e2e_start "cd '$WORK' && '$BIN/rindo' /c"
    e2e_wait_for "KEINNAME.TAB" || e2e_fail "$term: the sheet did not come up"
    e2e_text "a"
    e2e_keys C-a
    e2e_text "b"
    e2e_keys C-j
    e2e_text "c"
    e2e_expect_row 23 "     a☺bc"
    e2e_keys Enter
    e2e_wait_for "X[001]" || e2e_fail "$term: Enter did not store the entry"
    e2e_row 3 | grep -qF "000║ a☺bc " || e2e_fail "$term: A0 shows $(e2e_row 3)"
    e2e_expect_row 23 "$(printf '%38s' '')TEXT"
    e2e_keys C-j
    e2e_expect_row 23 "     ◙a☺bc"
    e2e_keys Escape
    e2e_expect_row 23 "$(printf '%38s' '')TEXT"
    e2e_leave_unsaved "under $term"
done
E2E_TERM=xterm-256color
[ -z "$(ls -A "$WORK")" ] || e2e_fail "files left: $(ls -A "$WORK")"
echo "sheet: ok"
