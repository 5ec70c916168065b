"""vrplib2vrp: the bundled instances come out byte for byte; bad files are refused."""

import os
import tempfile
import unittest

from tooltest import ToolTest, data, test_data


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Conversion(ToolTest):
    tool = "vrplib2vrp"

    def test_reproduces_bundled_instances(self):
        # CMT06 has DISTANCE and SERVICE_TIME, CMT01 and tiny have neither.
        for vrp, best, txt in (("CMT01.vrp", "524.61", "CMT01.txt"),
                               ("CMT06.vrp", "555.43", "CMT06.txt"),
                               ("tiny.vrp", "40.02", "tiny.txt")):
            with self.subTest(vrp):
                result = self.run_tool(data(vrp), best)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                self.assertEqual(result.stdout.encode(), read(test_data(txt)))

    def test_writes_out_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "CMT06.txt")
            result = self.run_tool(data("CMT06.vrp"), "555.43", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout, "")
            self.assertEqual(read(out), read(test_data("CMT06.txt")))

    def test_depot_taken_from_depot_section(self):
        # Node 4 is the depot; the others keep their file order.
        result = self.run_tool(data("vrplib-depot-not-first.vrp"), "12.5")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "6 10 999999 0 12.5\n8 9\n5 5 5\n"
                         "1 1 4\n2 8 3\n9 2 2\n5 0 3\n9 6 4\n")

    def test_warns_when_no_plan_of_16_routes_fits(self):
        for name, fragment in (
                ("vrplib-more-than-16-routes.vrp",
                 "total demand 170 needs more than 16 routes"),
                ("vrplib-demand-above-capacity.vrp",
                 "demand 11 exceeds the capacity 10")):
            with self.subTest(name):
                result = self.run_tool(data(name), "1")
                self.assertEqual(result.returncode, 0)
                self.assertTrue(result.stdout)
                self.assertEqual(result.stderr.count("\n"), 1)
                self.assertIn("vrplib2vrp: warning: ", result.stderr)
                self.assertIn(fragment, result.stderr)


class BadInput(ToolTest):
    tool = "vrplib2vrp"

    def test_refused_files(self):
        cases = [
            ("vrplib-fractional-coordinate.vrp",
             "line 10: x coordinate '2.50000' is not an integer"),
            ("vrplib-fractional-service-time.vrp",
             "SERVICE_TIME '2.5' is not an integer"),
            ("vrplib-no-demand-section.vrp", "missing DEMAND_SECTION"),
            ("vrplib-no-depot-section.vrp", "missing DEPOT_SECTION"),
            ("vrplib-no-capacity.vrp", "missing CAPACITY"),
            ("vrplib-explicit-weights.vrp",
             "EDGE_WEIGHT_TYPE EXPLICIT is not supported"),
            ("vrplib-missing-node.vrp",
             "NODE_COORD_SECTION has 6 nodes, DIMENSION is 7"),
            ("vrplib-duplicate-node.vrp", "node 5 appears twice"),
            ("vrplib-node-out-of-range.vrp", "node id 8 out of range 1..7"),
            ("vrplib-two-depots.vrp", "a second depot (node 4)"),
            ("vrplib-depot-demand.vrp", "the depot (node 1) has demand 2"),
            ("no-such-file.vrp", "cannot read"),
        ]
        for name, fragment in cases:
            with self.subTest(name):
                self.assert_error(self.run_tool(data(name), "40.02"), name,
                                  fragment)

    def test_bad_best_known_cost(self):
        for best in ("abc", "-1", "nan", ""):
            with self.subTest(best):
                self.assert_error(self.run_tool(data("tiny.vrp"), best),
                                  "BEST_KNOWN_COST")

    def test_no_out_file_on_error(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "out.txt")
            result = self.run_tool(data("vrplib-two-depots.vrp"), "1", out)
            self.assertEqual(result.returncode, 2)
            self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
