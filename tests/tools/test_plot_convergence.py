"""plot-convergence: the table taken from the state blocks, the PNG, and bad input."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from tooltest import TOOLS, ToolTest, data

# Two trials of three reports; the end-of-trial and end-of-run blocks repeat
# the last report and are not counted again.
DISPLAY_TABLE = """\
# trial report iteration best_cost average_cost
1 1 10 1000 10000
1 2 20 700 5000
1 3 30 540 2000
2 1 10 1200 9000
2 2 20 600 4000
2 3 30 530 1000
"""


class Table(ToolTest):
    tool = "plot-convergence"

    def test_table_from_file_and_stdin(self):
        result = self.run_tool("--data", "-i", data("run-display.txt"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, DISPLAY_TABLE)
        self.assertEqual(result.stderr, "")
        with open(data("run-display.txt")) as f:
            piped = self.run_tool("--data", stdin=f.read())
        self.assertEqual(piped.stdout, DISPLAY_TABLE)

    def test_incomplete_last_block_left_out_with_warning(self):
        result = self.run_tool("--data", "-i", data("run-truncated.txt"))
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, DISPLAY_TABLE)
        self.assertIn("warning: ", result.stderr)
        self.assertIn("without 'Current Average cost' left out", result.stderr)

    def test_single_block_asks_for_display_flag(self):
        result = self.run_tool("--data", "-i", data("run-no-display.txt"))
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines()[1:], ["2 1 30 530 1000"])
        self.assertIn("set the display flag", result.stderr)

    def test_bad_input(self):
        cases = [
            ("run-no-state.txt", "no state block found"),
            ("run-malformed-cost.txt",
             "line 36: Current best cost '9.99x+06' is not a number"),
            ("no-such-output.txt", "cannot read"),
        ]
        for name, fragment in cases:
            with self.subTest(name):
                self.assert_error(self.run_tool("--data", "-i", data(name)),
                                  name, fragment)

    def test_data_with_output_file_is_a_usage_error(self):
        result = self.run_tool("--data", "out.png", "-i", data("run-display.txt"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("give no OUTPUT.png", result.stderr)


class Plot(ToolTest):
    tool = "plot-convergence"

    def test_missing_gnuplot_names_the_package(self):
        with tempfile.TemporaryDirectory() as empty:
            result = subprocess.run(
                [sys.executable, os.path.join(TOOLS, self.tool), "-i",
                 data("run-display.txt"), os.path.join(empty, "c.png")],
                capture_output=True, text=True, env={"PATH": empty})
            self.assert_error(result, "gnuplot not found",
                              "apt-get install gnuplot-nox", status=1)
            self.assertFalse(os.path.exists(os.path.join(empty, "c.png")))

    @unittest.skipUnless(shutil.which("gnuplot"), "gnuplot is not installed")
    def test_png_written(self):
        with tempfile.TemporaryDirectory() as tmp:
            # A quote in the name must survive gnuplot's quoting.
            out = os.path.join(tmp, "it's convergence.png")
            result = self.run_tool("-i", data("run-display.txt"), out)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(out, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    @unittest.skipUnless(shutil.which("gnuplot"), "gnuplot is not installed")
    def test_default_output_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            result = self.run_tool("--logscale", "-i", data("run-display.txt"),
                                   cwd=tmp)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(os.path.getsize(os.path.join(tmp, "convergence.png")))


if __name__ == "__main__":
    unittest.main()
