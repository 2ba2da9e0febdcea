#!/usr/bin/env bash
# Runs every test program of the suite under valgrind's memcheck, side by side: any memory
# error or any leak (definite or indirect) fails the run. The helper processes the tests start
# run natively. Logs go to build/debug/valgrind/.
#
#     scripts/valgrind.sh [test program names...]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "valgrind is not installed (scripts/setup.sh)" >&2; exit 2; }
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
logs=build/debug/valgrind
mkdir -p "$logs"
if [ "$#" -gt 0 ]; then
    programs=("$@")
else
    mapfile -t programs < <(cd build/debug/tests && ls test_* | grep -v '\.cmake$' | grep -v '_autogen$')
fi

run_one() {
    local name=$1 logs=$2
    if valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
        --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
        --suppressions=scripts/valgrind.supp --num-callers=40 \
        --log-file="$logs/$name.log" "build/debug/tests/$name" >"$logs/$name.out" 2>&1; then
        echo "clean   $name"
    else
        echo "FAILED  $name (see $logs/$name.log and $logs/$name.out)"
        return 1
    fi
}
export -f run_one
printf '%s\n' "${programs[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$logs"
