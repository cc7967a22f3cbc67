#!/usr/bin/env bash
# Every manual page in the folder renders without a warning, names its program in
# the NAME section and describes --help and --version.
set -u
dir=${1:?folder of the manual pages}
fail() { echo "FAIL: $*" >&2; exit 1; }
pages=("$dir"/*.1)
[ -e "${pages[0]}" ] || fail "no manual pages in $dir"
for page in "${pages[@]}"; do
    name=$(basename "$page" .1)
    # groff exits with 0 on warnings: any output on standard error counts.
    warnings=$(groff -k -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
    warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page (man): $warnings"
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    grep -qE "^ +$name - " <<<"$text" || fail "$page: NAME does not begin with $name"
    for word in --help --version; do
        grep -qF -- "$word" <<<"$text" || fail "$page does not describe $word"
    done
done
echo "manual pages: ${#pages[@]} ok"
