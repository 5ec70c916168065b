"""bench-instances: the run directory, the table, failed runs and bad input.

Stand-in launcher and program scripts cover the tool's own work; one test
runs the real program under mpiexec once it works end to end.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from tooltest import ToolTest, data, test_data, write_script

CONFIG = data("bench.cfg")  # 2 trials of 100 generations

# Runs the program alone, leaving the process count beside it.
FAKE_MPIEXEC = """\
#!/bin/sh
[ "$1" = -n ] || exit 9
echo "$2" > "$(dirname "$3")/processes"
exec "$3"
"""

# Checks the run directory it was given, then prints a recorded run.
FAKE_PROGRAM = """\
#!/bin/sh
cd "$(dirname "$0")" || exit 3
[ "$(cat Config.cfg)" = "$(printf 'Varlo.cfg\\ninstance.txt\\nresults.txt')" ] || exit 4
cmp -s Varlo.cfg {config} || exit 5
cmp -s instance.txt {instance} || exit 6
sleep 0.5  # long enough for the rounded wall time to give the rate
cat {output}
"""

FAILING_PROGRAM = """\
#!/bin/sh
echo "Error: It is imposible find the Maxcut file (Maxcut.txt) !!"
exit 255
"""

SLOW_PROGRAM = """\
#!/bin/sh
sleep 30
"""


def rows(stdout):
    """The table's lines split into columns, header first."""
    return [line.split() for line in stdout.splitlines()]


class WithStandIns(ToolTest):
    tool = "bench-instances"

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="bench-test-")
        self.addCleanup(shutil.rmtree, self.tmp)
        self.mpiexec = write_script(self.tmp, "fake-mpiexec", FAKE_MPIEXEC)

    def program(self, text, instance=test_data("CMT01.txt")):
        return write_script(self.tmp, "program", text.format(
            config=CONFIG, instance=instance, output=data("run-display.txt")))

    def bench(self, program, *args, env=None):
        return self.run_tool("--mpiexec", self.mpiexec, "--program", program,
                             "-c", CONFIG, *args, env=env)

    def test_row_from_the_solution_line(self):
        result = self.bench(self.program(FAKE_PROGRAM), "-n", "3", "--keep",
                            test_data("CMT01.txt"))
        # --keep leaves the run directory, with the output and process count.
        kept = result.stderr.strip().split(": ")[-1]
        if kept.startswith(tempfile.gettempdir()):
            self.addCleanup(shutil.rmtree, kept, True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        header, row = rows(result.stdout)
        self.assertEqual(header, ["instance", "cost", "feasible", "gap%",
                                  "wall_s", "gen/s/island"])
        self.assertEqual(row[:4], ["CMT01.txt", "524.61", "yes", "+0.00"])
        # The recorded plan is the best known one, so trials may have ended
        # early: the rate is marked as an upper bound.
        self.assertTrue(row[5].endswith("*"), row[5])
        wall, rate = float(row[4]), float(row[5].rstrip("*"))
        # 2 trials x 100 generations over the wall time.
        self.assertGreaterEqual(wall, 0.5)
        self.assertAlmostEqual(rate * wall, 200, delta=200 * 0.03)
        with open(os.path.join(kept, "processes")) as f:
            self.assertEqual(f.read().strip(), "3")
        with open(os.path.join(kept, "output.txt")) as f:
            self.assertIn("Solucion:", f.read())

    def test_run_directory_removed_without_keep(self):
        # A temporary directory of its own: other tools' runs come and go in /tmp.
        private = tempfile.mkdtemp(prefix="own-tmp-", dir=self.tmp)
        program = self.program(FAKE_PROGRAM)
        result = self.bench(program, test_data("CMT01.txt"),
                            env=dict(os.environ, TMPDIR=private))
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(os.listdir(private), [])

    def test_infeasible_solution_is_reported_not_failed(self):
        # The recorded CMT01 plan breaks CMT06's route-time limit.
        result = self.bench(self.program(FAKE_PROGRAM, test_data("CMT06.txt")),
                            test_data("CMT06.txt"))
        self.assertEqual(result.returncode, 0, result.stdout)
        row = rows(result.stdout)[1]
        self.assertEqual(row[:4], ["CMT06.txt", "524.61", "no", "-5.55"])
        self.assertFalse(row[5].endswith("*"))

    def test_failed_runs_keep_going_and_set_status(self):
        failing = self.bench(self.program(FAILING_PROGRAM),
                             test_data("tiny.txt"), test_data("CMT01.txt"))
        self.assertEqual(failing.returncode, 1)
        lines = failing.stdout.splitlines()
        self.assertEqual(len(lines), 3)
        self.assertEqual(lines[1].split()[0], "tiny.txt")
        self.assertIn("failed with status 255: Error: It is imposible find "
                      "the Maxcut file", lines[1])

        start = time.monotonic()
        slow = self.bench(self.program(SLOW_PROGRAM), "--timeout", "1",
                          test_data("tiny.txt"))
        self.assertLess(time.monotonic() - start, 20)
        self.assertEqual(slow.returncode, 1)
        self.assertIn("timed out after 1 s", slow.stdout)

        silent = self.bench(self.program("#!/bin/sh\nexit 0\n"),
                            test_data("tiny.txt"))
        self.assertEqual(silent.returncode, 1)
        self.assertIn("no 'Solucion:' line", silent.stdout)

    def test_seconds_sets_the_generations_from_a_pilot_run(self):
        # Each run appends its configuration to a log. The recorded run made
        # 130 generations (2 trials, the second stopped at 30) in 0.1 s of
        # its own time; the wall time adds about 0.5 s of start-up.
        log = os.path.join(self.tmp, "configs.log")
        program = write_script(self.tmp, "program", f"""\
#!/bin/sh
cd "$(dirname "$0")" || exit 3
cat Varlo.cfg >> {log}
echo "=====" >> {log}
sleep 0.5
cat {data("run-display.txt")}
""")
        with open(CONFIG) as f:
            original = f.read().split("\n")

        def lines_with(generations):
            lines = list(original)
            lines[2] = f"{generations}\t\t// generations per trial"
            return lines

        def runs(*args):
            if os.path.exists(log):
                os.remove(log)
            result = self.bench(program, "--seconds", "2", *args, test_data("CMT01.txt"))
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            header, row = rows(result.stdout)
            self.assertEqual(header[-1], "generations")
            with open(log) as f:
                pilot, measured = f.read().split("=====\n")[:2]
            generations = int(row[-1])
            self.assertEqual(measured.split("\n"), lines_with(generations))
            return pilot.split("\n"), generations

        pilot, generations = runs()
        self.assertEqual(pilot, original)
        # 1300 generations per second over 2 s less the start-up, 2 trials.
        self.assertGreater(generations, 1300 * 1.0 / 2)
        self.assertLessEqual(generations, 1300 * 1.6 / 2)
        pilot, _ = runs("--pilot", "7")
        self.assertEqual(pilot, lines_with(7))

    def test_bad_input(self):
        program = self.program(FAKE_PROGRAM)
        cases = [
            (["--program", os.path.join(self.tmp, "none"), test_data("tiny.txt")],
             "no such executable"),
            (["-c", data("no-such.cfg"), test_data("tiny.txt")], "cannot read"),
            (["-c", data("bench-no-generations.cfg"), test_data("tiny.txt")],
             "does not give the number of trials and of generations"),
            ([data("instance-missing-customer.txt")],
             "header says 6 customers"),
            ([data("no-such-instance.txt")], "cannot read"),
            (["--mpiexec", os.path.join(self.tmp, "no-mpiexec"),
              test_data("tiny.txt")], "MPI launcher not found"),
        ]
        for args, fragment in cases:
            with self.subTest(fragment):
                result = self.run_tool("--mpiexec", self.mpiexec, "--program",
                                       program, "-c", CONFIG, *args)
                self.assert_error(result, fragment)
        for args, fragment in [(["-n", "0"], "PROCESSES must be at least 1"),
                               (["--seconds", "-1"], "--seconds must not be negative"),
                               (["--pilot", "-5"], "--pilot must not be negative")]:
            with self.subTest(fragment):
                usage = self.run_tool(*args, test_data("tiny.txt"))
                self.assertEqual(usage.returncode, 2)
                self.assertIn(fragment, usage.stderr)


def program_runs_end_to_end(binary):
    """Whether the built program completes a short run under mpiexec."""
    if not binary or not os.access(binary, os.X_OK) or not shutil.which("mpiexec"):
        return False
    with tempfile.TemporaryDirectory() as run_dir:
        shutil.copy2(binary, os.path.join(run_dir, "vrp"))
        shutil.copyfile(CONFIG, os.path.join(run_dir, "Varlo.cfg"))
        shutil.copyfile(test_data("tiny.txt"), os.path.join(run_dir, "tiny.txt"))
        with open(os.path.join(run_dir, "Config.cfg"), "w") as f:
            f.write("Varlo.cfg\ntiny.txt\nresults.txt\n")
        try:
            run = subprocess.run(["mpiexec", "-n", "2",
                                  os.path.join(run_dir, "vrp")],
                                 capture_output=True, timeout=120,
                                 stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            return False
        return run.returncode == 0 and b"THE END" in run.stdout


VRP_BINARY = os.environ.get("VRP_BINARY")


class WithTheProgram(ToolTest):
    tool = "bench-instances"

    @classmethod
    def setUpClass(cls):
        if not program_runs_end_to_end(VRP_BINARY):
            raise unittest.SkipTest("the program does not complete a run yet "
                                    f"({VRP_BINARY or 'VRP_BINARY not set'})")

    def test_table_of_real_runs(self):
        result = self.run_tool("-n", "3", "-c", CONFIG, "--program", VRP_BINARY,
                               "--timeout", "240", test_data("tiny.txt"),
                               test_data("CMT01.txt"), timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        table = rows(result.stdout)
        self.assertEqual([r[0] for r in table[1:]], ["tiny.txt", "CMT01.txt"])
        for (name, cost, feasible, gap, wall, rate), best in zip(
                table[1:], (40.02, 524.61)):
            with self.subTest(name):
                self.assertIn(feasible, ("yes", "no"))
                # No plan is cheaper than the optimum (tiny) or the best known.
                self.assertGreaterEqual(float(cost), best - 0.005)
                self.assertAlmostEqual(float(gap),
                                       100 * (float(cost) - best) / best,
                                       delta=0.01)
                self.assertGreater(float(wall), 0)
                self.assertGreater(float(rate.rstrip("*")), 0)


if __name__ == "__main__":
    unittest.main()
