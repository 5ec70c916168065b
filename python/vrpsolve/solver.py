"""solve(): one vrp-solve run on a file or on data, its outputs read back."""

import math
import os
import shutil
import subprocess
import tempfile
from dataclasses import dataclass, field

from . import results
from .vrplib import ROUNDINGS, Instance, vrplib_text

# vrp-solve's exit statuses that carry an answer.
_FOUND = 0
_NO_FEASIBLE_PLAN = 3
_STOPPED_BY_SIGNAL = (130, 143)


class SolveError(RuntimeError):
    """vrp-solve refused its input or failed; the message is its own.

    Attributes: status (its exit status, None when it could not start),
    stderr (everything it wrote on standard error)."""

    def __init__(self, message, status=None, stderr=""):
        super().__init__(message)
        self.status = status
        self.stderr = stderr


@dataclass
class Result:
    """What one run found.

    routes: the best feasible plan, each route its customers (1..n, the
    depot 0 left out), [] when no trial found a feasible plan; cost: its cost
    as the run measured it (None without a plan); feasible; trials: one Trial
    per trial (cost, seconds to its best, how it ended, its history);
    history: (trial, seconds, cost) for each improvement of each trial;
    best_known and gap_percent (None when unknown); document: the run's
    --json document; log: its standard error; status: its exit status."""
    routes: list
    cost: object
    trials: list
    history: list
    best_known: object = None
    gap_percent: object = None
    document: dict = field(default_factory=dict)
    log: str = ""
    status: int = 0

    @property
    def feasible(self):
        return self.cost is not None


def _find(name, given, variable):
    path = str(given) if given is not None else os.environ.get(variable)
    if path:
        return path
    found = shutil.which(name)
    # Imported from a checkout: the build beside it.
    beside = os.path.join(os.path.dirname(__file__), "..", "..", "build", name)
    if found is None and name == "vrp-solve" and os.path.isfile(beside):
        found = os.path.abspath(beside)
    if found is None:
        raise SolveError(f"{name} not found: put it on PATH, set {variable}, or pass "
                         f"{'program' if name == 'vrp-solve' else 'mpiexec'}=")
    return found


def _listed(values, what):
    """A plain list from any sequence (numpy arrays included)."""
    if values is None:
        return None
    if hasattr(values, "tolist"):
        values = values.tolist()
    try:
        return list(values)
    except TypeError:
        raise ValueError(f"{what} must be a sequence") from None


def _one_service_time(service_time, customers):
    """vrp-solve takes one service time for every customer: a number, or a
    sequence (customers only, or the depot first with 0) whose values agree."""
    if service_time is None:
        return 0
    values = _listed(service_time, "service_time") if not isinstance(
        service_time, (int, float)) else [service_time]
    if len(values) not in (1, customers, customers + 1):
        raise ValueError(f"service_time: {len(values)} values for {customers} customers")
    if len(values) == customers + 1:
        if values[0] != 0:
            raise ValueError("service_time: the depot (the first value) must have 0")
        values = values[1:]
    distinct = set(float(v) for v in values)
    if len(distinct) > 1:
        raise ValueError("service_time: vrp-solve takes one service time for every "
                         f"customer; got {len(distinct)} different values")
    s = distinct.pop() if distinct else 0.0
    if s < 0 or s != math.floor(s):
        raise ValueError(f"service_time: {s:g} is not a non-negative integer")
    return int(s)


def instance_text(demands, capacity, coordinates=None, distances=None, max_route_time=None,
                  service_time=None, name="data"):
    """The VRPLIB text solve() writes for data: point 0 the depot."""
    demands = _listed(demands, "demands")
    if coordinates is None and distances is None:
        raise ValueError("give coordinates or a distance matrix")
    if coordinates is not None:
        coordinates = [tuple(_listed(p, "a point")) for p in _listed(coordinates, "coordinates")]
        if len(coordinates) != len(demands) or any(len(p) != 2 for p in coordinates):
            raise ValueError(f"coordinates: {len(demands)} points (x, y) are needed, one per "
                             f"demand (the depot first)")
    if distances is not None:
        distances = [_listed(r, "a matrix row") for r in _listed(distances, "distances")]
    if len(demands) < 2:
        raise ValueError("demands: the depot and at least one customer are needed")
    if demands[0] != 0:
        raise ValueError(f"demands: the depot (the first value) must have 0, not {demands[0]}")
    return vrplib_text(demands, capacity, coordinates, distances, max_route_time,
                       _one_service_time(service_time, len(demands) - 1), name=name)


def _read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def _error_message(stderr, status):
    errors = [line[len("vrp-solve: error: "):] for line in stderr.splitlines()
              if line.startswith("vrp-solve: error: ")]
    if errors:
        return "\n".join(errors)
    tail = [line for line in stderr.splitlines() if line.strip()][-3:]
    return f"vrp-solve ended with status {status}" + (": " + " / ".join(tail) if tail else "")


def _history(trials, log):
    """The improvements of each trial: from the document when it has them,
    else the progress lines' samples."""
    history = [(t.trial, s, c) for t in trials for s, c in t.history]
    if history or not trials:
        return history
    sampled = results.parse_progress(log)
    for t in trials:
        t.history = [(s, c) for k, s, c in sampled if k == t.trial]
    return sampled


def solve(instance=None, *, coordinates=None, distances=None, demands=None, capacity=None,
          max_route_time=None, service_time=None, time_limit=None, seed=None, processes=1,
          trials=1, generations=None, rounding=None, vehicles=None, best_known=None,
          stagnation=None, config=None, progress=None, program=None, mpiexec=None,
          extra_args=(), timeout=None):
    """Runs vrp-solve and returns its Result.

    instance: a VRPLIB (or the program's) instance file, or an Instance that
    read_vrplib returned; or, instead, the data: demands (the depot first,
    with 0), capacity, coordinates (one (x, y) per demand; Euclidean legs)
    and/or distances (a symmetric matrix, the depot's row first; with both
    the matrix prices the legs), max_route_time and service_time (one value
    for every customer). Lists, tuples and numpy arrays all do.

    time_limit (seconds per trial), seed, processes (more than one runs
    under mpiexec: one coordinator and processes - 1 islands), trials,
    generations, rounding (none, nint, trunc, one-decimal), vehicles,
    best_known, stagnation, config and progress are vrp-solve's options of
    those names; extra_args go to it as they are. program and mpiexec name
    the executables (default: $VRP_SOLVE and $MPIEXEC, else PATH, else
    for vrp-solve the build/ of the checkout the package was imported from).

    Raises SolveError with vrp-solve's message when it refuses the input or
    fails, ValueError for data that cannot make an instance."""
    data = dict(coordinates=coordinates, distances=distances, demands=demands,
                capacity=capacity, max_route_time=max_route_time, service_time=service_time)
    data_given = any(data[k] is not None for k in ("coordinates", "distances", "demands",
                                                   "capacity"))
    if (instance is None) == (not data_given):
        raise ValueError("give an instance file or the data (demands, capacity and "
                         "coordinates or distances), not both")
    if data_given and (demands is None or capacity is None):
        raise ValueError("the data needs demands and capacity")
    if rounding is not None and rounding not in ROUNDINGS:
        raise ValueError(f"rounding: '{rounding}' is none of {', '.join(ROUNDINGS)}")
    if int(processes) < 1:
        raise ValueError("processes must be at least 1")
    options = (("--time-limit", time_limit), ("--seed", seed), ("--trials", trials),
               ("--generations", generations), ("--round", rounding),
               ("--vehicles", vehicles), ("--best-known", best_known),
               ("--stagnation", stagnation), ("--config", config), ("--progress", progress))
    args = [a for option, value in options if value is not None for a in (option, str(value))]
    args += [str(a) for a in extra_args]
    launcher = [_find("mpiexec", mpiexec, "MPIEXEC"), "-n", str(int(processes))] \
        if int(processes) > 1 else []
    solver = _find("vrp-solve", program, "VRP_SOLVE")

    with tempfile.TemporaryDirectory(prefix="vrpsolve-") as work:
        path = _instance_path(work, instance, data if data_given else None)
        files = {k: os.path.join(work, "run." + k) for k in ("sol", "csv", "json")}
        command = [*launcher, solver, path, "--sol", files["sol"], "--csv", files["csv"],
                   "--json", files["json"], *args]
        status, log = _run(command, timeout)
        # Messages about the data name it as the file it was written to.
        if data_given:
            log = log.replace(work + os.sep, "")
        if status not in (_FOUND, _NO_FEASIBLE_PLAN, *_STOPPED_BY_SIGNAL):
            raise SolveError(_error_message(log, status), status, log)
        texts = {k: _read(f) for k, f in files.items()}
    return _result(texts, log, status)


def _instance_path(work, instance, data):
    """The file vrp-solve reads: the data written into `work`, or the instance's."""
    if data is not None:
        path = os.path.join(work, "data.vrp")
        with open(path, "w", encoding="utf-8") as f:
            f.write(instance_text(**data))
        return path
    if isinstance(instance, Instance):
        if not os.path.isfile(instance.path):
            raise ValueError(f"the Instance was not read from a file ({instance.path}); "
                             f"give its data or write it with vrplib_text")
        return instance.path
    return os.fspath(instance)


def _run(command, timeout):
    """(exit status, standard error) of vrp-solve."""
    try:
        run = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
    except OSError as e:
        raise SolveError(f"{command[0]}: cannot start: {e.strerror}") from None
    except subprocess.TimeoutExpired as e:
        log = e.stderr.decode(errors="replace") if isinstance(e.stderr, bytes) else ""
        raise SolveError(f"vrp-solve did not end within {timeout} s", None, log) from None
    return run.returncode, run.stderr


def _result(texts, log, status):
    """The Result from the run's files: the document first, the table for the
    columns it lacks, the .sol for the plan."""
    document, trials = results.parse_json(texts["json"]) if texts["json"] else ({}, [])
    rows = results.parse_csv(texts["csv"]) if texts["csv"] else []
    for trial, row in zip(trials, rows):
        for name in ("reason", "status"):
            if getattr(trial, name) is None:
                setattr(trial, name, getattr(row, name))
        trial.extra = {**row.extra, **trial.extra}
    trials = trials or rows
    routes, cost = results.parse_sol(texts["sol"]) if texts["sol"] else (None, None)
    best = document.get("best") or {}
    if best.get("cost") is not None:
        cost = best["cost"]
    if not routes:
        routes, cost = [], None
    known = document.get("best_known")
    gap = 100.0 * (cost - known) / known if cost is not None and known else None
    return Result(routes=routes, cost=cost, trials=trials, history=_history(trials, log),
                  best_known=known, gap_percent=gap, document=document, log=log,
                  status=status)
