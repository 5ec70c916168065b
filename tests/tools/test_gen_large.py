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
