#!/usr/bin/env bash
# Builds the release benchmarks and runs them all, the floors with them, on this machine; the
# figures go to build/release/bench.json, and scripts/bench_report.py prints them beside their
# floors as docs/performance.md gives them. Qt's warnings go to build/release/bench.log.
#
#     scripts/bench.sh [benchmark options, e.g. --benchmark_filter=Open]
#
# KIV2_BENCH_CPU pins the run to one processor (default 2), which steadies the figures on a
# machine that runs other work.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release -DKIV2_BUILD_BENCHMARKS=ON >/dev/null
cmake --build --preset release -j "$(nproc)" --target bench_project kiv2
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs," \
     "$(free -g | awk '/^Mem:/ {print $2}') GiB, $(uname -sr)," \
     "temporary files on $(df -T "${TMPDIR:-/tmp}" | awk 'NR == 2 {print $2}')"
# The build leaves the disk busy writing back; a sync would wait for that.
sync
sleep 2
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
taskset -c "${KIV2_BENCH_CPU:-2}" build/release/benchmarks/bench_project \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out=build/release/bench.json --benchmark_out_format=json "$@" \
    2>build/release/bench.log
echo
scripts/bench_report.py build/release/bench.json
