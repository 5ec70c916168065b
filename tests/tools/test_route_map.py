"""route-map: one closed line per route from the depot, the refusals."""

import os
import re
import tempfile
import unittest

from tooltest import ToolTest, test_data


def draw(test, instance, plan_text, *options):
    """route-map's status and picture (None when it drew none) for a plan's text."""
    with tempfile.TemporaryDirectory() as d:
        plan = os.path.join(d, "plan.sol")
        with open(plan, "w") as f:
            f.write(plan_text)
        out = os.path.join(d, "map.svg")
        result = test.run_tool(*options, instance, plan, out)
        if not os.path.exists(out):
            return result, None
        with open(out) as f:
            return result, f.read()


class RouteMap(ToolTest):
    tool = "route-map"

    def draw(self, instance, plan_text):
        return draw(self, test_data("vrplib/" + instance), plan_text)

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


class Drawing(ToolTest):
    tool = "route-map"

    def draw(self, instance, plan_text, *options):
        return draw(self, instance, plan_text, *options)

    def title(self, text):
        return re.search(r'<text x="40" y="22" font-size="15">([^<]*)</text>', text).group(1)

    def test_every_route_has_a_colour_of_its_own(self):
        # One route per customer: 218 routes, each the legend's singular.
        plan = "".join(f"Route #{c}: {c}\n" for c in range(1, 219))
        result, text = self.draw(test_data("vrplib/X-n219-k73.vrp"), plan)
        self.assertEqual(result.returncode, 0, result.stderr)
        colours = re.findall(r'<polyline points="[^"]*" fill="none" stroke="([^"]*)"', text)
        self.assertEqual(len(colours), 218)
        self.assertEqual(len(set(colours)), 218)
        self.assertIn(">route 1: 1 customer, load 1<", text)
        self.assertTrue(self.title(text).startswith("X-n219-k73.vrp: 218 routes, cost "))

    def test_one_route_is_singular(self):
        with open(test_data("vrplib/burma14-geo.sol")) as f:
            result, text = self.draw(test_data("vrplib/burma14-geo.vrp"), f.read())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.title(text), "burma14-geo.vrp: 1 route, cost 3323")
        self.assertIn(">route 1: 13 customers, load 13<", text)

    def test_geo_is_drawn_with_longitude_east_and_latitude_north(self):
        # Node 10 (14.05 N, 98.12 E) is the southernmost and easternmost,
        # node 3 (20.09 N, 92.54 E) the westernmost, node 5 (25.23 N) the northernmost.
        plan = "Route #1: " + " ".join(map(str, range(1, 14))) + "\n"
        result, text = self.draw(test_data("vrplib/burma14-geo.vrp"), plan)
        self.assertEqual(result.returncode, 0, result.stderr)
        dots = [(float(x), float(y)) for x, y in
                re.findall(r'<circle cx="([^"]*)" cy="([^"]*)"', text)]
        customer = {node: dots[node - 2] for node in range(2, 15)}  # customer k is node k + 1
        self.assertEqual(max(customer, key=lambda v: customer[v][0]), 10)
        self.assertEqual(min(customer, key=lambda v: customer[v][0]), 3)
        self.assertEqual(min(customer, key=lambda v: customer[v][1]), 5)  # y grows downwards
        self.assertEqual(max(customer, key=lambda v: customer[v][1]), 10)

    def test_the_title_costs_the_plan_as_the_run_did(self):
        with open(test_data("vrplib/CMT01.sol")) as f:
            routes = "".join(line for line in f if line.startswith("Route"))
        # That plan costs 524.61 exact, 521 under nint, 508 under trunc.
        cases = (("Cost 524.611\n", (), "cost 524.61", ""),
                 ("Cost 524.61\n", (), "cost 524.61", ""),
                 ("Cost 521\n", (), "cost 521 (--round nint)", ""),
                 ("Cost 508\n", (), "cost 508 (--round trunc)", ""),
                 ("", (), "cost 524.61", ""),
                 ("Cost 521\n", ("--round", "trunc"), "cost 508 (--round trunc)", ""),
                 ("Cost 600\n", (), "cost 521 (--round nint)", "the Cost line says 600"))
        for cost, options, fragment, warning in cases:
            with self.subTest(cost=cost, options=options):
                result, text = self.draw(test_data("vrplib/CMT01.vrp"), routes + cost,
                                         *options)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.title(text), "CMT01.vrp: 5 routes, " + fragment)
                if warning:
                    self.assertIn(warning, result.stderr)
                else:
                    self.assertEqual(result.stderr, "")

    def test_an_instance_without_coordinates_is_refused(self):
        with open(test_data("vrplib/halves.sol")) as f:
            result, _ = self.draw(test_data("vrplib/halves-full-matrix.vrp"), f.read())
        self.assert_error(result, "no coordinates to draw")


if __name__ == "__main__":
    unittest.main()
