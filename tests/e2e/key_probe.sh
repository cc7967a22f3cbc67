#!/bin/bash
# Records the bytes a program in tmux receives for the keys the programs use,
# under both TERM values. Not a test: run it by hand to see what a terminal sends
# (the observed sequences are the rows of tests/platform/key_decoder_test.cpp).
#   bash tests/e2e/key_probe.sh
source "$(dirname "$0")/lib.sh"

keys=(Home End C-Home C-End C-PageUp C-PageDown F1 F2 F3 F4 F5 F6 F7 F8 F9 F10
      M-F1 DC IC PageUp PageDown Up Down Left Right C-Left C-Right BSpace Enter Tab
      Escape)

for term in xterm-256color tmux-256color; do
    E2E_TERM=$term
    out="$E2E_DIR/bytes"
    e2e_start "sh -c 'stty raw -echo; echo ready; exec cat >> $out'"
    e2e_wait_for ready
    echo "== TERM=$term"
    for key in "${keys[@]}"; do
        : >"$out"
        e2e_keys "$key"
        sleep 0.2
        printf '%-12s %s\n' "$key" "$(od -An -c "$out" | tr -s ' ' | sed 's/^ //')"
    done
done
