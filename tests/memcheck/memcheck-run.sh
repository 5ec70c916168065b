#!/bin/sh
# Whole runs of the program under a memory checker, each in a fresh directory.
#   memcheck-run.sh valgrind PROGRAM DATA_DIR VALGRIND SUPPRESSIONS
#       the sequential path (one process, no launcher) under memcheck
#   memcheck-run.sh mpiexec PROGRAM DATA_DIR MPIEXEC
#       three processes under the launcher, for a sanitizer build
# Fails on a non-zero status, on a report of the checker, or on a run that
# does not end with its solution line and banner.
set -u
usage() {
    echo "usage: memcheck-run.sh valgrind PROGRAM DATA_DIR VALGRIND SUPPRESSIONS" >&2
    echo "       memcheck-run.sh mpiexec PROGRAM DATA_DIR MPIEXEC" >&2
    exit 2
}
[ $# -ge 4 ] || usage
mode=$1 program=$2 data=$3 launcher=$4
case $mode in
valgrind) [ $# -eq 5 ] || usage ;;
mpiexec) [ $# -eq 4 ] || usage ;;
*) usage ;;
esac
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
program=$(absolute "$program") data=$(absolute "$data")
[ "$mode" = valgrind ] && suppressions=$(absolute "$5")
dir=$(mktemp -d "${TMPDIR:-/tmp}/vrp-memcheck.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
cp "$program" "$dir/vrp" && cp "$data/CMT01.txt" "$dir/CMT01.txt" || exit 1
printf 'Ske.cfg\nCMT01.txt\nres.txt\n' > "$dir/Config.cfg"
cd "$dir" || exit 1

# config COMBINE DISPLAY PARENT_SELECTION NEXT_SELECTION SYNCHRONOUS: every
# intra operator, migrations of three solutions every five generations.
config() {
    cat > Ske.cfg <<EOC
General
3
30
12
12
$1
$2
Selections
$3
$4
Intra-Operators
0 0.6
2 0.4
3 0.4
4 0.4
5 0.4
1 0.2
Inter-Operators
0 5 3 1 2 5 1
LAN-configuration
5
$5
1
EOC
}

failed=0
check() {
    bad=0
    if [ "$1" -ne 0 ]; then
        echo "FAILED: status $1"; bad=1
    fi
    if ! grep -q '^Solucion: ' out.txt || ! grep -q 'THE END' out.txt; then
        echo "FAILED: no solution line or no banner"; bad=1
    fi
    if grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|(definitely|indirectly|possibly) lost: [1-9]|ERROR SUMMARY: [1-9]' err.txt; then
        echo "FAILED: the checker reported an error"; bad=1
    fi
    if [ "$bad" -ne 0 ]; then
        cat err.txt; failed=1
    fi
}

case $mode in
valgrind)
    # Parents and offspring combined or not, six selections, the state block.
    for variant in "1 0 2_0 3_0" "0 1 0_0 1_3" "1 0 4_0 5_0"; do
        set -- $variant
        echo "== sequential: combine $1, display $2, selections $3 and $4"
        config "$1" "$2" "$(echo "$3" | tr _ ' ')" "$(echo "$4" | tr _ ' ')" 0
        timeout -k 5 100 "$launcher" --tool=memcheck --leak-check=full --error-exitcode=99 \
            --suppressions="$suppressions" ./vrp > out.txt 2> err.txt
        check $?
        grep -E 'ERROR SUMMARY|definitely lost|suppressed:' err.txt
    done
    ;;
mpiexec)
    for sync in 0 1; do
        echo "== three processes, synchronous $sync"
        config 1 0 "1 2" "4 0" "$sync"
        # Every send waits for its receiver.
        UCX_RNDV_THRESH=0 timeout -k 5 100 "$launcher" -n 3 ./vrp > out.txt 2> err.txt
        check $?
    done
    ;;
esac
exit $failed
