"""tools/stress: the checks that judge a run, and how the tool treats runs
that hang or fail, with stand-in launchers (the real runs are stress_quick)."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest
from importlib.machinery import SourceFileLoader
from importlib.util import module_from_spec, spec_from_loader

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.environ.get("VRP_STRESS", os.path.join(HERE, "..", "..", "tools", "stress"))


def load_tool():
    loader = SourceFileLoader("stress_tool", TOOL)
    module = module_from_spec(spec_from_loader("stress_tool", loader))
    loader.exec_module(module)
    return module


stress = load_tool()


def table(rows, footer=True):
    text = "\n" + "\n".join(stress.HEADER) + "\n"
    for row in rows:
        text += "\n" + "\t".join(str(x) for x in row)
    if footer:
        text += "\n" + stress.FOOTER + "\n"
    return text


def row(trial, best="9.99935e+06", worst="9.8e+06", found=100, spent=200):
    return (trial, best, worst, 4, found, spent)


def block(trial, iteration):
    return (f"\n Current State -----\n\nCurrent trial: {trial}\nCurrent iteration: {iteration}\n"
            "Current best cost: 9.99e+06\n")


def reports(run, trials, ends=None):
    """The blocks of a correct run: per trial each island's start, periodic
    and final reports, the trial's closing block, then the final report's.
    `ends` maps (trial, island) to the generation at which that island ended."""
    out = ""
    for t in range(1, trials + 1):
        for island in range(1, run.processes):
            last = (ends or {}).get((t, island), run.generations)
            for i in [0] + list(range(run.refresh, last + 1, run.refresh)) + [last]:
                out += block(t, i)
        out += block(t, run.generations)
    return out + block(trials, run.generations)


class TableCheck(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("complete", table([row(1), row(2), row(3)]), None),
            ("a row missing", table([row(1), row(3)]), "2 rows for 3 trials"),
            ("rows out of order", table([row(1), row(3), row(2)]), "row 2 is numbered 3"),
            ("a row repeated", table([row(1), row(1), row(2)]), "row 2 is numbered 1"),
            ("a row too many", table([row(1), row(2), row(3), row(4)]), "4 rows for 3 trials"),
            ("no footer", table([row(1), row(2), row(3)], footer=False), "without its footer"),
            ("empty", "", "without its header"),
            ("a short row", table([row(1), row(2)[:5], row(3)]), "row 2 has 5 fields"),
            ("best below worst", table([row(1), row(2, best="9.7e+06"), row(3)]),
             "trial 2: best fitness"),
            ("found after the end", table([row(1), row(2), row(3, found=300)]),
             "trial 3: best found at 300"),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                problem = stress.check_table(text, 3)
                if expected is None:
                    self.assertIsNone(problem)
                else:
                    self.assertIn(expected, problem or "")


class ReportCheck(unittest.TestCase):
    job = stress.Run("CMT01.txt", 3, True, 1, 6, 6, 2, 2, rendezvous=False)

    def test_complete_run_passes(self):
        self.assertIsNone(stress.check_reports(reports(self.job, 4), self.job, 4))

    def test_line_breaks_of_other_processes_anywhere(self):
        # The launcher merges the islands' line breaks at any byte.
        text = reports(self.job, 4)
        broken = "".join(c + ("\n\n" if i % 7 == 3 else "") for i, c in enumerate(text))
        self.assertIsNone(stress.check_reports(broken, self.job, 4))

    def test_island_ending_a_trial_early(self):
        # Island 2 ends trial 3 at generation 5: reports at 0, 2, 4 and 5.
        text = reports(self.job, 4, ends={(3, 2): 5})
        self.assertIn("trial 3: 10 state blocks, expected 11",
                      stress.check_reports(text, self.job, 4))

    def test_report_taken_in_the_next_trial(self):
        text = reports(self.job, 3)
        at = text.index(block(3, 0)) + len(block(3, 0))
        text = text[:at] + block(2, 6) + text[at:]
        self.assertIn("of trial 2 after one of trial 3",
                      stress.check_reports(text, self.job, 3) or "")

    def test_trial_missing(self):
        text = reports(self.job, 3)
        for i in range(7):
            text = text.replace(block(2, i), "")
        self.assertIn("trial 2: 0 state blocks", stress.check_reports(text, self.job, 3))

    def test_report_beyond_the_generations(self):
        text = reports(self.job, 2).replace("Current iteration: 4\n", "Current iteration: 7\n", 1)
        self.assertIn("a report at generation 7", stress.check_reports(text, self.job, 2))


class EarlyStopCheck(unittest.TestCase):
    def test_every_trial_at_the_best_known(self):
        # tiny.txt: best known 40.02, no service time.
        ok = table([row(1, best="9.99996e+06"), row(2, best="9.99996e+06")])
        self.assertIsNone(stress.check_early_stops(ok, 40.02, 6, 0))
        short = table([row(1, best="9.99996e+06"), row(2, best="9.99994e+06")])
        self.assertIn("trial 2 ended with best 9.99994e+06",
                      stress.check_early_stops(short, 40.02, 6, 0))


FAKE_HANGING = """#!/bin/sh
sleep 600
"""

FAKE_FAILING = """#!/bin/sh
echo "Solucion: 1 2 3"
exit 3
"""


class Runs(unittest.TestCase):
    """The tool with a stand-in launcher: it never waits past a run's timeout,
    leaves nothing running and reports each failure."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="stress-test-")
        self.program = os.path.join(self.dir, "vrp")
        with open(self.program, "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(self.program, 0o755)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def launcher(self, text):
        path = os.path.join(self.dir, "mpiexec")
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)
        return path

    def stress(self, *args):
        return subprocess.run([TOOL, "--program", self.program, *args], capture_output=True,
                              text=True, timeout=120)

    def runs_of(self, *args):
        """How many runs the matrix has with these options."""
        listed = subprocess.run([TOOL, "--list", *args], capture_output=True, text=True)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        count = len(listed.stdout.splitlines()) - 1
        self.assertGreater(count, 0)
        return count

    def failed_dirs(self, out):
        return [line.rsplit("run directory ", 1)[1] for line in out.splitlines()
                if line.startswith("FAILED: ")]

    def test_hanging_runs_end_at_their_timeout(self):
        mpiexec = self.launcher(FAKE_HANGING)
        runs = self.runs_of("--quick", "--processes", "2")
        start = time.monotonic()
        result = self.stress("--quick", "--processes", "2", "--trials", "2", "--timeout", "1",
                             "--mpiexec", mpiexec)
        self.assertLess(time.monotonic() - start, 30 * runs)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout.count("timeout after 1 s"), runs, result.stdout)
        self.assertIn(f"{runs} runs, {2 * runs} trials, {runs} failed", result.stdout)
        for d in self.failed_dirs(result.stdout):
            self.assertTrue(os.path.isfile(os.path.join(d, "Ske.cfg")))
            shutil.rmtree(d)
        left = subprocess.run(["pgrep", "-f", f"{self.dir}/mpiexec"], capture_output=True)
        self.assertEqual(left.stdout, b"")

    def test_failing_run_reports_its_status(self):
        mpiexec = self.launcher(FAKE_FAILING)
        runs = self.runs_of("--quick", "--processes", "2")
        result = self.stress("--quick", "--processes", "2", "--trials", "2",
                             "--mpiexec", mpiexec)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.count(": status 3; run directory"), runs, result.stdout)
        for d in self.failed_dirs(result.stdout):
            shutil.rmtree(d)

    def test_bad_usage(self):
        cases = [
            (["--trials", "0"], "--trials must be at least 1"),
            (["--processes", "2,x"], "--processes: not a list of numbers"),
            (["--mpiexec", os.path.join(self.dir, "none")], "launcher not found"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = self.stress(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertTrue(result.stderr.startswith("stress: error: "), result.stderr)
                self.assertIn(message, result.stderr)
        result = subprocess.run([TOOL, "--program", os.path.join(self.dir, "none")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("no such executable", result.stderr)


if __name__ == "__main__":
    unittest.main()
