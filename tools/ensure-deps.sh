#!/bin/sh
# Sourced by run.sh and test.sh: installs what the build needs when it is missing.
# As root it installs through apt-get; otherwise it names the command to run.

# run.sh's share: what building vrp-solve, running it under mpiexec and
# checking its plan (tools/vrp-check, Python) need; no test or plot packages.
vrp_missing_run_packages() {
    missing=""
    command -v mpiexec >/dev/null 2>&1 && command -v mpicxx >/dev/null 2>&1 ||
        missing="$missing mpich libmpich-dev"
    command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
    command -v g++ >/dev/null 2>&1 || missing="$missing g++"
    command -v make >/dev/null 2>&1 || missing="$missing make"
    command -v python3 >/dev/null 2>&1 || missing="$missing python3"
    [ -f /usr/include/CLI/CLI.hpp ] || missing="$missing libcli11-dev"
    echo "$missing"
}

# The whole build and its tests: run.sh's share and the test libraries.
vrp_missing_packages() {
    missing=$(vrp_missing_run_packages)
    [ -f /usr/include/gtest/gtest.h ] || missing="$missing libgtest-dev"
    [ -f /usr/include/benchmark/benchmark.h ] || missing="$missing libbenchmark-dev"
    echo "$missing"
}

# Installs the packages named in $1 (a blank-separated list) as root, or
# names the command to run and stops; $2 says what needs them.
vrp_install() {
    packages=$1
    if [ "$(id -u)" -ne 0 ]; then
        echo "error: $2 need the packages: $packages" >&2
        echo "install them with: sudo apt-get install -y $packages" >&2
        exit 1
    fi
    echo "installing: $packages"
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086
    apt-get install -y $packages || { apt-get update && apt-get install -y $packages; } || {
        echo "error: could not install: $packages" >&2
        exit 1
    }
}

vrp_ensure_deps() {
    missing=$(vrp_missing_packages)
    [ -z "$missing" ] || vrp_install "${missing# }" "the build and the tests"
    vrp_ensure_tool_deps
}

# Only for the tests of the Python package (python/): Debian's pytest, and
# what an offline 'pip install ./python' builds with; numpy for its array tests.
vrp_ensure_python_deps() {
    missing=""
    command -v pytest-3 >/dev/null 2>&1 || missing="$missing python3-pytest"
    for module in setuptools wheel pip numpy; do
        /usr/bin/python3 -c "import $module" >/dev/null 2>&1 || missing="$missing python3-$module"
    done
    [ -z "$missing" ] || vrp_install "${missing# }" "the tests of the Python package"
}

# The plotting tools (plot-progress, plot-convergence) draw with gnuplot:
# installed as root when it is missing. Elsewhere the build and the tests
# still run (the PNG tests are skipped) and the tools name the package.
vrp_ensure_tool_deps() {
    command -v gnuplot >/dev/null 2>&1 && return 0
    [ "$(id -u)" -eq 0 ] || {
        echo "note: the plot tools need gnuplot: sudo apt-get install -y gnuplot-nox" >&2
        return 0
    }
    echo "installing: gnuplot-nox (for the plot tools)"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y gnuplot-nox >/dev/null 2>&1 ||
        { apt-get update >/dev/null 2>&1 && apt-get install -y gnuplot-nox >/dev/null 2>&1; } ||
        echo "note: gnuplot-nox could not be installed; the plot tools will not draw" >&2
    return 0
}

# Only for the multi-host test: 'ip' from iproute2, installed as root when it is
# missing. Where it cannot be installed the suite still runs and that test is
# skipped (it is skipped anyway for other users than root).
vrp_ensure_multihost_deps() {
    command -v ip >/dev/null 2>&1 && return 0
    [ "$(id -u)" -eq 0 ] || return 0
    echo "installing: iproute2 (for the multi-host test)"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y iproute2 >/dev/null 2>&1 ||
        { apt-get update >/dev/null 2>&1 && apt-get install -y iproute2 >/dev/null 2>&1; } ||
        echo "note: iproute2 could not be installed; the multi-host test will be skipped" >&2
    return 0
}

# Configure and build one build tree: vrp_build DIR [cmake options...]
vrp_build() {
    dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null || exit 1
    cmake --build "$dir" -j "$(nproc)" || exit 1
}

# Only for tools/fuzz: clang with the libFuzzer runtime; the normal build needs neither.
# vrp_find_fuzz_clang sets VRP_CLANG and VRP_CLANGXX to a compiler that links a fuzzer.
vrp_find_fuzz_clang() {
    VRP_CLANGXX=""
    for cxx in clang++-14 clang++; do
        command -v "$cxx" >/dev/null 2>&1 || continue
        probe=$(mktemp -d)
        printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' \
            >"$probe/probe.cc"
        if "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cc" -o "$probe/probe" \
            >/dev/null 2>&1; then
            VRP_CLANGXX=$(command -v "$cxx")
            VRP_CLANG=$(command -v "$(echo "$cxx" | sed 's/clang++/clang/')")
        fi
        rm -rf "$probe"
        [ -n "$VRP_CLANGXX" ] && return 0
    done
    return 1
}

vrp_ensure_fuzz_deps() {
    vrp_find_fuzz_clang && return 0
    vrp_install "clang-14 libclang-rt-14-dev" "the fuzzers (clang with libFuzzer)"
    vrp_find_fuzz_clang || {
        echo "error: clang cannot link a libFuzzer binary" >&2
        exit 1
    }
}

# run.sh's set-up.
vrp_ensure_run_deps() {
    missing=$(vrp_missing_run_packages)
    [ -z "$missing" ] || vrp_install "${missing# }" "building and running vrp-solve"
}
