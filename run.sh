#!/bin/sh
# The first command: installs what is missing, builds vrp-solve alone, solves
# a bundled instance (CMT05, 199 customers) under mpiexec with one process per
# core (at most 8) for 10 seconds, checks the plan independently and says what
# it did. ./test.sh builds and tests everything.
set -e
cd "$(dirname "$0")"
. tools/ensure-deps.sh
vrp_ensure_run_deps

instance=run/CMT05.vrp
out=run/out
seconds=10
cores=$(nproc)
processes=$((cores < 8 ? cores : 8))

echo "run.sh: building vrp-solve in build/ (about a minute on two cores the first time;" \
    "the log is build/run-build.log)"
mkdir -p build
if ! { cmake -S . -B build -DVRP_TESTS=OFF && cmake --build build --target vrp-solve -j "$cores"; } \
    >build/run-build.log 2>&1; then
    tail -n 30 build/run-build.log >&2
    echo "run.sh: error: the build failed (whole log: build/run-build.log)" >&2
    exit 1
fi

mkdir -p "$out"
set -- "$instance" --time-limit "$seconds" --seed 1 --progress 2 \
    --sol "$out/CMT05.sol" --csv "$out/runs.csv" --json "$out/run.json"
if [ "$processes" -gt 1 ]; then
    islands=$((processes - 1))
    [ "$islands" -eq 1 ] && islands="1 island searches" || islands="$islands islands search"
    echo "run.sh: mpiexec -n $processes build/vrp-solve $*"
    echo "        (process 0 coordinates, $islands; the plan goes to standard output," \
        "progress to standard error)"
    # A process per core: more would only share the cores.
    mpiexec -n "$processes" build/vrp-solve "$@" >"$out/CMT05.out"
else
    echo "run.sh: build/vrp-solve $*"
    build/vrp-solve "$@" >"$out/CMT05.out"
fi
cat "$out/CMT05.out"

echo
echo "run.sh: the plan checked independently (tools/vrp-check --strict $instance $out/CMT05.sol):"
tools/vrp-check --strict "$instance" "$out/CMT05.sol" | tail -n 3 | sed 's/^/  /'

echo
[ "$processes" -eq 1 ] && workers="1 process" || workers="$processes processes"
echo "run.sh: done. It solved $instance for $seconds s with $workers and wrote:"
echo "  $out/CMT05.sol   the best feasible plan (CVRPLIB format), as printed above"
echo "  $out/runs.csv    one row per trial, with why it ended (end_reason)"
echo "  $out/run.json    the settings, the rows, each trial's improvements and the plan"
echo "Next: build/vrp-solve --help, README.md (choosing a configuration), docs/tutorial.md;" \
    "./test.sh builds and runs the whole test suite."
