#!/usr/bin/env bash
# `make run` starts the suite in a working folder of its own: a sheet saved in the
# spreadsheet and the constants file written by the constants program land there,
# and the checkout's `git status` is the same afterwards.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
. "$(dirname "$0")/lib.sh"

build=$(cd "$BIN/.." && pwd)
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
if ! git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "make run: skipped, $src is not a git checkout"
    exit 0
fi
status() { git -C "$src" status --porcelain --untracked-files=all; }

# The default working folder is work/ in the checkout, and git ignores it.
make -s -n -C "$src" run BUILD="$build" | grep -qF "cd 'work'" || e2e_fail "make run does not start in work/"
git -C "$src" check-ignore -q work/TEST1.TAB || e2e_fail "work/ is not ignored by git"

# A folder below the default one, so that nothing of the user's own work/ is touched.
run_dir="work/e2e-$$"
trap 'rm -rf "$src/$run_dir"; e2e_cleanup' EXIT
before=$(status)
e2e_start "make -s -C '$src' run BUILD='$build' RUN_DIR='$run_dir' JOBS=2"
e2e_wait_for "3  Ende" 120 || e2e_fail "no host menu"
[ -d "$src/$run_dir" ] || e2e_fail "the working folder was not made"

# The spreadsheet: one cell, saved as TEST1.TAB on leaving, back to the host.
e2e_keys 1
e2e_wait_for "KEINNAME.TAB" || e2e_fail "no sheet"
e2e_text "5"
e2e_keys Enter
e2e_wait_for "X[001]" || e2e_fail "the value was not stored"
e2e_keys F8
e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question"
e2e_text "J"
e2e_wait_for "Pathname:" || e2e_fail "no name prompt"
e2e_text "TEST1.TAB"
e2e_keys Enter
e2e_wait_for "3  Ende" || e2e_fail "the spreadsheet did not return to the host"

# The constants program: a renamed library makes it write BRASKEL.KVB at its end.
e2e_keys 2
e2e_wait_for "Fehler bei Daten-Datei-Öffnen! (OK?)" || e2e_fail "no data file message"
e2e_keys Space
e2e_wait_for "RETURN:Ausführen" || e2e_fail "no library screen"
e2e_keys F2
e2e_text "x"
e2e_keys Enter
e2e_wait_for "xAllgemeine" || e2e_fail "the library was not renamed"
e2e_keys Escape
e2e_wait_for "3  Ende" || e2e_fail "the constants program did not return to the host"
e2e_keys 3
e2e_wait_exit 30 >/dev/null || e2e_fail "make run did not end"

[ -f "$src/$run_dir/TEST1.TAB" ] || e2e_fail "TEST1.TAB not in the working folder"
[ -f "$src/$run_dir/BRASKEL.KVB" ] || e2e_fail "BRASKEL.KVB not in the working folder"
after=$(status)
[ "$after" = "$before" ] || {
    diff <(echo "$before") <(echo "$after") >&2
    e2e_fail "make run changed the checkout's git status"
}
echo "make run: ok"
