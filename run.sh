#!/bin/sh
# Builds the program and runs the default job: CMT01, a coordinator and three islands.
set -e
cd "$(dirname "$0")"
. tools/ensure-deps.sh
vrp_ensure_deps
vrp_build build
# The program reads Config.cfg from its own directory, so it runs from run/.
cp build/vrp run/vrp
exec mpiexec -n "${VRP_PROCESSES:-4}" ./run/vrp
