#!/usr/bin/env bash
# --help, -h and --version on the three programs: the usage text on standard output
# with status 0, the build's version; every other argument keeps its refusal.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BIN/../CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the build"

for program in rindo braskel MORVEL.EXE; do
    "$BIN/$program" --help </dev/null >"$out/help" 2>"$out/err"
    status=$?
    [ "$status" = 0 ] || fail "$program --help ended with $status"
    [ -s "$out/err" ] && fail "$program --help wrote to standard error: $(cat "$out/err")"
    head -n 1 "$out/help" | grep -q "^$program - " || fail "$program --help begins: $(head -n 1 "$out/help")"
    for word in "Aufruf: $program" "--version" "PELKAN" "PATH"; do
        grep -qF -- "$word" "$out/help" || fail "$program --help does not mention $word"
    done
    iconv -f UTF-8 -t UTF-8 "$out/help" >/dev/null || fail "$program --help is not UTF-8"
    perl -CSD -ne 'exit 1 if length > 80' "$out/help" || fail "$program --help has a line wider than 79 columns"
    "$BIN/$program" -h </dev/null >"$out/h"
    [ $? = 0 ] && cmp -s "$out/help" "$out/h" || fail "$program -h differs from --help"
    [ "$("$BIN/$program" --version </dev/null)" = "$program $version" ] ||
        fail "$program --version: $("$BIN/$program" --version </dev/null)"
done
"$BIN/rindo" --help | grep -qE '^  /c ' || fail "rindo --help does not explain /c"
"$BIN/rindo" --help | grep -qE '^  /t ' || fail "rindo --help does not explain /t"
"$BIN/braskel" --help | grep -qF 'x1 y1 x2 y2' || fail "braskel --help does not explain its window"

# The refusals stay for every other argument, also ones that look like requests.
rindo_refusal=$(printf '\aDiese Datei braucht MORVEL!\n' | od -An -tx1)
for arg in "/?" "-help" "--HELP" "-H" "--versio" "-V" "--help=x"; do
    "$BIN/rindo" "$arg" </dev/null >"$out/r"
    [ $? = 1 ] || fail "rindo '$arg' did not end with 1"
    [ "$(od -An -tx1 <"$out/r")" = "$rindo_refusal" ] || fail "rindo '$arg' wrote: $(cat "$out/r")"
    "$BIN/braskel" "$arg" </dev/null >"$out/b"
    [ $? = 1 ] || fail "braskel '$arg' did not end with 1"
    [ "$(cat "$out/b")" = "Diese Datei braucht morvel!" ] || fail "braskel '$arg' wrote: $(cat "$out/b")"
done
# Only the first argument counts: behind the switch, --help is ignored like any other.
"$BIN/rindo" /x --help </dev/null >"$out/r"
[ $? = 1 ] || fail "rindo /x --help did not end with 1"
echo "info: ok"
