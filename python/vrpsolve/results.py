"""What vrp-solve writes: the CVRPLIB .sol, the --csv table, the --json document,
the progress lines on standard error."""

import csv
import io
import json
import re
from dataclasses import dataclass, field

_REAL = r"[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?"
_ROUTE = re.compile(r"\s*Route\s*#\s*\d+\s*:(.*)\Z")
_COST = re.compile(r"\s*[Cc]ost\s+(" + _REAL + r")\s*\Z")
_PROGRESS = re.compile(r"vrp-solve: trial (\d+) at (" + _REAL + r") s: best feasible (" +
                       _REAL + r")")


def parse_sol(text):
    """(routes, cost or None) of a CVRPLIB solution: "Route #k: c1 c2 ..." lines and a
    "Cost" line; other lines are ignored. Routes is None when there is no Route line."""
    routes, cost, found = [], None, False
    for number, line in enumerate(text.split("\n"), 1):
        line = line.rstrip("\r")
        m = _ROUTE.match(line)
        if m:
            found = True
            try:
                route = [int(tok) for tok in m.group(1).split()]
            except ValueError:
                raise ValueError(f"line {number}: a customer that is not an integer: "
                                 f"'{line.strip()}'") from None
            if route:
                routes.append(route)
            continue
        m = _COST.match(line)
        if m and cost is None:
            cost = float(m.group(1))
    return (routes if found else None), cost


def _number(text):
    if text is None or text == "":
        return None
    try:
        return int(text)
    except ValueError:
        return float(text)


@dataclass
class Trial:
    """One trial's row: its best feasible plan's cost (None when it found none),
    the second and generation it was found, how it ended, and its improvement
    history as (seconds, cost) pairs. Columns vrp-solve adds later land in
    `extra` by name."""
    trial: int
    seed: int
    cost: object = None
    routes: object = None
    gap_percent: object = None
    generation_found: object = None
    time_found: object = None
    trial_time: object = None
    generations: object = None
    status: object = None
    reason: object = None
    history: list = field(default_factory=list)
    extra: dict = field(default_factory=dict)

    @property
    def feasible(self):
        return self.cost is not None


_CSV_NAMES = {"trial": "trial", "seed": "seed", "best_feasible_cost": "cost",
              "routes": "routes", "gap_percent": "gap_percent",
              "generation_found": "generation_found", "time_found_s": "time_found",
              "trial_time_s": "trial_time", "generations": "generations", "status": "status",
              "reason": "reason", "end_reason": "reason"}
_TEXT_COLUMNS = {"status", "reason"}


def parse_csv(text):
    """The Trials of a --csv table, its columns taken by their header names."""
    rows = list(csv.reader(io.StringIO(text)))
    rows = [r for r in rows if r]
    if not rows:
        return []
    header = [h.strip() for h in rows[0]]
    if "trial" not in header:
        raise ValueError("the table has no 'trial' column")
    trials = []
    for number, row in enumerate(rows[1:], 2):
        if len(row) != len(header):
            raise ValueError(f"line {number}: {len(row)} fields, the header has {len(header)}")
        values, extra = {}, {}
        for name, value in zip(header, row):
            key = _CSV_NAMES.get(name)
            if key is None:
                extra[name] = value
            elif key in _TEXT_COLUMNS:
                values[key] = value or None
            else:
                values[key] = _number(value)
        trials.append(Trial(extra=extra, **values))
    return trials


# The shapes an improvement history may take in the document: a list of
# [seconds, cost] pairs or of objects naming them.
_HISTORY_KEYS = ("history", "improvements", "improvement_history")


def _history(value):
    points = []
    for item in value or []:
        if isinstance(item, dict):
            t = item.get("time_s", item.get("time", item.get("seconds")))
            c = item.get("cost")
            if t is None or c is None:
                continue
            points.append((float(t), float(c)))
        elif isinstance(item, (list, tuple)) and len(item) >= 2:
            points.append((float(item[0]), float(item[1])))
    return points


def trial_of_json(row):
    known = {"trial", "seed", "feasible", "cost", "routes", "gap_percent",
             "generation_found", "time_found_s", "trial_time_s", "generations", "status",
             "reason", "end_reason", *_HISTORY_KEYS}
    history = []
    for key in _HISTORY_KEYS:
        if key in row:
            history = _history(row[key])
            break
    return Trial(trial=row.get("trial"), seed=row.get("seed"), cost=row.get("cost"),
                 routes=row.get("routes"), gap_percent=row.get("gap_percent"),
                 generation_found=row.get("generation_found"),
                 time_found=row.get("time_found_s"), trial_time=row.get("trial_time_s"),
                 generations=row.get("generations"), status=row.get("status"),
                 reason=row.get("reason", row.get("end_reason")), history=history,
                 extra={k: v for k, v in row.items() if k not in known})


def parse_json(text):
    """The --json document as a dict, and its Trials."""
    doc = json.loads(text)
    if not isinstance(doc, dict):
        raise ValueError("the document is not a JSON object")
    return doc, [trial_of_json(r) for r in doc.get("trials_run") or []]


def parse_progress(text):
    """(trial, seconds, cost) of each progress line with a feasible plan, the
    repeats of a cost left out: a history sampled at the progress interval."""
    points, last = [], {}
    for line in text.split("\n"):
        m = _PROGRESS.match(line)
        if not m:
            continue
        trial, seconds, cost = int(m.group(1)), float(m.group(2)), float(m.group(3))
        if last.get(trial) == cost:
            continue
        last[trial] = cost
        points.append((trial, seconds, cost))
    return points
