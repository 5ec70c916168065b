"""bench-solve: a gap table through the real vrp-solve, and its refusals."""

import os
import unittest

from tooltest import ToolTest, test_data

PROGRAM = os.environ.get("VRP_SOLVE", "")


@unittest.skipUnless(PROGRAM, "VRP_SOLVE names no vrp-solve executable")
class Table(ToolTest):
    tool = "bench-solve"

    def test_checked_rows_and_mean_gap(self):
        # Room for the sanitizer build on a busy machine: the table is what is tested.
        result = self.run_tool("--program", PROGRAM, "-n", "1", "-t", "3",
                               test_data("vrplib/halves.vrp"),
                               test_data("vrplib/twenty-full-loads.vrp"),
                               "--", "--generations", "300")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        self.assertTrue(lines[1].startswith("halves.vrp"), lines[1])
        self.assertTrue(lines[1].endswith("yes"), lines[1])
        self.assertIn(" 20 ", lines[2])  # twenty routes, no best known cost
        self.assertTrue(lines[-1].startswith("mean gap over 1 instances: "), lines[-1])

    def test_run_without_a_feasible_plan_fails(self):
        result = self.run_tool("--program", PROGRAM, "-n", "1", "-t", "0.2",
                               test_data("vrplib/demand-above-capacity.vrp"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("no feasible plan", result.stdout)

    def test_bad_input(self):
        self.assert_error(self.run_tool("--program", PROGRAM, "none.vrp"),
                          "none.vrp: no such instance")
        self.assert_error(self.run_tool("--program", "/nonexistent", "x.vrp"),
                          "not an executable")


if __name__ == "__main__":
    unittest.main()
