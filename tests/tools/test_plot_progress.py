"""plot-progress: points from vrp-solve's progress log and table, the axis, errors."""

import os
import shutil
import tempfile
import unittest

from tooltest import ToolTest

LOG = """\
vrp-solve: halves: 6 customers, capacity 10, 16 route slots, best known 40.446308 (halves.sol); 3 processes (2 islands); seed 7
vrp-solve: trial 1 at 0.5 s: no feasible plan yet, 100 gen/s
vrp-solve: trial 1 at 1.0 s: best feasible 90, gap +122.5%, 100 gen/s
vrp-solve: trial 1 at 2.0 s: best feasible 45.5, gap +12.5%, 100 gen/s
vrp-solve: trial 2 at 1.0 s: best feasible 41.25, gap +2.0%, 100 gen/s
vrp-solve: best feasible plan: cost 41.25, 3 routes, gap +2.0% (trial 2, generation 9, 1.00 s)
"""

CSV = """\
trial,seed,best_feasible_cost,routes,gap_percent,generation_found,time_found_s,trial_time_s,generations,status
1,7,45.5,3,+12.5,40,1.900,2.000,400,finished
2,8,,,,,,2.000,400,finished
3,9,41.25,3,+2.0,9,0.800,2.000,400,interrupted
"""


class Points(ToolTest):
    tool = "plot-progress"

    def test_progress_log_points_and_best_known(self):
        result = self.run_tool("--data", stdin=LOG)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "# trial seconds cost\n1 1 90\n1 2 45.5\n"
                                        "2 1 41.25\n# best_known 40.446308\n")

    def test_table_gives_one_point_per_feasible_trial(self):
        result = self.run_tool("--data", "--best-known", "40", stdin=CSV)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "# trial seconds cost\n1 1.9 45.5\n"
                                        "3 0.8 41.25\n# best_known 40\n")

    def test_bad_input(self):
        cases = (("vrp-solve: no feasible plan found\n", "no point"),
                 (CSV.replace("1,7,45.5,3,+12.5", "1,7,45.5"), "line 2: expected 10 fields"),
                 (CSV.replace("45.5", "4x"), "line 2: a malformed number"))
        for text, fragment in cases:
            with self.subTest(fragment):
                self.assert_error(self.run_tool("--data", stdin=text), fragment)

    def test_table_drawn_as_points_and_log_as_marked_steps(self):
        import importlib.machinery
        import importlib.util
        loader = importlib.machinery.SourceFileLoader(
            "plot_progress", os.path.join(os.environ["VRP_TOOLS"], "plot-progress"))
        spec = importlib.util.spec_from_loader("plot_progress", loader)
        tool = importlib.util.module_from_spec(spec)
        loader.exec_module(tool)
        for text, style in ((CSV, "with points"), (LOG, "with steps")):
            points, best_known, per_trial = tool.read_points(text, "input")
            script = tool.gnuplot_script(points, best_known, "o.png", "png", "t", False,
                                         per_trial)
            self.assertIn(style, script)
            self.assertIn("with points", script)

    @unittest.skipUnless(shutil.which("gnuplot"), "gnuplot is not installed")
    def test_png(self):
        for name, text in (("log", LOG), ("table", CSV)):
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                out = os.path.join(d, "p.png")
                result = self.run_tool(out, stdin=text)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(out, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main()
