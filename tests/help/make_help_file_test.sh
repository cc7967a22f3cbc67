#!/usr/bin/env bash
# The help tool finds each contents entry's heading itself: a text whose entries
# each have one heading below (in any indentation) becomes a help file; a missing
# or doubled heading, or a text without contents, fails with the entry named and
# leaves no help file behind.
# Usage: make_help_file_test.sh TOOL
set -u
tool=${1:?the make_help_file tool}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Writes the text's lines (one argument each) and runs the tool on it.
Run() {
    printf '%s\n' "$@" >"$work/text.txt"
    rm -f "$work/out.inf"
    "$tool" "$work/text.txt" "$work/out.inf" 100 40 2>"$work/err"
}

Run "Titel" "  Inhalt:" "    1. Erstes" "    2. Zweites" "" " 2. Zweites" "Text" "1. Erstes" "Text" ||
    fail "a good text was refused: $(cat "$work/err")"
[ "$(head -c 2 "$work/out.inf" | od -An -tu2 | tr -d ' ')" = 9 ] || fail "the help file does not count 9 lines"

# text lines ... | the message that must name the fault
cases=(
    "Inhalt:|1. Erstes|2. Zweites||1. Erstes|Text#(2. Zweites) has 0 headings"
    "Inhalt:|1. Erstes||1. Erstes|1. Erstes#(1. Erstes) has 2 headings"
    "Inhalte|1. Erstes||1. Erstes#no line reads \"Inhalt:\""
    "Inhalt:||1. Erstes#the contents have no entry"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r -a lines <<<"${entry%%#*}"
    wanted=${entry#*#}
    if Run "${lines[@]}"; then
        fail "accepted: ${entry%%#*}"
    fi
    grep -qF -- "$wanted" "$work/err" || fail "message for ${entry%%#*}: $(cat "$work/err")"
    [ ! -e "$work/out.inf" ] || fail "a help file was left for ${entry%%#*}"
done
echo "help tool: ok"
