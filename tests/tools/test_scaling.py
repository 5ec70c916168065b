"""scaling: the runs it makes, the efficiency it computes, failures and bad input.

A stand-in launcher and program give trial times that depend on the number
of processes, so the table's figures are known exactly; one test runs the
real program under mpiexec.
"""

import os
import shutil
import tempfile
import unittest

from tooltest import ToolTest, test_data, write_script

# Runs the program alone, telling it the process count.
FAKE_MPIEXEC = """\
#!/bin/sh
[ "$1" = -n ] || exit 9
[ "$3" = ./vrp ] || exit 8
PROCESSES=$2 exec ./vrp
"""

# Checks its run directory, then writes a results table whose one trial
# took 1 s with two processes and a quarter second more per further process.
FAKE_PROGRAM = """\
#!/bin/sh
[ "$(cat Config.cfg)" = "$(printf 'Varlo.cfg\\ninstance.txt\\nresults.txt')" ] || exit 4
[ "$(head -c 14 instance.txt)" = "50 160 999999 " ] || exit 5
[ "$(head -1 instance.txt | cut -d' ' -f5)" = 1 ] || exit 6
grep -q '^0 25 1 1 2 5 1$' Varlo.cfg || exit 7
us=$((1000000 + 250000 * (PROCESSES - 2)))
printf '\\n---\\n\\n1\\t9.9e+06\\t\\t9.7e+06\\t\\t\\t40\\t\\t\\t100\\t\\t%s\\n---\\n' "$us" > results.txt
"""


def table(stdout):
    """The rows of the table, as {(islands, mode, program): columns}."""
    rows = {}
    for line in stdout.splitlines():
        cols = line.split()
        if len(cols) == 8 and cols[0].isdigit():
            rows[(int(cols[0]), cols[1], cols[2])] = cols[3:]
    return rows


class WithStandIns(ToolTest):
    tool = "scaling"

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="scaling-test-")
        self.addCleanup(shutil.rmtree, self.tmp)
        self.mpiexec = write_script(self.tmp, "fake-mpiexec", FAKE_MPIEXEC)
        self.program = write_script(self.tmp, "program", FAKE_PROGRAM)

    def scaling(self, *args):
        return self.run_tool("--mpiexec", self.mpiexec, "--program", self.program,
                             "--seconds", "2", *args)

    def test_efficiency_is_the_singles_time_over_the_groups(self):
        result = self.scaling("--islands", "1,3", "--against", self.program)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # Calibration: 500 generations in 1 s, so 2 s make 1000 generations.
        self.assertIn("1000 generations per trial", result.stdout)
        rows = table(result.stdout)
        self.assertEqual(len(rows), 8)
        for mode in ("async", "sync"):
            for program in ("program", "against"):
                # One island: 2 processes, 1 s; the singles alike.
                self.assertEqual(rows[(1, mode, program)][:3], ["1000", "1000", "100.0%"])
                # Three islands: 4 processes, 1.5 s; three singles of 1 s.
                self.assertEqual(rows[(3, mode, program)][:3], ["2000", "3000", "66.7%"])
        self.assertIn("load average after:", result.stdout)

    def test_failed_run_sets_status(self):
        failing = write_script(self.tmp, "failing", "#!/bin/sh\nexit 3\n")
        result = self.run_tool("--mpiexec", self.mpiexec, "--program", failing)
        self.assertEqual(result.returncode, 1)
        self.assertIn("ended with status 3", result.stderr)
        silent = write_script(self.tmp, "silent", "#!/bin/sh\nexit 0\n")
        result = self.run_tool("--mpiexec", self.mpiexec, "--program", silent)
        self.assertEqual(result.returncode, 1)
        self.assertIn("no results file", result.stderr)

    def test_bad_input(self):
        cases = [
            (["--islands", "0"], "at least 1"),
            (["--islands", "two"], "comma-separated whole numbers"),
            (["--modes", "both"], "--modes takes"),
            (["--seconds", "0"], "must be positive"),
            (["--against", os.path.join(self.tmp, "none")], "no executable program"),
            (["--instance", os.path.join(self.tmp, "none.txt")], "cannot read"),
            (["--instance", self.program], "not an instance header"),
            (["--mpiexec", os.path.join(self.tmp, "no-mpiexec")], "no launcher"),
            (["--no-such-option"], "unrecognized arguments"),
        ]
        for args, fragment in cases:
            with self.subTest(fragment):
                result = self.run_tool("--mpiexec", self.mpiexec, "--program", self.program,
                                       *args)
                self.assert_error(result, fragment)


VRP_BINARY = os.environ.get("VRP_BINARY")


class WithTheProgram(ToolTest):
    tool = "scaling"

    @classmethod
    def setUpClass(cls):
        if not VRP_BINARY or not os.access(VRP_BINARY, os.X_OK) or not shutil.which("mpiexec"):
            raise unittest.SkipTest("no program or no mpiexec")

    def test_short_real_runs(self):
        result = self.run_tool("--program", VRP_BINARY, "--islands", "1,2", "--modes", "async",
                               "--seconds", "0.5", "--instance", test_data("CMT01.txt"),
                               timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        rows = table(result.stdout)
        self.assertEqual(sorted(rows), [(1, "async", "program"), (2, "async", "program")])
        for cols in rows.values():
            self.assertGreater(float(cols[0]), 0)
            self.assertGreater(float(cols[1]), 0)
            self.assertTrue(cols[2].endswith("%"))


if __name__ == "__main__":
    unittest.main()
