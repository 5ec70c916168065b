"""plot-progress: points from vrp-solve's progress log and table, the axis, errors."""

import os
import shutil
import tempfile
import unittest

from tooltest import TOOLS, ToolTest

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
                 ("trial,seed,cost\n1,2,3\n", "no column best_feasible_cost"),
                 ('{"trials_run": 3}', "not a vrp-solve --json document"),
                 (CSV.replace("45.5", "4x"), "line 2: a malformed number"))
        for text, fragment in cases:
            with self.subTest(fragment):
                self.assert_error(self.run_tool("--data", stdin=text), fragment)

    def test_table_gives_the_best_known_cost_its_gaps_imply(self):
        # Trial 3's gap is the smallest: 41.25 / 1.02.
        result = self.run_tool("--data", stdin=CSV)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.endswith("# best_known 40.4411764705882\n"),
                        result.stdout)

    def test_tables_of_every_version_are_read_by_their_column_names(self):
        old = "\n".join(line.rsplit(",", 1)[0] for line in CSV.splitlines()) + "\n"
        newer = "\n".join(line + ("," + ("reason" if k == 0 else "time limit"))
                          for k, line in enumerate(CSV.splitlines())) + "\n"
        for name, text in (("nine columns", old), ("a reason column", newer)):
            with self.subTest(name):
                result = self.run_tool("--data", stdin=text)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("1 1.9 45.5\n3 0.8 41.25\n", result.stdout)

    def test_documents_with_and_without_histories(self):
        trial = ('{"trial": 1, "seed": 7, "feasible": true, "cost": 41.25, '
                 '"time_found_s": 0.8%s}')
        history = ', "history": [[0.2, 60], [0.8, 41.25]]'
        for extra, expected in (("", "1 0.8 41.25\n"), (history, "1 0.2 60\n1 0.8 41.25\n")):
            doc = ('{"best_known": 40.446308, "trials_run": [' + trial % extra + "]}")
            with self.subTest(extra=extra):
                result = self.run_tool("--data", stdin=doc)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, "# trial seconds cost\n" + expected +
                                 "# best_known 40.446308\n")

    def test_every_picture_has_the_best_known_line_and_every_point(self):
        import importlib.machinery
        import importlib.util
        loader = importlib.machinery.SourceFileLoader(
            "plot_progress", os.path.join(TOOLS, "plot-progress"))
        spec = importlib.util.spec_from_loader("plot_progress", loader)
        tool = importlib.util.module_from_spec(spec)
        loader.exec_module(tool)
        # The log's first plan is more than twice the best known cost: a log axis.
        for text, style, logcost in ((CSV, "with points", False), (LOG, "with steps", True)):
            with self.subTest(style):
                points, best_known, per_trial, implied = tool.read_points(text, "input")
                self.assertIsNotNone(best_known)
                low, high = tool.cost_range(points, best_known)
                for _, _, cost in points:
                    self.assertLess(low, cost)
                    self.assertGreater(high, cost)
                self.assertLess(low, best_known)
                self.assertEqual(tool.log_cost_axis(points, best_known, "auto"), logcost)
                script = tool.gnuplot_script(points, best_known, "o.png", "png", "t", False,
                                             per_trial, logcost, implied)
                self.assertIn(style, script)
                self.assertIn("with points", script)
                self.assertIn("title 'best known ", script)
                self.assertEqual("(from gaps)" in script, implied)
                self.assertIn("set logscale y" if logcost else "unset logscale y", script)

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
