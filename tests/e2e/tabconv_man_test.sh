#!/usr/bin/env bash
# The converter's manual page renders without a warning and names every command
# and option its --help names.
# Usage: tabconv_man_test.sh BIN_DIR
set -uo pipefail
page=$(dirname "$0")/../../man/tabconv.1
binary=$1/tabconv
failed=0

warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns about $page:"; echo "$warnings"; failed=1
fi
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "man warns about $page:"; echo "$warnings"; failed=1
  fi
fi

# groff writes "-" in option names as "\-".
text=$(sed 's/\\-/-/g' "$page")
for word in $("$binary" --help | grep -oE -- '(--?[a-z]+|export|import|recalc)' | sort -u); do
  if ! grep -qF -- "$word" <<<"$text"; then
    echo "the manual page does not name $word"; failed=1
  fi
done
[ $failed -eq 0 ] && echo "manual page ok"
exit $failed
