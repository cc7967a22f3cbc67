#!/usr/bin/env bash
# Checks that the converter is built on the core alone: its program needs no
# terminal library (ncurses, its terminfo part) at run time and holds no code of
# the toolkit or the screens (their modules' functions). The xlsx library is
# opened by an export, not at every start.
# Usage: converter_links_test.sh TABCONV_PROGRAM
set -uo pipefail
program=${1:?converter program}
failures=0
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if grep -Eq 'ncurses|tinfo' <<<"$needed"; then
    echo "FAIL: $program needs a terminal library: $(tr '\n' ' ' <<<"$needed")"
    failures=$((failures + 1))
fi
if grep -q 'xlsxwriter' <<<"$needed"; then
    echo "FAIL: $program loads libxlsxwriter at its start"
    failures=$((failures + 1))
fi
# Functions of the toolkit and the sheet window that a link through them brings.
symbols=$(nm -C "$program")
for symbol in MessageLine LineEditor PollBreak Recalculate FileCommand; do
    if grep -Eq "[[:space:]][TtU][[:space:]]+${symbol}(\(|$)" <<<"$symbols"; then
        echo "FAIL: $program holds $symbol"
        failures=$((failures + 1))
    fi
done
((failures == 0)) && echo "the converter links only the core"
exit $((failures > 0))
