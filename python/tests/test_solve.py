"""solve() end to end: a file, arrays, a matrix, refusals, two processes."""

import math
import random

import pytest

from conftest import vrplib
from vrpsolve import SolveError, parse_csv, parse_json, parse_vrplib, read_vrplib, solve


def served_once(routes, n):
    return sorted(c for r in routes for c in r) == list(range(1, n + 1))


def test_a_file(program):
    inst = read_vrplib(vrplib("CMT01.vrp"))
    result = solve(vrplib("CMT01.vrp"), generations=30, seed=1, trials=2, program=program)
    assert result.status == 0 and result.feasible
    assert served_once(result.routes, 50)
    assert result.cost == pytest.approx(inst.plan_cost(result.routes), abs=1e-6)
    assert inst.violations(result.routes) == []
    assert [t.trial for t in result.trials] == [1, 2]
    assert result.trials[0].seed == 1
    assert min(t.cost for t in result.trials) == pytest.approx(result.cost)
    assert all(t.status == "finished" for t in result.trials)
    # The best known cost is the .sol beside the instance.
    assert result.best_known == pytest.approx(524.61, abs=0.005)
    assert result.gap_percent == pytest.approx(100 * (result.cost / result.best_known - 1))


@pytest.mark.parametrize("rounding", ["none", "nint", "trunc", "one-decimal"])
def test_a_file_with_rounding_costs_as_the_run_does(program, rounding):
    inst = read_vrplib(vrplib("CMT01.vrp"))
    result = solve(vrplib("CMT01.vrp"), generations=20, seed=2, rounding=rounding,
                   best_known=1, program=program)
    assert result.cost == pytest.approx(inst.plan_cost(result.routes, rounding), abs=1e-9)
    assert result.document["round"] == rounding
    if rounding in ("nint", "trunc"):
        assert result.cost == int(result.cost)


def test_the_history_improves_to_each_trials_best(program):
    result = solve(vrplib("CMT01.vrp"), time_limit=1.2, seed=3, best_known=1, progress=0.1,
                   program=program)
    assert result.history, result.log
    trial = result.trials[0]
    costs = [c for _, c in trial.history]
    times = [s for s, _ in trial.history]
    assert costs == sorted(costs, reverse=True) and len(set(costs)) == len(costs)
    assert times == sorted(times)
    assert costs[-1] >= trial.cost - 1e-6
    assert [(1, s, c) for s, c in trial.history] == result.history


def random_points(count, seed):
    rng = random.Random(seed)
    return [(rng.randint(0, 100), rng.randint(0, 100)) for _ in range(count)]


def euclidean_cost(points, routes):
    total = 0.0
    for r in routes:
        stops = [0] + r + [0]
        total += sum(math.dist(points[a], points[b]) for a, b in zip(stops, stops[1:]))
    return total


def test_arrays(program):
    points = random_points(21, 4)
    demands = [0] + [1 + k % 4 for k in range(20)]
    result = solve(coordinates=points, demands=demands, capacity=12, generations=40, seed=4,
                   program=program)
    assert served_once(result.routes, 20)
    assert result.cost == pytest.approx(euclidean_cost(points, result.routes), abs=1e-6)
    for r in result.routes:
        assert sum(demands[c] for c in r) <= 12


def test_numpy_arrays(program):
    np = pytest.importorskip("numpy")
    points = np.array(random_points(16, 5), dtype=float)
    demands = np.array([0] + [2] * 15)
    result = solve(coordinates=points, demands=demands, capacity=np.int64(7), generations=30,
                   seed=5, program=program)
    assert served_once(result.routes, 15)
    assert result.cost == pytest.approx(euclidean_cost(points.tolist(), result.routes),
                                        abs=1e-6)


def test_a_matrix_with_route_time_and_service_times_finds_the_optimum(program):
    # The matrix of halves.vrp, whose optimum 40.446308 needs three routes
    # because of the route-time limit.
    inst = read_vrplib(vrplib("halves.vrp"))
    matrix = [[inst.distance(i, j) for j in range(7)] for i in range(7)]
    result = solve(distances=matrix, demands=inst.demands, capacity=inst.capacity,
                   max_route_time=inst.max_route_time, service_time=[1] * 6,
                   generations=200, seed=6, best_known=40.446308, program=program)
    assert result.cost == pytest.approx(40.446308, abs=1e-5)
    assert len(result.routes) == 3
    for r in result.routes:
        assert inst.route_length(r) + len(r) <= inst.max_route_time + 1e-9


@pytest.mark.parametrize("file, fragment", [
    ("vrplib-unknown-section.vrp", "cannot be honoured"),
    ("vrplib-weights-asymmetric.vrp", "only symmetric weights"),
    ("no-such-file.vrp", "no such file"),
])
def test_a_refused_instance_is_an_exception_with_vrp_solves_message(program, file, fragment):
    with pytest.raises(SolveError) as e:
        solve(vrplib(file), generations=5, program=program)
    assert e.value.status == 2
    assert fragment in str(e.value)
    assert str(e.value).startswith(vrplib(file))


def test_refused_data_is_named_as_the_data(program):
    matrix = [[0, 1, 2], [1, 0, 3], [2, 4, 0]]
    with pytest.raises(SolveError) as e:
        solve(distances=matrix, demands=[0, 1, 1], capacity=5, generations=5, program=program)
    assert str(e.value).startswith("data.vrp: ")
    assert "symmetric" in str(e.value)


@pytest.mark.parametrize("data, fragment", [
    (dict(demands=[0, 1], capacity=3), "coordinates or a distance matrix"),
    (dict(coordinates=[(0, 0), (1, 1)], demands=[1, 1], capacity=3), "the depot"),
    (dict(coordinates=[(0, 0)], demands=[0, 1], capacity=3), "2 points"),
    (dict(distances=[[0, 1], [1, 0]], demands=[0, 1, 1], capacity=3), "3 x 3"),
    (dict(coordinates=[(0, 0), (1, 1), (2, 2)], demands=[0, 1, 1], capacity=3,
          service_time=[1, 2]), "one service time"),
    (dict(coordinates=[(0, 0), (1, 1)], demands=[0, 1], capacity=3, service_time=0.5),
     "not a non-negative integer"),
    (dict(coordinates=[(0, 0), (1, 1)], demands=[0, 1]), "demands and capacity"),
])
def test_data_that_makes_no_instance_is_a_value_error(program, data, fragment):
    with pytest.raises(ValueError) as e:
        solve(generations=5, program=program, **data)
    assert fragment in str(e.value)


def test_an_instance_read_from_a_file_or_from_text(program):
    inst = read_vrplib(vrplib("halves.vrp"))
    result = solve(inst, generations=100, seed=8, program=program)
    assert result.cost == pytest.approx(40.446308, abs=1e-5)
    with open(vrplib("halves.vrp")) as f:
        from_text = parse_vrplib(f.read())
    with pytest.raises(ValueError, match="not read from a file"):
        solve(from_text, generations=5, program=program)


def test_a_bad_option_is_an_exception(program):
    with pytest.raises(SolveError) as e:
        solve(vrplib("CMT01.vrp"), time_limit=-1, program=program)
    assert "--time-limit" in str(e.value)


def test_no_feasible_plan_is_a_result_without_routes(program):
    result = solve(vrplib("demand-above-capacity.vrp"), generations=5, program=program)
    assert result.status == 3 and not result.feasible
    assert result.routes == [] and result.cost is None
    assert len(result.trials) == 1 and result.trials[0].cost is None


def test_a_missing_program():
    with pytest.raises(SolveError) as e:
        solve(vrplib("CMT01.vrp"), program="/nonexistent/vrp-solve")
    assert "cannot start" in str(e.value)


def test_two_processes(program, mpiexec):
    result = solve(vrplib("CMT01.vrp"), generations=30, seed=7, processes=2,
                   program=program, mpiexec=mpiexec)
    assert result.document["processes"] == 2
    assert served_once(result.routes, 50)
    inst = read_vrplib(vrplib("CMT01.vrp"))
    assert result.cost == pytest.approx(inst.plan_cost(result.routes), abs=1e-6)


def test_tables_with_columns_added_later():
    # A reason column, and one this reader does not know, at the end.
    text = ("trial,seed,best_feasible_cost,routes,gap_percent,generation_found,time_found_s,"
            "trial_time_s,generations,status,reason,future\n"
            "1,5,524.61,5,+0.000,12,0.5,1.0,40,finished,best known reached,x\n"
            "2,6,,,,,,1.0,40,finished,time limit,y\n")
    first, second = parse_csv(text)
    assert (first.cost, first.routes, first.gap_percent, first.reason) == (
        524.61, 5, 0.0, "best known reached")
    assert first.extra == {"future": "x"}
    assert second.cost is None and not second.feasible and second.reason == "time limit"


@pytest.mark.parametrize("history", [
    [[0.5, 600], [1.25, 530]],
    [{"time_s": 0.5, "cost": 600}, {"time_s": 1.25, "cost": 530}],
])
def test_documents_with_a_history(history):
    doc = ('{"processes": 1, "trials_run": [{"trial": 1, "seed": 2, "feasible": true, '
           '"cost": 530, "status": "finished", "reason": "stagnation", "history": '
           + str(history).replace("'", '"') + ', "new_field": 1}], "best": null}')
    document, (trial,) = parse_json(doc)
    assert document["processes"] == 1
    assert trial.history == [(0.5, 600.0), (1.25, 530.0)]
    assert trial.reason == "stagnation" and trial.extra == {"new_field": 1}
