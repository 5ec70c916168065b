"""The reader: every form vrp-solve reads, each leg as TSPLIB defines it."""

import math
import subprocess

import pytest

from conftest import vrplib
from vrpsolve import VrplibError, parse_sol, parse_vrplib, read_vrplib, vrplib_text

LAYOUTS = ("full-matrix", "lower-row", "lower-diag-row", "upper-row", "upper-diag-row")


def two_points(kind, a, b):
    return parse_vrplib(f"""DIMENSION : 2
EDGE_WEIGHT_TYPE : {kind}
CAPACITY : 1
NODE_COORD_SECTION
1 {a[0]} {a[1]}
2 {b[0]} {b[1]}
DEMAND_SECTION
1 0
2 1
DEPOT_SECTION
1
-1
""")


@pytest.mark.parametrize("kind, a, b, length", [
    ("EUC_2D", (0, 0), (3, 4), 5.0),
    ("EUC_2D", (0, 0), (1, 1), math.sqrt(2)),
    ("CEIL_2D", (0, 0), (1, 1), 2.0),
    ("CEIL_2D", (0, 0), (3, 4), 5.0),
    # sqrt(100 / 10) = 3.16: the nearest integer 3 falls short, so 4.
    ("ATT", (0, 0), (10, 0), 4.0),
    # sqrt((900 + 100) / 10) = 10 exactly.
    ("ATT", (0, 0), (30, 10), 10.0),
    # One degree of latitude on TSPLIB's sphere: 111.3 km, plus one, truncated.
    ("GEO", (10.0, 20.0), (11.0, 20.0), 112.0),
    # 30 minutes are half a degree, not three tenths.
    ("GEO", (10.0, 20.0), (10.30, 20.0), 56.0),
])
def test_leg_lengths_of_each_edge_weight_type(kind, a, b, length):
    inst = two_points(kind, a, b)
    assert inst.distance(0, 1) == pytest.approx(length, abs=1e-12)


@pytest.mark.parametrize("rounding, length", [
    ("none", math.sqrt(2)), ("nint", 1.0), ("trunc", 1.0), ("one-decimal", 1.4)])
def test_roundings(rounding, length):
    assert two_points("EUC_2D", (0, 0), (1, 1)).distance(0, 1, rounding) == length


def test_every_layout_gives_the_matrix_of_the_coordinates():
    euclid = read_vrplib(vrplib("halves.vrp"))
    for layout in LAYOUTS:
        inst = read_vrplib(vrplib(f"halves-{layout}.vrp"))
        assert inst.weight_format == layout.upper().replace("-", "_")
        for i in range(7):
            for j in range(7):
                assert inst.distance(i, j) == pytest.approx(euclid.distance(i, j), abs=1e-9), \
                    (layout, i, j)
        # Display data or coordinates, when the file has them, are the picture's points.
        assert inst.coordinates in (None, euclid.coordinates)


@pytest.mark.parametrize("instance, solution, rounding, cost", [
    ("CMT01.vrp", "CMT01.sol", "none", 524.61),
    ("halves.vrp", "halves.sol", "none", 40.446308),
    # TSPLIB's optimal tour of burma14 is 3323 km.
    ("burma14-geo.vrp", "burma14-geo.sol", "none", 3323),
])
def test_best_known_plans_cost_what_they_are_known_to(instance, solution, rounding, cost):
    inst = read_vrplib(vrplib(instance))
    with open(vrplib(solution)) as f:
        routes, _ = parse_sol(f.read())
    assert inst.plan_cost(routes, rounding) == pytest.approx(cost, abs=0.005)
    assert inst.violations(routes, rounding) == []


def test_the_depot_is_point_zero_wherever_the_file_puts_it():
    text = """DIMENSION : 3
EDGE_WEIGHT_TYPE : EUC_2D
CAPACITY : 5
NODE_COORD_SECTION
1 0 0
2 10 0
3 0 3
DEMAND_SECTION
1 2
2 0
3 1
DEPOT_SECTION
2
-1
"""
    inst = parse_vrplib(text)
    assert inst.nodes == [2, 1, 3]
    assert inst.demands == [0, 2, 1]
    assert inst.coordinates[0] == (10.0, 0.0)
    assert inst.distance(0, 1) == 10.0


def test_geo_maps_longitude_east_and_latitude_north():
    inst = read_vrplib(vrplib("burma14-geo.vrp"))
    points = inst.map_points()
    # Node 5 (25.23 N, 97.24 E) is the northernmost; node 3 (20.09, 92.54) the westernmost.
    assert max(range(len(points)), key=lambda k: points[k][1]) == inst.nodes.index(5)
    assert min(range(len(points)), key=lambda k: points[k][0]) == inst.nodes.index(3)


@pytest.mark.parametrize("file, fragment", [
    ("vrplib-unknown-section.vrp", "cannot be honoured"),
    ("vrplib-weights-asymmetric.vrp", "only symmetric weights"),
    ("vrplib-weights-too-few.vrp", "EDGE_WEIGHT_SECTION ends here"),
    ("vrplib-weights-too-many.vrp", "more than the"),
    ("vrplib-two-depots.vrp", "a second depot"),
    ("vrplib-depot-demand.vrp", "the depot (node"),
    ("vrplib-type-cvrptw.vrp", "TYPE"),
    ("vrplib-no-capacity.vrp", "missing CAPACITY"),
    ("vrplib-explicit-no-weight-section.vrp", "missing EDGE_WEIGHT_SECTION"),
    ("vrplib-weights-format-without-explicit.vrp", "needs EDGE_WEIGHT_TYPE EXPLICIT"),
])
def test_refusals_name_the_file_and_what_does_not_fit(file, fragment):
    with pytest.raises(VrplibError) as e:
        read_vrplib(vrplib(file))
    assert str(e.value).startswith(vrplib(file) + ": ")
    assert fragment in str(e.value)


def test_written_data_read_back_exactly():
    coordinates = [(0.1, 0.2), (1.0 / 3.0, 2.5), (1e6 + 0.125, -7)]
    matrix = [[0, 0.1 + 0.2, 2], [0.1 + 0.2, 0, 1e-9], [2, 1e-9, 0]]
    for distances in (None, matrix):
        text = vrplib_text([0, 3, 4], 10, coordinates, distances, max_route_time=99.5,
                           service_time=2)
        inst = parse_vrplib(text)
        assert inst.coordinates == [(x, float(y)) for x, y in coordinates]
        assert (inst.capacity, inst.max_route_time, inst.service_time) == (10, 99.5, 2)
        if distances is not None:
            assert inst.edge_weight_type == "EXPLICIT"
            assert inst.distance(0, 1) == 0.1 + 0.2 and inst.distance(2, 1) == 1e-9


def with_field(kind="EUC_2D", x="0", node="2", demand="1", capacity="5"):
    return f"""DIMENSION : 2
EDGE_WEIGHT_TYPE : {kind}
CAPACITY : {capacity}
NODE_COORD_SECTION
1 0 0
{node} {x} 3
DEMAND_SECTION
1 0
2 {demand}
DEPOT_SECTION
1
-1
"""


REFUSED_NUMBERS = [
    (dict(x="inf"), "are not numbers"),
    (dict(x="nan"), "are not numbers"),
    (dict(x="1_000"), "are not numbers"),
    (dict(x="0x10"), "are not numbers"),
    (dict(x="\uff11"), "are not numbers"),         # a full-width digit
    (dict(x="1e999"), "are not numbers"),
    (dict(node="2.0"), "node number '2.0' is not in 1..2"),
    (dict(node="+2"), "node number '+2' is not in 1..2"),
    (dict(demand="1e0"), "the demand of node 2"),
    (dict(capacity="5.5"), "CAPACITY '5.5' is not a positive integer"),
    (dict(kind="GEO", x="91"), "is not a GEO latitude"),
]
TAKEN_NUMBERS = [
    (dict(x="4e0"), 5.0),
    (dict(x="4."), 5.0),
    (dict(x="+4.000"), 5.0),
    (dict(x="1e-400"), 3.0),       # too small for a double: 0
    (dict(demand="1.0"), 3.0),     # x 0: the demand with a zero fraction is 1
]


@pytest.mark.parametrize("fields, fragment", REFUSED_NUMBERS)
def test_numbers_in_the_forms_vrp_solve_takes_only(fields, fragment):
    with pytest.raises(VrplibError) as e:
        parse_vrplib(with_field(**fields))
    assert fragment in str(e.value)


@pytest.mark.parametrize("fields, length", TAKEN_NUMBERS)
def test_numbers_vrp_solve_takes(fields, length):
    inst = parse_vrplib(with_field(**fields))
    assert inst.distance(0, 1) == length


def test_vrp_solve_takes_and_refuses_the_same(program, tmp_path):
    cases = [(f, False) for f, _ in REFUSED_NUMBERS] + [(f, True) for f, _ in TAKEN_NUMBERS]
    for fields, taken in cases:
        path = tmp_path / "case.vrp"
        path.write_text(with_field(**fields), encoding="utf-8")
        run = subprocess.run([program, str(path), "--generations", "1", "--quiet"],
                             capture_output=True, text=True, timeout=60)
        assert run.returncode == (0 if taken else 2), (fields, run.stderr)
