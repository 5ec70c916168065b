"""vrp-solve, vrp-check, route-map and the Python package cost the same plan
alike: one instance of every form vrp-solve reads, under every rounding."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

from tooltest import HERE, run, test_data

sys.path.insert(0, os.path.join(HERE, "..", "..", "python"))
from vrpsolve import read_vrplib  # noqa: E402

SOLVE = os.environ.get("VRP_SOLVE")

# (instance under tests/data, --round, whether route-map can draw it)
FORMS = (
    ("CMT01.txt", "none", True),               # the program's own format
    ("vrplib/CMT01.vrp", "none", True),        # EUC_2D, exact
    ("vrplib/CMT01.vrp", "nint", True),
    ("vrplib/CMT01.vrp", "trunc", True),
    ("vrplib/CMT01.vrp", "one-decimal", True),
    ("vrplib/ceil-small.vrp", "none", True),
    ("vrplib/att-small.vrp", "none", True),
    ("vrplib/burma14-geo.vrp", "none", True),
    ("vrplib/burma14-geo.vrp", "nint", True),
    ("vrplib/halves-full-matrix.vrp", "none", False),
    ("vrplib/halves-lower-row.vrp", "none", True),      # DISPLAY_DATA_SECTION
    ("vrplib/halves-lower-row.vrp", "nint", True),
    ("vrplib/halves-lower-diag-row.vrp", "none", False),
    ("vrplib/halves-upper-row.vrp", "none", True),      # NODE_COORD_SECTION
    ("vrplib/halves-upper-diag-row.vrp", "none", False),
)

_COST = re.compile(r"^Cost (\S+)$", re.M)
_TITLE = re.compile(r'<text x="40" y="22" font-size="15">[^<]*: \d+ routes?, cost (\S+)'
                    r'(?: \(--round (\S+)\))?</text>')


@unittest.skipUnless(SOLVE, "VRP_SOLVE names no vrp-solve")
class SamePlanSameCost(unittest.TestCase):
    def solve(self, directory, instance, rounding):
        sol = os.path.join(directory, "plan.sol")
        args = [SOLVE, instance, "--generations", "25", "--seed", "1", "--best-known", "1",
                "--quiet", "--sol", sol]
        if rounding != "none":
            args += ["--round", rounding]
        result = subprocess.run(args, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(sol) as f:
            text = f.read()
        routes = [[int(c) for c in line.split(":")[1].split()]
                  for line in text.splitlines() if line.startswith("Route")]
        return sol, routes, float(_COST.search(text).group(1))

    def test_every_form(self):
        for name, rounding, drawable in FORMS:
            with self.subTest(instance=name, round=rounding), \
                    tempfile.TemporaryDirectory() as d:
                instance = test_data(name)
                sol, routes, cost = self.solve(d, instance, rounding)

                check = run("vrp-check", "--strict", "--round", rounding, instance, sol)
                self.assertEqual(check.returncode, 0, check.stderr)
                checked = _COST.search(check.stdout).group(1)
                self.assertAlmostEqual(float(checked), cost, delta=0.005)
                integral = cost == int(cost) and rounding != "one-decimal"
                if integral:
                    self.assertEqual(checked, str(int(cost)))

                picture = os.path.join(d, "map.svg")
                drawn = run("route-map", instance, sol, picture)
                if not drawable:
                    self.assertEqual(drawn.returncode, 2)
                    self.assertIn("no coordinates to draw", drawn.stderr)
                else:
                    self.assertEqual(drawn.returncode, 0, drawn.stderr)
                    self.assertEqual(drawn.stderr, "")
                    with open(picture) as f:
                        title = _TITLE.search(f.read())
                    self.assertIsNotNone(title)
                    self.assertEqual(title.group(1), checked)
                    if name == "vrplib/CMT01.vrp":  # told from the .sol's Cost alone
                        self.assertEqual(title.group(2) or "none", rounding)

                if name.endswith(".vrp"):
                    package = read_vrplib(instance).plan_cost(routes, rounding)
                    self.assertAlmostEqual(package, cost, delta=1e-9 * max(1.0, cost))


if __name__ == "__main__":
    unittest.main()
