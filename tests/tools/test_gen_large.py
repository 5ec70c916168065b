"""gen-large: the shared large instances come out byte for byte; the same arguments, the same file."""

import os
import tempfile
import unittest

from tooltest import ToolTest

SHARED = "/work/shared/instances/large"


class Generation(ToolTest):
    tool = "gen-large"

    def test_same_arguments_same_file_other_seed_other_file(self):
        first = self.run_tool("300", "--seed", "3")
        again = self.run_tool("300", "--seed", "3")
        other = self.run_tool("300", "--seed", "4")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(first.stdout, again.stdout)
        self.assertNotEqual(first.stdout, other.stdout)

    def test_instance_shape(self):
        result = self.run_tool("50", "--capacity", "30", "--demand", "2", "5", "--side", "100")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertIn("DIMENSION : 51", lines)
        self.assertIn("CAPACITY : 30", lines)
        coords = lines[lines.index("NODE_COORD_SECTION") + 1:lines.index("DEMAND_SECTION")]
        demands = lines[lines.index("DEMAND_SECTION") + 1:lines.index("DEPOT_SECTION")]
        self.assertEqual(coords[0], "1 50 50")
        self.assertEqual(len(coords), 51)
        for line in coords[1:]:
            node, x, y = map(int, line.split())
            self.assertTrue(0 <= x <= 100 and 0 <= y <= 100, line)
        self.assertEqual(demands[0], "1 0")
        self.assertTrue(all(2 <= int(d.split()[1]) <= 5 for d in demands[1:]))
        self.assertEqual(lines[-3:], ["1", "-1", "EOF"])

    def test_clustered_customers_and_a_depot_at_the_edge(self):
        result = self.run_tool("400", "--customers", "clustered", "--depot", "edge", "--seed", "5")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        coords = lines[lines.index("NODE_COORD_SECTION") + 1:lines.index("DEMAND_SECTION")]
        self.assertEqual(coords[0], "1 0 500")
        points = [tuple(map(int, line.split()[1:])) for line in coords[1:]]
        self.assertEqual(len(points), 400)
        self.assertTrue(all(0 <= x <= 1000 and 0 <= y <= 1000 for x, y in points))
        # Clustered: the customers' mean distance to their nearest other customer is well
        # below that of as many uniform points (about 25 on this square).
        def mean_nearest(ps):
            return sum(min(((a - c) ** 2 + (b - d) ** 2) ** 0.5 for c, d in ps if (c, d) != (a, b)
                           ) for a, b in ps[:100]) / 100.0
        uniform = self.run_tool("400", "--seed", "5").stdout.splitlines()
        upoints = [tuple(map(int, line.split()[1:])) for line in
                   uniform[uniform.index("NODE_COORD_SECTION") + 2:uniform.index("DEMAND_SECTION")]]
        self.assertLess(mean_nearest(points), 0.7 * mean_nearest(upoints))
        corner = self.run_tool("50", "--depot", "corner").stdout.splitlines()
        self.assertEqual(corner[corner.index("NODE_COORD_SECTION") + 1], "1 0 0")

    @unittest.skipUnless(os.path.isdir(SHARED), "the shared large instances are not here")
    def test_reproduces_the_shared_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            for n in (2000, 5000, 10000):
                out = os.path.join(tmp, "L%d.vrp" % n)
                result = self.run_tool(str(n), "-o", out)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(out, "rb") as a, open(os.path.join(SHARED, "L%d.vrp" % n), "rb") as b:
                    self.assertEqual(a.read(), b.read(), n)

    def test_bad_figures_are_refused(self):
        for args in (["0"], ["10", "--demand", "5", "2"], ["10", "--capacity", "3"]):
            with self.subTest(args):
                result = self.run_tool(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertIn("gen-large: error:", result.stderr)


if __name__ == "__main__":
    unittest.main()
