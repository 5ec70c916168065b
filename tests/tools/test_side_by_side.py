"""bench/islands/side-by-side: the peer's seeds beside our runs, with stand-ins
for the peer and the launcher, and the real vrp-solve."""

import os
import subprocess
import tempfile
import unittest

from tooltest import HERE, test_data, write_script

PROGRAM = os.environ.get("VRP_SOLVE", "")
SCRIPT = os.path.join(HERE, "..", "..", "bench", "islands", "side-by-side")

# Seed s gives cost 600 - s after its second trace line (at s + 0.5 s).
PEER = """#!/bin/sh
seed=$6
cost=$((600 - seed))
echo "It      0      2 | T(s) 0.10 | Feas 5 700.00 800.00 | Inf 1 1.0 2.0 | Div 0.5 0.5"
echo "It    500     93 | T(s) $seed.5 | Feas 5 $cost.00 800.00 | Inf 1 1.0 2.0 | Div 0.5 0.5"
printf 'Route #1: 1 2\\nRoute #2: 3\\nCost %s\\n' $cost > "$2"
"""

# The launcher: runs the program once, whatever the process count.
LAUNCHER = """#!/bin/sh
shift 2
exec "$@"
"""


@unittest.skipUnless(PROGRAM, "VRP_SOLVE names no vrp-solve executable")
class SideBySide(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.best = os.path.join(self.work.name, "best.txt")
        with open(self.best, "w", encoding="utf-8") as f:
            f.write("CMT01 524.61\n")
        self.peer = write_script(self.work.name, "peer", PEER)
        self.launcher = write_script(self.work.name, "launcher", LAUNCHER)

    def tearDown(self):
        self.work.cleanup()

    def run_script(self, *args):
        return subprocess.run([SCRIPT, "--program", PROGRAM, "--peer", self.peer, "--mpiexec",
                               self.launcher, "--best", self.best, *args],
                              capture_output=True, text=True, timeout=300)

    def test_best_and_mean_of_the_seeds_beside_ours(self):
        tsv = os.path.join(self.work.name, "out.tsv")
        result = self.run_script("-t", "0.5", "-s", "3", "--tsv", tsv,
                                 test_data("vrplib/CMT01.vrp"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(tsv, encoding="utf-8") as f:
            rows = [line.rstrip("\n").split("\t") for line in f if not line.startswith("#")]
        self.assertEqual(len(rows), 1)
        row = rows[0]
        self.assertEqual(row[0], "CMT01")
        # Seeds 1..3: costs 599, 598, 597; the best is seed 3's, found at 3.5 s.
        mean = sum(100 * (c - 524.61) / 524.61 for c in (599, 598, 597)) / 3
        self.assertAlmostEqual(float(row[3]), mean, places=3)
        self.assertEqual(row[4:7], ["597", "2", "3.5"])
        self.assertTrue(row[7] and row[10], row)
        self.assertIn("means over 1: peer one core", result.stdout)

    def test_time_to_target_reaches_an_easy_cost(self):
        result = self.run_script("-t", "0.5", "-s", "2", "--no-peer", "--no-alone",
                                 "--to-target", "--target-limit", "5",
                                 "--target-min-customers", "10", test_data("vrplib/CMT01.vrp"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"CMT01 +islands +[0-9.]+: reached in [0-9.]+ s")

    def test_unknown_instance_is_refused(self):
        result = self.run_script(test_data("vrplib/halves.vrp"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("no best known cost for halves", result.stderr)


if __name__ == "__main__":
    unittest.main()
