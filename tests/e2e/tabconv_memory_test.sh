#!/usr/bin/env bash
# The converter under a memory limit measured from its own size: 10 MB of commas
# and 16 MB of empty lines import within a few MB above it (what lies beyond the
# grid is counted, never stored), and under tighter limits every import ends with
# a message and status 1, never with an abort.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

e2e_enter_work_dir

if grep -q __asan_init "$BIN/tabconv"; then
  echo "tabconv memory: skipped (AddressSanitizer reserves more address space than any limit allows)"
  exit 0
fi

# The smallest limit (KB, in steps of 2 MB) under which the program starts at all.
own=0
for ((kb = 8192; kb <= 1048576; kb += 2048)); do
  if (ulimit -v "$kb"; "$BIN/tabconv" --version >/dev/null 2>&1); then own=$kb; break; fi
done
[ "$own" -gt 0 ] || e2e_fail "tabconv --version does not start under 1 GB"

head -c 10000000 /dev/zero | tr '\0' ',' >commas.csv
head -c 16000000 /dev/zero | tr '\0' '\n' >lines.csv
for csv in commas lines; do
  (ulimit -v $((own + 48 * 1024)); "$BIN/tabconv" import $csv.csv "$csv.TAB" 2>err.txt)
  status=$?
  [ "$status" -eq 0 ] || e2e_fail "$csv.csv under $((own / 1024)) MB + 48 MB: status $status: $(cat err.txt)"
done

# Tighter limits: done, or refused with a message; never killed by a signal.
printf 'a,b\r\n' >small.csv
for extra in 1 4 8 16 24 32; do
  for csv in commas lines small; do
    rm -f OUT.TAB
    (ulimit -v $((own + extra * 1024)); "$BIN/tabconv" import $csv.csv OUT.TAB 2>err.txt)
    status=$?
    case $status in
      0) ;;
      1) grep -q '^tabconv: ' err.txt || e2e_fail "$csv.csv, +$extra MB: status 1 without a message" ;;
      *) e2e_fail "$csv.csv, +$extra MB: status $status: $(cat err.txt)" ;;
    esac
  done
done
echo "tabconv memory: ok"
