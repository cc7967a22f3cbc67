#!/usr/bin/env bash
# Checks that the libraries are built in layers: each folder's library links the
# folders the table below names (and nothing else), the links have no cycle, no
# file includes a header of a folder its library does not reach, no two modules of
# a folder include each other (directly or through others), and each test folder
# includes only its own library and the ones below it (plus tests/support).
# Usage: include_order_test.sh SOURCE_DIR
set -uo pipefail
root=${1:?source directory}
cd "$root" || exit 2

# The layers, bottom up: each folder and the folders it builds on directly.
layers=(
    "platform:"
    "toolkit:platform"
    "sheet:platform"
    "formula:sheet"
    "sheet_file:sheet"
    "sheet_view:formula toolkit"
    "files:sheet_view sheet_file"
    "editing:sheet_view"
    "spreadsheet:files editing"
    "constants_store:platform"
    "constants:constants_store toolkit"
    "tabconv:formula sheet_file"
)

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

declare -A direct reach
folders=()
for entry in "${layers[@]}"; do
    folder=${entry%%:*}
    folders+=("$folder")
    direct[$folder]=${entry#*:}
done

# Every folder's reach: the folders it builds on, directly or through others. A
# folder met again on its own path is a cycle.
Collect() {  # folder, path so far; adds to `collected`
    local folder=$1 path=$2 below
    for below in ${direct[$folder]}; do
        if [[ " $path " == *" $below "* ]]; then
            fail "cycle in the layers: $path $below"
            continue
        fi
        collected+=" $below"
        Collect "$below" "$path $below"
    done
}
for folder in "${folders[@]}"; do
    collected=""
    Collect "$folder" "$folder"
    reach[$folder]=" $(tr -s ' ' '\n' <<<"$collected" | sort -u | tr '\n' ' ') "
done

# The build must say the same: suite_library(name links...) in each folder.
for folder in "${folders[@]}"; do
    line=$(grep -h '^suite_library(' "$folder/CMakeLists.txt" 2>/dev/null | tr -d '()')
    read -r name links <<<"${line#suite_library}"
    [[ "$name" == "$folder" ]] || fail "$folder/CMakeLists.txt does not build library $folder"
    links=$(tr ' ' '\n' <<<"$links" | grep -v '::' | sort | tr '\n' ' ')
    expected=$(tr ' ' '\n' <<<"${direct[$folder]}" | grep . | sort | tr '\n' ' ')
    [[ "$links" == "$expected" ]] || fail "$folder links '${links% }', the layers say '${expected% }'"
done
for cmake in */CMakeLists.txt; do
    folder=${cmake%/CMakeLists.txt}
    if grep -q '^suite_library(' "$cmake" && [[ -z "${direct[$folder]+set}" ]]; then
        fail "library folder $folder is missing from the layers"
    fi
done

Includes() { sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"; }

# Headers are included by their folder ("formula/evaluator.h"): the folder part is
# the layer. Includes of a file that lies in (or tests) `folder` must stay within
# its reach; tests may also include the shared test support.
CheckIncludes() {  # file, folder
    local file=$1 folder=$2 header below
    while read -r header; do
        [[ -n "$header" ]] || continue
        below=${header%%/*}
        if [[ "$header" != */* || ! -e "$header" ]]; then
            fail "$file includes \"$header\", which is no header of a folder (folder/name.h)"
        elif [[ "$header" == tests/support/* ]]; then
            [[ "$file" == tests/* ]] || fail "$file includes the test support $header"
        elif [[ -z "${direct[$below]+set}" ]]; then
            fail "$file includes $header, which no library folder holds"
        elif [[ "$below" != "$folder" && "${reach[$folder]}" != *" $below "* ]]; then
            fail "$file includes $header, but $folder does not build on $below"
        fi
    done < <(Includes "$file")
}
for folder in "${folders[@]}"; do
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [[ -e "$file" ]] && CheckIncludes "$file" "$folder"
    done
done

# Within a folder the modules (x.h with x.cpp) form no circle either.
declare -A uses state
ModuleCycle() {  # folder, module, path so far
    local folder=$1 module=$2 path=$3 next
    state[$folder/$module]=open
    for next in ${uses[$folder/$module]-}; do
        if [[ "${state[$folder/$next]-}" == open ]]; then
            fail "modules of $folder include each other: $path $next"
        elif [[ -z "${state[$folder/$next]-}" ]]; then
            ModuleCycle "$folder" "$next" "$path $next"
        fi
    done
    state[$folder/$module]=done
}
for folder in "${folders[@]}"; do
    modules=()
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [[ -e "$file" ]] || continue
        module=${file##*/}
        module=${module%.*}
        [[ " ${modules[*]} " == *" $module "* ]] || modules+=("$module")
        while read -r header; do
            next=${header##*/}
            next=${next%.h}
            if [[ "${header%%/*}" == "$folder" && "$next" != "$module" &&
                " ${uses[$folder/$module]-} " != *" $next "* ]]; then
                uses[$folder/$module]+=" $next"
            fi
        done < <(Includes "$file")
    done
    for module in "${modules[@]}"; do
        [[ -z "${state[$folder/$module]-}" ]] && ModuleCycle "$folder" "$module" "$module"
    done
done

# Tests follow the folders they test.
for dir in tests/*/; do
    dir=${dir%/}
    folder=${dir#tests/}
    case "$folder" in
        support | e2e | layers | man | help) continue ;;
    esac
    if [[ -z "${direct[$folder]+set}" ]]; then
        fail "$dir tests no library folder"
        continue
    fi
    for file in "$dir"/*.cpp "$dir"/*.h; do
        [[ -e "$file" ]] && CheckIncludes "$file" "$folder"
    done
done

if ((failures > 0)); then
    echo "$failures layering fault(s)"
    exit 1
fi
echo "layers hold: ${folders[*]}"
