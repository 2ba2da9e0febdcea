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
echo "Load: $(uptime)"
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs," \
     "$(free -g | awk '/^Mem:/ {print $2}') GiB, $(uname -sr)," \
     "temporary files on $(df -T "${TMPDIR:-/tmp}" | awk 'NR == 2 {print $2}')"
# The build leaves the disk busy writing back; a sync would wait for that.
sync
sleep 2
# The drawn benchmarks (their names end in Drawn) need a screen: with DISPLAY set (e.g. Xvfb) they
# run on the xcb platform in a second pass, figures in build/release/bench-drawn.json; without
# one they run offscreen with the others and say in their label that they are not drawn.
# The repetitions of all benchmarks run in a random order, each floor's among those of what it
# bounds, so that the load of the machine falls on a figure and its floor alike; each median is
# still taken over one benchmark's own repetitions.
bench() {
    taskset -c "${KIV2_BENCH_CPU:-2}" build/release/benchmarks/bench_project \
        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_out_format=json "$@"
}
if [[ -n "${DISPLAY:-}" ]]; then
    QT_QPA_PLATFORM=offscreen bench --benchmark_filter=-Drawn \
        --benchmark_out=build/release/bench.json "$@" 2>build/release/bench.log
    QT_QPA_PLATFORM=xcb bench --benchmark_filter=Drawn \
        --benchmark_out=build/release/bench-drawn.json "$@" 2>>build/release/bench.log
    echo "Load after: $(uptime)"
    echo
    scripts/bench_report.py build/release/bench.json build/release/bench-drawn.json
else
    rm -f build/release/bench-drawn.json
    QT_QPA_PLATFORM=offscreen bench --benchmark_out=build/release/bench.json "$@" \
        2>build/release/bench.log
    echo "Load after: $(uptime)"
    echo
    scripts/bench_report.py build/release/bench.json
fi
