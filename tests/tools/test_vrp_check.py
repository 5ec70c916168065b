"""vrp-check: route decoding, true cost, feasibility and the errors for bad input."""

import unittest

from tooltest import ToolTest, data, test_data

TINY = test_data("tiny.txt")
SEPARATORS = list(range(7, 22))  # tiny has 6 customers: 7..21 separate routes


def tour(*parts):
    return " ".join(map(str, parts))


# The optimum of tiny: 0-1-5-4-0, 0-2-0, 0-3-6-0.
OPTIMUM = tour(1, 5, 4, 7, 2, 8, 3, 6, *SEPARATORS[2:])
OPTIMUM_REPORT = """\
Route #1: 1 5 4
Route #2: 2
Route #3: 3 6
Cost 40.02
Feasible: yes
Gap: +0.01% (best known 40.02)
"""


def sol_routes(path):
    with open(path) as f:
        return [line.strip() for line in f if line.startswith("Route")]


def sol_to_tour(path, n):
    """The giant tour of a CVRPLIB solution file, every route closed."""
    routes = [line.split(":")[1].split() for line in sol_routes(path)]
    numbers, separator = [], n + 1
    for route in routes:
        numbers += route + [str(separator)]
        separator += 1
    return " ".join(numbers + [str(s) for s in range(separator, n + 16)])


class Decoding(ToolTest):
    tool = "vrp-check"

    def test_optimum_of_tiny(self):
        result = self.run_tool(TINY, OPTIMUM)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, OPTIMUM_REPORT)
        self.assertEqual(result.stderr, "")

    def test_route_slots_follow_vehicles(self):
        # Three routes need only two separators with --vehicles 3; the
        # default 16 slots then see a tour that is too short.
        three_slots = tour(1, 5, 4, 7, 2, 8, 3, 6)
        result = self.run_tool("--vehicles", "3", TINY, three_slots)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, OPTIMUM_REPORT)
        default = self.run_tool(TINY, three_slots)
        self.assertEqual(default.returncode, 2)
        self.assertIn("expected 21 (6 customers + 15 separators)", default.stderr)
        self.assertEqual(self.run_tool("--vehicles", "0", TINY, three_slots).returncode, 2)

    def test_same_plan_written_other_ways(self):
        # Empty routes vanish and the rest are numbered consecutively; the
        # route after the last separator is closed at the depot like the others.
        cases = {
            "separators first": tour(7, 8, 9, 1, 5, 4, 10, 2, 11, 12, 3, 6,
                                     *SEPARATORS[6:]),
            "last route unclosed": tour(1, 5, 4, 7, 2, *SEPARATORS[1:], 3, 6),
            "one number per argument": None,
        }
        for name, numbers in cases.items():
            with self.subTest(name):
                args = OPTIMUM.split() if numbers is None else [numbers]
                result = self.run_tool(TINY, *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, OPTIMUM_REPORT)

    def test_tour_from_program_line_on_stdin_and_in_file(self):
        line = ("Solucion:  1  5  4  7  2  8  3  6  9 10 11 12 13 14 15 16 "
                "17 18 19 20 21  Fitness: 9.99996e+06")
        result = self.run_tool(TINY, "-", stdin=line + "\n")
        self.assertEqual(result.stdout, OPTIMUM_REPORT)
        # A whole run's output: clear codes, state blocks, banner.
        result = self.run_tool(test_data("CMT01.txt"), data("run-display.txt"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Route #5: 18 13 41 40 19 42 17 4 47\nCost 524.61\n"
                      "Feasible: yes\n", result.stdout)

    def test_best_known_solutions_are_feasible_at_their_cost(self):
        for name, cost in (("CMT01", "524.61"), ("CMT06", "555.43")):
            with self.subTest(name):
                numbers = sol_to_tour(data(f"{name}.sol"), 50)
                result = self.run_tool("--strict", test_data(f"{name}.txt"),
                                       numbers)
                self.assertEqual(result.returncode, 0, result.stdout)
                self.assertIn(f"\nCost {cost}\nFeasible: yes\n", result.stdout)
                self.assertIn("Gap: +0.00%", result.stdout)
                expected = sol_routes(data(f"{name}.sol"))
                self.assertEqual(result.stdout.splitlines()[:len(expected)],
                                 expected)


class Feasibility(ToolTest):
    tool = "vrp-check"

    def test_capacity_violation(self):
        one_route = tour(1, 2, 3, 4, 5, 6, *SEPARATORS)
        result = self.run_tool(TINY, one_route)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, """\
Route #1: 1 2 3 4 5 6
Cost 41.69
Feasible: no
Infeasible route #1: load 21 > capacity 10 (+11)
Gap: +4.17% (best known 40.02)
""")
        strict = self.run_tool("--strict", TINY, one_route)
        self.assertEqual(strict.returncode, 1)
        self.assertEqual(strict.stdout, result.stdout)

    def test_duration_counts_service_time_but_cost_does_not(self):
        # Limit 20, service time 1: route 1 lasts 19.25 + 3 x 1.
        result = self.run_tool("--strict", data("tiny-route-limit.txt"), OPTIMUM)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Cost 40.02\nFeasible: no\n"
                      "Infeasible route #1: duration 22.25 > max route time 20 "
                      "(+2.25)\nGap:", result.stdout)

    def test_duration_exactly_at_the_limit_is_feasible(self):
        result = self.run_tool("--strict", data("tiny-route-limit-exact.txt"),
                               OPTIMUM)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("Feasible: yes", result.stdout)

    def test_both_violations_of_cmt01_plan_under_cmt06_limits(self):
        numbers = sol_to_tour(data("CMT01.sol"), 50)
        result = self.run_tool(test_data("CMT06.txt"), numbers)
        self.assertEqual(result.returncode, 0)
        self.assertIn("Feasible: no\n"
                      "Infeasible route #1: duration 209.25 > max route time "
                      "200 (+9.25)\n"
                      "Infeasible route #3: duration 228.52 > max route time "
                      "200 (+28.52)\n"
                      "Gap: -5.55% (best known 555.43)\n", result.stdout)


class BadTour(ToolTest):
    tool = "vrp-check"

    def test_not_a_permutation(self):
        full = OPTIMUM.split()
        cases = [
            ("too short", full[:-1], ["20 numbers, expected 21", "missing: 21"]),
            ("too long", full + ["22"], ["22 at position 22 is out of range 1..21"]),
            ("repeated", full[:-1] + ["1"], ["1 appears twice (positions 1 and 21)"]),
            ("zero", ["0"] + full[1:], ["0 at position 1 is out of range"]),
            ("negative", full[:-1] + ["-3"], ["-3 at position 21 is out of range"]),
            ("not a number", full[:4] + ["x5"] + full[5:],
             ["'x5' at position 5 is not an integer"]),
            ("fraction", ["1.0"] + full[1:], ["'1.0' at position 1"]),
            ("empty line", ["Solucion:  Fitness: 1e+07"], ["no numbers"]),
        ]
        for name, args, fragments in cases:
            with self.subTest(name):
                self.assert_error(self.run_tool(TINY, *args), "tour", *fragments)

    def test_missing_tour_file_and_empty_stdin(self):
        self.assert_error(self.run_tool(TINY, data("no-such-tour.txt")),
                          "no-such-tour.txt: cannot read tour file")
        self.assert_error(self.run_tool(TINY, "-", stdin=""), "no numbers")


class BadInstance(ToolTest):
    tool = "vrp-check"

    def test_malformed_instances(self):
        cases = [
            ("instance-empty.txt", "empty instance file"),
            ("instance-short-header.txt", "line 1: expected 5 fields"),
            ("instance-missing-customer.txt",
             "header says 6 customers, found 5 customer lines"),
            ("instance-extra-line.txt", "line 9: extra line after the 6 customers"),
            ("instance-fractional-coordinate.txt",
             "line 4: x '2.5' is not an integer"),
            ("instance-negative-demand.txt", "line 5: negative demand -5"),
            ("instance-non-numeric-best-cost.txt",
             "line 1: best_known_cost 'forty' is not a number"),
            ("instance-no-customers.txt", "n must be at least 1"),
            ("no-such-instance.txt", "cannot read"),
        ]
        for name, fragment in cases:
            with self.subTest(name):
                self.assert_error(self.run_tool(data(name), OPTIMUM), name,
                                  fragment)


if __name__ == "__main__":
    unittest.main()


class CvrplibSolutions(ToolTest):
    """A CVRPLIB .sol against a VRPLIB instance, as vrp-solve writes them."""
    tool = "vrp-check"

    def test_cmt_solutions_against_their_vrplib_files(self):
        for name, cost in (("CMT01", "524.61"), ("CMT06", "555.43")):
            with self.subTest(name):
                result = self.run_tool("--strict", data(f"{name}.vrp"),
                                       data(f"{name}.sol"))
                self.assertEqual(result.returncode, 0, result.stderr)
                routes = result.stdout.split("Cost")[0].splitlines()
                self.assertEqual(routes, sol_routes(data(f"{name}.sol")))
                self.assertIn(f"Cost {cost}\nFeasible: yes\n", result.stdout)

    def test_real_coordinates_and_rounding(self):
        halves = test_data("vrplib/halves.vrp")
        sol = test_data("vrplib/halves.sol")
        exact = self.run_tool("--strict", halves, sol)
        self.assertEqual(exact.returncode, 0, exact.stderr)
        self.assertIn("Cost 40.45\n", exact.stdout)
        rounded = self.run_tool("--strict", "--round", "nint", halves, sol)
        self.assertEqual(rounded.returncode, 0, rounded.stderr)
        self.assertIn("Cost 41\n", rounded.stdout)

    def test_broken_solutions(self):
        halves = test_data("vrplib/halves.vrp")
        cases = (
            ("Route #1: 1 5 4\nRoute #2: 2 3 6 1\n", "customer 1 appears twice"),
            ("Route #1: 1 5 4\nRoute #2: 2 3\n", "customer 6 is in no route"),
            ("Route #1: 1 5 4 9\nRoute #2: 2 3 6\n", "customer 9 in route #1"),
            ("Route #1: 1 5 x\n", "'x' is not an integer"),
        )
        for text, fragment in cases:
            with self.subTest(fragment):
                self.assert_error(self.run_tool(halves, "-", stdin=text),
                                  fragment)

    def test_rounding_needs_a_vrplib_instance(self):
        self.assert_error(self.run_tool("--round", "nint", TINY, OPTIMUM),
                          "--round nint needs a VRPLIB instance")
