#!/usr/bin/env bash
# The converter's manual page names every command and option that its --help
# names (tests/man checks that every page renders without warnings).
# Usage: tabconv_man_test.sh BIN_DIR
set -uo pipefail
page=$(dirname "$0")/../../man/tabconv.1
binary=${1:?bin directory}/tabconv
failed=0

# groff writes "-" in option names as "\-".
text=$(sed 's/\\-/-/g' "$page")
words=$("$binary" --help | grep -oE -- '(--?[a-z]+|export|import|recalc)' | sort -u)
[ -n "$words" ] || { echo "tabconv --help names nothing"; exit 1; }
for word in $words; do
  if ! grep -qF -- "$word" <<<"$text"; then
    echo "the manual page does not name $word"; failed=1
  fi
done
[ $failed -eq 0 ] && echo "manual page names: $(echo $words)"
exit $failed
