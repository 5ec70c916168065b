#!/bin/sh
# Builds and runs the whole test suite twice: a plain build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")"
. tools/ensure-deps.sh
vrp_ensure_deps
vrp_ensure_python_deps
vrp_ensure_multihost_deps

jobs=$(nproc)
# run.sh configures build/ with the programs alone; the suite needs everything.
vrp_build build -DVRP_TESTS=ON
(cd build && ctest --output-on-failure -j "$jobs")

# MPICH and its transport keep allocations until exit; only those are suppressed.
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
vrp_build build-asan -DVRP_TESTS=ON -DVRP_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ctest --output-on-failure -j "$jobs")
echo "all tests passed (plain and sanitizer builds)"
