#!/usr/bin/env bash
# Two programs on one file. Two spreadsheets load X.TAB; the first saves its cell,
# the second's save under the shown name then asks before it drops the first one's
# (N keeps it), and a rewrite by the converter is asked about the same way. Two
# constants programs on one BRASKEL.KVB: the second one's end asks, and N writes its
# store to a rescue file, so the first one's deletion stays in the data file.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir
CHANGED="Datei wurde inzwischen geändert, trotzdem überschreiben?"

# A second program in its own session on the same server: SESSION NAME, COMMAND.
start_second() {
    e2e_tmux new-session -d -s "$1" -x 80 -y 25 \
        "env TERM=$E2E_TERM LANG=C.UTF-8 LC_ALL=C.UTF-8 sh -c \"$2; echo \\\$? > $E2E_DIR/$1.status\""
}
# Runs the rest of the arguments with the keys and captures going to session NAME.
in_session() {
    local saved=$E2E_SESSION
    E2E_SESSION=$1
    shift
    "$@"
    E2E_SESSION=$saved
}
# Types TEXT into the cell right of the cursor cell by STEPS.
type_cell() {
    local i
    for ((i = 0; i < $1; i++)); do e2e_keys Right; done
    e2e_text "$2"
    e2e_keys Enter
    e2e_eventually "e2e_row 3 | grep -qF '$2'" || e2e_fail "cell $2 not stored"
}
# The lines of a data file on one line, without their trailing blanks.
entries() { tr -d '\r' <"$1" | sed 's/ *$//' | tr '\n' ' '; }
sheet_holds() { tr '\0' ' ' <"$WORK/X.TAB" | grep -qF "$1"; }

# ---- Two spreadsheets ----------------------------------------------------------
e2e_sheet_file "$WORK/X.TAB" 1
e2e_start "trap '' INT; cd '$WORK' && '$BIN/rindo' /c"
e2e_wait_for "KEINNAME.TAB" || e2e_fail "first rindo did not come up"
e2e_load "x"
e2e_wait_for "X.TAB" || e2e_fail "first rindo did not load X.TAB"
start_second second "trap '' INT; cd '$WORK' && '$BIN/rindo' /c"
in_session second e2e_wait_for "KEINNAME.TAB" || e2e_fail "second rindo did not come up"
in_session second e2e_load "x"
in_session second e2e_wait_for "X.TAB" || e2e_fail "second rindo did not load X.TAB"

# The first one types into B0 and saves: nobody changed the file, nothing is asked.
type_cell 1 "erster"
e2e_save_whole
e2e_eventually 'sheet_holds erster' || e2e_fail "the first save did not write B0"
# The second one types into C0 and saves under the shown name: it is asked, N keeps the file.
in_session second type_cell 2 "zweiter"
in_session second e2e_save_whole
in_session second e2e_wait_for "$CHANGED" || e2e_fail "no question before writing over the first one's save"
in_session second e2e_text "N"
in_session second e2e_eventually '! e2e_capture | grep -qF "$CHANGED"' || e2e_fail "the question stayed"
sheet_holds erster && ! sheet_holds zweiter || e2e_fail "the first one's cell was dropped"
# Leaving with a save asks the same; J writes over it, as the user said.
in_session second e2e_keys F8
in_session second e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question on leaving"
in_session second e2e_text "J"
in_session second e2e_wait_for "$CHANGED" || e2e_fail "no question on leaving"
in_session second e2e_text "J"
e2e_eventually "[ -f '$E2E_DIR/second.status' ]" || e2e_fail "second rindo did not end"
[ "$(cat "$E2E_DIR/second.status")" = 0 ] || e2e_fail "second rindo ended with $(cat "$E2E_DIR/second.status")"
sheet_holds zweiter || e2e_fail "J did not write the second one's sheet"

# The converter rewrites the file under the first one: its next save asks too.
printf 'Konverter\r\n' >"$E2E_DIR/in.csv"
"$BIN/tabconv" import "$E2E_DIR/in.csv" "$WORK/X.TAB" --force || e2e_fail "tabconv import"
type_cell 2 "nochmal"
e2e_save_whole
e2e_wait_for "$CHANGED" || e2e_fail "no question after the converter's rewrite"
e2e_text "N"
e2e_eventually '! e2e_capture | grep -qF "$CHANGED"' || e2e_fail "the question stayed"
sheet_holds Konverter || e2e_fail "the converter's file was replaced"
e2e_leave_unsaved "after the converter's rewrite"
echo "two spreadsheets on one file: ok"

# ---- Two constants programs ------------------------------------------------------
printf 'Liste\r\neins\r\nzwei\r\ndrei\r\nTovi Rast\r\n' >"$WORK/BRASKEL.KVB"
e2e_start "cd '$WORK' && '$BIN/braskel' mv"
e2e_wait_for "*** KONSTANTEN-BIBLEOTHEKEN ***" || e2e_fail "first braskel did not come up"
start_second konst "cd '$WORK' && '$BIN/braskel' mv"
in_session konst e2e_wait_for "*** KONSTANTEN-BIBLEOTHEKEN ***" || e2e_fail "second braskel did not come up"
# The first deletes the first entry and ends; the second deletes the last.
e2e_keys Enter
e2e_wait_for "LIB[01]" || e2e_fail "no list in the first braskel"
e2e_keys DC Escape
e2e_wait_for "*** KONSTANTEN-BIBLEOTHEKEN ***" || e2e_fail "first list not left"
e2e_keys Escape
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "first braskel status"
[ "$(tr -d '\r' <"$WORK/BRASKEL.KVB" | sed -n 2p)" = zwei ] || e2e_fail "first deletion not saved"
in_session konst e2e_keys Enter
in_session konst e2e_wait_for "LIB[01]" || e2e_fail "no list in the second braskel"
in_session konst e2e_keys Down Down DC Escape
in_session konst e2e_wait_for "*** KONSTANTEN-BIBLEOTHEKEN ***" || e2e_fail "second list not left"
in_session konst e2e_keys Escape
in_session konst e2e_wait_for "$CHANGED [ESC:ABBRECH] (J/N)" || e2e_fail "no question at the second end"
in_session konst e2e_text "n"
in_session konst e2e_wait_for "Bibliotheken gespeichert in RETT" || e2e_fail "no rescue of the second store"
in_session konst e2e_keys Space
e2e_eventually "[ -f '$E2E_DIR/konst.status' ]" || e2e_fail "second braskel did not end"
[ "$(cat "$E2E_DIR/konst.status")" = 0 ] || e2e_fail "second braskel ended with $(cat "$E2E_DIR/konst.status")"
[ "$(entries "$WORK/BRASKEL.KVB")" = "Liste zwei drei Tovi Rast " ] ||
    e2e_fail "the first one's deletion was undone: $(cat "$WORK/BRASKEL.KVB")"
rescued=$(ls "$WORK" | grep -E '^RETT[0-9]{4}\.KVB$')
[ "$(entries "$WORK/$rescued")" = "Liste eins zwei Tovi Rast " ] ||
    e2e_fail "the second one's store was not kept: '$rescued'"
echo "two constants programs on one file: ok"
