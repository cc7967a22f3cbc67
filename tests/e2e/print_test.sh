#!/usr/bin/env bash
# Prints a small sheet from the file menu in a real terminal, once with PRN naming
# a file and once with PRN piping to a command, and compares the bytes.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

# The programs run in a folder of their own (sheets and printouts land there).
e2e_enter_work_dir

# The sheet: A0 Hallo, B0 ÄÖÜ (code page 437 8E 99 9A), A1 Welt; printed whole with
# the start-up options (6 columns of 13 per strip, the row number in 5).
EXPECTED="$E2E_DIR/expected.prn"
{
    printf '0    A            B            \n\r'
    printf '\n\r'
    printf '0    Hallo        \x8e\x99\x9a          \n\r'
    printf '1    Welt                      \n\r'
    printf '\n\r\n\r'
} >"$EXPECTED"

# Starts the spreadsheet with PRN set, types the sheet and prints it whole.
print_sheet() {
    local prn=$1
    e2e_start "PRN='$prn' '$BIN/rindo' /c"
    e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
    e2e_text "Hallo"
    e2e_keys Enter Right
    e2e_text "ÄÖÜ"
    e2e_keys Enter Left Down
    e2e_text "Welt"
    e2e_keys Enter
    e2e_wait_for "Y[002]" || e2e_fail "the cells were not stored"
    e2e_keys F1
    e2e_wait_for "drucken" || e2e_fail "no file menu"
    e2e_keys Right Right Right Enter
    e2e_wait_for "GanzeTabelle" || e2e_fail "no print range menu"
    e2e_keys Enter
}

# Waits until FILE holds exactly the expected bytes.
wait_for_bytes() {
    local file=$1 waited=0
    while ! cmp -s "$file" "$EXPECTED"; do
        sleep 0.05
        waited=$((waited + 1))
        if [ "$waited" -ge 200 ]; then
            echo "printed bytes differ:" >&2
            od -c "$file" >&2 || true
            e2e_fail "printout in $file"
        fi
    done
}

# Waits until TEXT is no longer on the screen.
wait_gone() {
    local text=$1 waited=0
    while e2e_capture | grep -qF -- "$text"; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -lt 200 ] || e2e_fail "still on the screen: $text"
    done
}

# 1. PRN is a file.
print_sheet "$WORK/out.prn"
wait_for_bytes "$WORK/out.prn"
wait_gone "GanzeTabelle"
# The file menu's rows are clear again (row 23 then shows the kind indicator).
e2e_row 23 | grep -qF "Tabneu" && e2e_fail "menu row not cleared"
[ -z "$(e2e_row 24 | tr -d ' ')" ] || e2e_fail "prompt row not blank"

# 2. PRN pipes each printout to one run of a command.
print_sheet "|cat > $WORK/pipe.prn"
wait_for_bytes "$WORK/pipe.prn"

# 3. A printer that cannot be reached: the message stands until a key gives up.
print_sheet "$WORK/missing/out.prn"
e2e_wait_for "Drucker nicht in Ordnung!" || e2e_fail "no not-ready message"
e2e_keys x
wait_gone "Drucker nicht in Ordnung!"
wait_gone "GanzeTabelle"
[ ! -e "$WORK/missing" ] || e2e_fail "something was written for the missing printer"

echo "print e2e: 3 passed, 0 failed"
