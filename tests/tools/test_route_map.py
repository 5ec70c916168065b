"""route-map: one closed line per route from the depot, the refusals."""

import os
import re
import tempfile
import unittest

from tooltest import ToolTest, test_data


class RouteMap(ToolTest):
    tool = "route-map"

    def draw(self, instance, plan_text):
        with tempfile.TemporaryDirectory() as d:
            plan = os.path.join(d, "plan.sol")
            with open(plan, "w") as f:
                f.write(plan_text)
            out = os.path.join(d, "map.svg")
            result = self.run_tool(test_data("vrplib/" + instance), plan, out)
            text = open(out).read() if os.path.exists(out) else None
        return result, text

    def test_each_route_is_a_closed_line_of_its_own_colour(self):
        with open(test_data("vrplib/CMT01.sol")) as f:
            plan = f.read()
        result, text = self.draw("CMT01.vrp", plan)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = re.findall(r'<polyline points="([^"]*)" fill="none" stroke="([^"]*)"', text)
        self.assertEqual(len(lines), 5)
        self.assertEqual(len({colour for _, colour in lines}), 5)
        routes = [line.split(":")[1].split() for line in plan.splitlines()
                  if line.startswith("Route")]
        for (points, _), route in zip(lines, routes):
            points = points.split()
            self.assertEqual(len(points), len(route) + 2)  # depot, customers, depot
            self.assertEqual(points[0], points[-1])
        self.assertEqual(text.count("<circle"), 50)
        self.assertIn("CMT01.vrp: 5 routes, cost 524.61<", text)

    def test_plans_that_do_not_fit_are_refused(self):
        cases = (("Route #1: 1 2 3\n", "customer 4 is in no route"),
                 ("Route #1: 1 2 3 4 5 6 1\n", "appears twice"),
                 ("Route #1: 1 2 3 4 5 6 7\n", "out of range"),
                 ("Cost 3\n", "no 'Route #k:' line"))
        for plan, fragment in cases:
            with self.subTest(fragment):
                result, _ = self.draw("halves.vrp", plan)
                self.assert_error(result, fragment)


if __name__ == "__main__":
    unittest.main()
