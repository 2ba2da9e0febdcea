#!/usr/bin/env bash
# Builds the release benchmarks and runs them all, the floors with them, on this machine; the
# figures go to build/release/bench.json and to the screen. docs/performance.md says how to read
# them.
#
#     scripts/bench.sh [benchmark options, e.g. --benchmark_filter=Open]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release -DKIV2_BUILD_BENCHMARKS=ON >/dev/null
cmake --build --preset release -j "$(nproc)" --target bench_project kiv2
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs," \
     "$(free -g | awk '/^Mem:/ {print $2}') GiB, $(uname -sr)," \
     "temporary files on $(df -T "${TMPDIR:-/tmp}" | awk 'NR == 2 {print $2}')"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
build/release/benchmarks/bench_project --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out=build/release/bench.json \
    --benchmark_out_format=json "$@"
