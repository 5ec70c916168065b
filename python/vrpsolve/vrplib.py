"""VRPLIB capacitated instances: read every form vrp-solve reads, cost plans as it does.

Point 0 is the depot and the other nodes are the customers 1..n in node
order, as vrp-solve numbers them in its solutions. A leg is measured as the
file's EDGE_WEIGHT_TYPE defines it (TSPLIB's definitions) and then rounded
as vrp-solve's --round says.
"""

import math
import re

ROUNDINGS = ("none", "nint", "trunc", "one-decimal")
EDGE_WEIGHT_TYPES = ("EUC_2D", "CEIL_2D", "GEO", "ATT", "EXPLICIT")
WEIGHT_FORMATS = ("FUNCTION", "FULL_MATRIX", "LOWER_ROW", "LOWER_DIAG_ROW", "UPPER_ROW",
                  "UPPER_DIAG_ROW")
SECTIONS = ("NODE_COORD_SECTION", "DISPLAY_DATA_SECTION", "EDGE_WEIGHT_SECTION",
            "DEMAND_SECTION", "DEPOT_SECTION")
# A route that meets its time limit exactly must not fail on the rounding of its sum.
ROUTE_TIME_TOLERANCE = 1e-9

# TSPLIB's geographical distance: degrees.minutes, the degrees truncated, on
# a sphere of this radius (km), the kilometres truncated after adding one.
_GEO_PI = 3.141592
_GEO_RADIUS = 6378.388


class VrplibError(ValueError):
    """A file that is no instance vrp-solve could read; the message names the file and line."""


def rounded(length, rounding):
    """A leg's length as vrp-solve's --round leaves it."""
    if rounding == "nint":
        return float(math.floor(length + 0.5))
    if rounding == "trunc":
        return float(math.floor(length))
    if rounding == "one-decimal":
        return math.floor(length * 10.0 + 0.5) / 10.0
    return length


def geo_degrees(v):
    """A GEO coordinate (degrees.minutes) in degrees."""
    degrees = math.trunc(v)
    return degrees + 5.0 * (v - degrees) / 3.0


def _geo_radians(v):
    degrees = math.trunc(v)
    return _GEO_PI * (degrees + 5.0 * (v - degrees) / 3.0) / 180.0


def geo_length(xa, ya, xb, yb):
    lat_a, lon_a = _geo_radians(xa), _geo_radians(ya)
    lat_b, lon_b = _geo_radians(xb), _geo_radians(yb)
    q1 = math.cos(lon_a - lon_b)
    q2 = math.cos(lat_a - lat_b)
    q3 = math.cos(lat_a + lat_b)
    c = max(-1.0, min(1.0, 0.5 * ((1.0 + q1) * q2 - (1.0 - q1) * q3)))
    return float(math.floor(_GEO_RADIUS * math.acos(c) + 1.0))


def att_length(dx, dy):
    r = math.sqrt((dx * dx + dy * dy) / 10.0)
    t = math.floor(r + 0.5)
    return float(t + 1 if t < r else t)


def _weights_in(layout, d):
    if layout == "FULL_MATRIX":
        return d * d
    if layout in ("LOWER_ROW", "UPPER_ROW"):
        return d * (d - 1) // 2
    return d * (d + 1) // 2


def _weight_index(layout, d, i, j):
    """Where the weight of nodes i and j (0-based, i != j) sits in file order."""
    if layout == "FULL_MATRIX":
        return i * d + j
    if layout == "UPPER_ROW":
        i, j = min(i, j), max(i, j)
        return i * (d - 1) - i * (i - 1) // 2 + (j - i - 1)
    if layout == "UPPER_DIAG_ROW":
        i, j = min(i, j), max(i, j)
        return i * d - i * (i - 1) // 2 + (j - i)
    if layout == "LOWER_ROW":
        i, j = max(i, j), min(i, j)
        return i * (i - 1) // 2 + j
    i, j = max(i, j), min(i, j)  # LOWER_DIAG_ROW
    return i * (i + 1) // 2 + j


# The forms VRPLIB files write numbers in, as vrp-solve takes them: decimal
# digits with an optional sign and fraction, for a real an exponent; no
# "inf", "nan", "1_000" or hexadecimal.
_DECIMAL = re.compile(r"[+-]?(?:\d+\.?\d*|\.\d+)\Z", re.ASCII)
_DECIMAL_REAL = re.compile(r"[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?\Z", re.ASCII)


def _real(text):
    """A decimal real; one too small for a double is its nearest (0 or a
    subnormal), one too large none."""
    if not _DECIMAL_REAL.match(text):
        return None
    v = float(text)
    return v if math.isfinite(v) else None


def _integer(text):
    """A decimal integer, also with a zero fraction ("10.0"); no exponent."""
    if not _DECIMAL.match(text):
        return None
    v = float(text)
    if not math.isfinite(v) or v != math.floor(v):
        return None
    return int(v)


def _comment_number(text):
    """A COMMENT's number, as vrp-solve reads a best known cost from it."""
    try:
        v = float(text)
    except ValueError:
        return None
    return v if math.isfinite(v) else None


def _node_number(text):
    return int(text) if text.isascii() and text.isdigit() else None


class Instance:
    """One instance, its nodes renumbered: 0 the depot, 1..n the customers.

    Attributes: name, comment, n, capacity, max_route_time (None: no limit),
    service_time, vehicles (None when the file names no fleet),
    edge_weight_type, weight_format, best_known (a numeric COMMENT, else None),
    demands (n + 1 entries, the depot's 0), coordinates ((x, y) per point, or
    None when the file has none: an EXPLICIT file without NODE_COORD_SECTION or
    DISPLAY_DATA_SECTION), nodes (the file's node number of each point).
    """

    def __init__(self, path="instance"):
        self.path = path
        self.name = ""
        self.comment = ""
        self.n = 0
        self.capacity = 0
        self.max_route_time = None
        self.service_time = 0
        self.vehicles = None
        self.edge_weight_type = "EUC_2D"
        self.weight_format = None
        self.best_known = None
        self.demands = []
        self.coordinates = None
        self.nodes = []
        self._x = self._y = None   # by point, as the file gives them
        self._weights = None
        self._dimension = 0

    def length(self, i, j):
        """The unrounded length of the leg between points i and j."""
        if i == j:
            return 0.0
        kind = self.edge_weight_type
        if kind == "EXPLICIT":
            a, b = self.nodes[i] - 1, self.nodes[j] - 1
            return self._weights[_weight_index(self.weight_format, self._dimension, a, b)]
        dx, dy = self._x[j] - self._x[i], self._y[j] - self._y[i]
        if kind == "EUC_2D":
            return math.sqrt(dx * dx + dy * dy)
        if kind == "CEIL_2D":
            return float(math.ceil(math.sqrt(dx * dx + dy * dy)))
        if kind == "ATT":
            return att_length(dx, dy)
        return geo_length(self._x[i], self._y[i], self._x[j], self._y[j])

    def distance(self, i, j, rounding="none"):
        """The leg between points i and j as vrp-solve measures it under `rounding`."""
        return rounded(self.length(i, j), rounding)

    def integral(self, rounding="none"):
        """Whether every leg is an integer under `rounding`."""
        if rounding in ("nint", "trunc"):
            return True
        if self.edge_weight_type in ("CEIL_2D", "GEO", "ATT"):
            return True
        if self.edge_weight_type == "EXPLICIT":
            return all(w == math.floor(w) for w in self._weights)
        return False

    def route_length(self, route, rounding="none"):
        """The travel of one route, closed at the depot."""
        stops = [0] + list(route) + [0]
        return sum(self.distance(a, b, rounding) for a, b in zip(stops, stops[1:]))

    def plan_cost(self, routes, rounding="none"):
        """The travel of a plan; service times are not in the cost. The legs
        are summed in plan order, as vrp-solve sums them."""
        total = 0.0
        for route in routes:
            stops = [0] + list(route) + [0]
            for a, b in zip(stops, stops[1:]):
                total += self.distance(a, b, rounding)
        return total

    def violations(self, routes, rounding="none"):
        """(route number, "load" or "duration", value, limit) for each broken limit.

        A route's duration is its travel plus the service time of each of its
        customers."""
        out = []
        for number, route in enumerate(routes, 1):
            load = sum(self.demands[v] for v in route)
            if load > self.capacity:
                out.append((number, "load", load, self.capacity))
            if self.max_route_time is not None:
                duration = self.route_length(route, rounding) + self.service_time * len(route)
                if duration > self.max_route_time + ROUTE_TIME_TOLERANCE * max(
                        1.0, self.max_route_time):
                    out.append((number, "duration", duration, self.max_route_time))
        return out

    def map_points(self):
        """The points as a map draws them: x to the east and y to the north,
        GEO coordinates (latitude, longitude) turned into longitude and latitude
        in degrees, the longitude shrunk by the cosine of the mean latitude."""
        if self.coordinates is None:
            return None
        if self.edge_weight_type != "GEO":
            return list(self.coordinates)
        lat = [geo_degrees(x) for x, _ in self.coordinates]
        lon = [geo_degrees(y) for _, y in self.coordinates]
        shrink = math.cos(math.radians(sum(lat) / len(lat)))
        return [(o * shrink, a) for a, o in zip(lat, lon)]


class _Reader:
    def __init__(self, path):
        self.path = path
        self.number = 0
        self.section = None
        self.keys = {}
        self.seen_sections = set()
        self.dimension = 0
        self.coords, self.display, self.demands = {}, {}, {}
        self.weights = []
        self.weights_needed = 0
        self.depot = None
        self.depot_closed = False

    def fail(self, what):
        raise VrplibError(f"{self.path}: line {self.number}: {what}")

    def fail_file(self, what):
        raise VrplibError(f"{self.path}: {what}")

    def node_number(self, text):
        node = _node_number(text)
        if node is None or not 1 <= node <= self.dimension:
            self.fail(f"node number '{text}' is not in 1..{self.dimension}")
        return node

    def header(self, key, value):
        if key in self.keys:
            self.fail(f"second {key}")
        if key == "TYPE" and value != "CVRP":
            self.fail(f"TYPE {value} cannot be honoured (only CVRP)")
        elif key == "DIMENSION":
            d = _integer(value)
            if d is None or d < 2:
                self.fail(f"DIMENSION '{value}' is not an integer of at least 2")
            self.dimension = d
        elif key == "EDGE_WEIGHT_TYPE" and value not in EDGE_WEIGHT_TYPES:
            self.fail(f"EDGE_WEIGHT_TYPE {value} cannot be honoured (only EUC_2D, CEIL_2D, "
                      f"GEO, ATT and EXPLICIT)")
        elif key == "EDGE_WEIGHT_FORMAT" and value not in WEIGHT_FORMATS:
            self.fail(f"EDGE_WEIGHT_FORMAT {value} cannot be honoured (only "
                      f"{', '.join(WEIGHT_FORMATS)})")
        elif key == "NODE_COORD_TYPE" and value not in ("TWOD_COORDS", "NO_COORDS"):
            self.fail(f"NODE_COORD_TYPE {value} cannot be honoured")
        elif key == "DISPLAY_DATA_TYPE" and value not in ("COORD_DISPLAY", "TWOD_DISPLAY",
                                                          "NO_DISPLAY"):
            self.fail(f"DISPLAY_DATA_TYPE {value} cannot be honoured")
        elif key == "CAPACITY":
            c = _integer(value)
            if c is None or c < 1:
                self.fail(f"CAPACITY '{value}' is not a positive integer")
            value = c
        elif key == "DISTANCE":
            d = _real(value)
            if d is None or not d > 0:
                self.fail(f"DISTANCE '{value}' is not a positive number")
            value = d
        elif key == "SERVICE_TIME":
            s = _integer(value)
            if s is None or s < 0:
                self.fail(f"SERVICE_TIME '{value}' cannot be honoured (only a non-negative "
                          f"integer)")
            value = s
        elif key == "VEHICLES":
            k = _integer(value)
            if k is None or k < 1:
                self.fail(f"VEHICLES '{value}' is not a positive integer")
            value = k
        elif key not in ("NAME", "COMMENT", "TYPE", "EDGE_WEIGHT_TYPE", "EDGE_WEIGHT_FORMAT",
                         "NODE_COORD_TYPE", "DISPLAY_DATA_TYPE"):
            self.fail(f"key {key} cannot be honoured")
        self.keys[key] = value

    def begin_section(self, word):
        if not self.dimension:
            self.fail(f"{word} before DIMENSION")
        if word not in SECTIONS:
            self.fail(f"section {word} cannot be honoured")
        if word in self.seen_sections:
            self.fail(f"second {word}")
        self.seen_sections.add(word)
        self.section = word
        if word == "EDGE_WEIGHT_SECTION":
            if self.keys.get("EDGE_WEIGHT_TYPE") != "EXPLICIT":
                self.fail("EDGE_WEIGHT_SECTION needs EDGE_WEIGHT_TYPE EXPLICIT before it")
            layout = self.keys.get("EDGE_WEIGHT_FORMAT")
            if layout in (None, "FUNCTION"):
                self.fail("EDGE_WEIGHT_SECTION needs EDGE_WEIGHT_FORMAT FULL_MATRIX, "
                          "LOWER_ROW, LOWER_DIAG_ROW, UPPER_ROW or UPPER_DIAG_ROW before it")
            self.weights_needed = _weights_in(layout, self.dimension)

    def layout(self):
        return f"{self.keys['EDGE_WEIGHT_FORMAT']} and DIMENSION {self.dimension}"

    def close_weights(self):
        if self.section != "EDGE_WEIGHT_SECTION":
            return
        self.section = None
        if len(self.weights) < self.weights_needed:
            self.fail(f"EDGE_WEIGHT_SECTION ends here with {len(self.weights)} of the "
                      f"{self.weights_needed} weights of {self.layout()}")

    def weight_line(self, fields):
        for f in fields:
            w = _real(f)
            if w is None or w < 0:
                self.fail(f"EDGE_WEIGHT_SECTION: weight '{f}' is not a non-negative number")
            if len(self.weights) == self.weights_needed:
                self.fail(f"EDGE_WEIGHT_SECTION: more than the {self.weights_needed} weights "
                          f"of {self.layout()}")
            self.weights.append(w)

    def depot_line(self, fields):
        if len(fields) != 1:
            self.fail("DEPOT_SECTION: expected one node number per line")
        if fields[0] == "-1":
            self.depot_closed = True
            return
        node = self.node_number(fields[0])
        if self.depot is not None:
            self.fail(f"DEPOT_SECTION: a second depot (node {fields[0]}) cannot be honoured")
        self.depot = node

    def node_line(self, fields):
        if self.section == "DEPOT_SECTION":
            if self.depot_closed:
                self.fail("DEPOT_SECTION continues after -1")
            return self.depot_line(fields)
        demands = self.section == "DEMAND_SECTION"
        if len(fields) != (2 if demands else 3):
            self.fail(f"{self.section}: expected " +
                      ("'node demand'" if demands else "'node x y'"))
        node = self.node_number(fields[0])
        table = self.demands if demands else (
            self.display if self.section == "DISPLAY_DATA_SECTION" else self.coords)
        if node in table:
            self.fail(f"{self.section}: node {fields[0]} appears twice")
        if demands:
            d = _integer(fields[1])
            if d is None or d < 0:
                self.fail(f"DEMAND_SECTION: the demand of node {fields[0]} is not a "
                          f"non-negative integer")
            table[node] = d
            return None
        x, y = _real(fields[1]), _real(fields[2])
        if x is None or y is None:
            self.fail(f"{self.section}: the coordinates of node {fields[0]} are not numbers")
        table[node] = (x, y)
        return None

    def line(self, raw):
        fields = raw.split()
        if not fields:
            return
        first = fields[0][:-1] if fields[0].endswith(":") else fields[0]
        if first[:1].isalpha():
            self.close_weights()
            if first.endswith("_SECTION") and len(first) > 8:
                return self.begin_section(first)
            text = raw.strip()
            key, colon, value = text.partition(":")
            if not colon:
                self.fail(f"expected 'KEY : VALUE', found '{text}'")
            self.section = None
            return self.header(key.strip(), value.strip())
        if self.section == "EDGE_WEIGHT_SECTION":
            return self.weight_line(fields)
        if self.section is None:
            self.fail(f"a number outside any section: '{raw.strip()}'")
        return self.node_line(fields)

    def finish(self, inst):
        explicit = self.keys.get("EDGE_WEIGHT_TYPE") == "EXPLICIT"
        layout = self.keys.get("EDGE_WEIGHT_FORMAT")
        if not self.dimension:
            self.fail_file("missing DIMENSION")
        if "EDGE_WEIGHT_TYPE" not in self.keys:
            self.fail_file("missing EDGE_WEIGHT_TYPE")
        if "CAPACITY" not in self.keys:
            self.fail_file("missing CAPACITY")
        if explicit and "EDGE_WEIGHT_SECTION" not in self.seen_sections:
            self.fail_file("missing EDGE_WEIGHT_SECTION (EDGE_WEIGHT_TYPE EXPLICIT)")
        if not explicit and layout not in (None, "FUNCTION"):
            self.fail_file(f"EDGE_WEIGHT_FORMAT {layout} needs EDGE_WEIGHT_TYPE EXPLICIT")
        if not explicit and "NODE_COORD_SECTION" not in self.seen_sections:
            self.fail_file("missing NODE_COORD_SECTION")
        if "DEMAND_SECTION" not in self.seen_sections:
            self.fail_file("missing DEMAND_SECTION")
        if self.depot is None:
            self.fail_file("missing DEPOT_SECTION (or it names no depot)")
        for node in range(1, self.dimension + 1):
            for word, table in (("NODE_COORD_SECTION", self.coords),
                                ("DISPLAY_DATA_SECTION", self.display),
                                ("DEMAND_SECTION", self.demands)):
                if word in self.seen_sections and node not in table:
                    self.fail_file(f"{word} has no line for node {node}")
        if self.demands[self.depot] != 0:
            self.fail_file(f"DEMAND_SECTION: the depot (node {self.depot}) has demand "
                           f"{self.demands[self.depot]}, which cannot be honoured")
        if self.keys["EDGE_WEIGHT_TYPE"] == "GEO":
            for node in range(1, self.dimension + 1):
                lat, lon = self.coords[node]
                if abs(lat) > 90.0 or abs(lon) > 180.0:
                    self.fail_file(f"NODE_COORD_SECTION: node {node} at {lat:.6g} {lon:.6g} "
                                   f"is not a GEO latitude in -90..90 and longitude in "
                                   f"-180..180 (degrees.minutes)")
        if layout == "FULL_MATRIX":
            d = self.dimension
            for i in range(d):
                for j in range(i + 1, d):
                    if self.weights[i * d + j] != self.weights[j * d + i]:
                        self.fail_file(f"EDGE_WEIGHT_SECTION: the weight from node {i + 1} "
                                       f"to node {j + 1} differs from the weight back; only "
                                       f"symmetric weights can be honoured")

        inst.name = self.keys.get("NAME", "")
        inst.comment = self.keys.get("COMMENT", "")
        best = _comment_number(inst.comment)
        inst.best_known = best if best is not None and best > 0 else None
        inst.capacity = self.keys["CAPACITY"]
        inst.max_route_time = self.keys.get("DISTANCE")
        inst.service_time = self.keys.get("SERVICE_TIME", 0)
        inst.vehicles = self.keys.get("VEHICLES")
        inst.edge_weight_type = self.keys["EDGE_WEIGHT_TYPE"]
        inst.weight_format = layout
        inst.nodes = [self.depot] + [v for v in range(1, self.dimension + 1) if v != self.depot]
        inst.n = self.dimension - 1
        inst.demands = [0] + [self.demands[v] for v in inst.nodes[1:]]
        geometry = self.coords or self.display
        if geometry:
            inst.coordinates = [geometry[v] for v in inst.nodes]
        if self.coords:
            inst._x = [self.coords[v][0] for v in inst.nodes]
            inst._y = [self.coords[v][1] for v in inst.nodes]
        inst._weights = self.weights
        inst._dimension = self.dimension
        return inst


def parse_vrplib(text, path="instance"):
    """An Instance from a VRPLIB file's text; VrplibError names what does not fit."""
    reader = _Reader(path)
    lines = text.split("\n")
    for number, raw in enumerate(lines, 1):
        reader.number = number
        if raw.strip() == "EOF":
            break
        reader.line(raw)
    reader.close_weights()
    return reader.finish(Instance(path))


def read_vrplib(path):
    """An Instance from a VRPLIB file."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise VrplibError(f"{path}: cannot read: {e.strerror}") from None
    except UnicodeDecodeError:
        raise VrplibError(f"{path}: not a text file") from None
    return parse_vrplib(text, str(path))


def _number(v):
    """A number as vrp-solve reads it back exactly."""
    v = float(v)
    if not math.isfinite(v):
        raise ValueError(f"{v} is not a finite number")
    return str(int(v)) if v == int(v) and abs(v) < 2 ** 53 else repr(v)


def vrplib_text(demands, capacity, coordinates=None, distances=None, max_route_time=None,
                service_time=0, name="instance", vehicles=None, comment=None):
    """A VRPLIB file of the data: point 0 the depot, demands[0] its 0.

    With a distance matrix the file is EXPLICIT FULL_MATRIX (coordinates, when
    given too, become display data for pictures); else EUC_2D."""
    size = len(demands)
    if distances is not None:
        rows = [list(r) for r in distances]
        if len(rows) != size or any(len(r) != size for r in rows):
            raise ValueError(f"the distance matrix must be {size} x {size} "
                             f"(the depot and the customers)")
    out = [f"NAME : {name}", "TYPE : CVRP", f"DIMENSION : {size}"]
    if comment is not None:
        out.append(f"COMMENT : {comment}")
    if distances is not None:
        out += ["EDGE_WEIGHT_TYPE : EXPLICIT", "EDGE_WEIGHT_FORMAT : FULL_MATRIX"]
    else:
        out.append("EDGE_WEIGHT_TYPE : EUC_2D")
    out.append(f"CAPACITY : {_number(capacity)}")
    if max_route_time is not None:
        out.append(f"DISTANCE : {_number(max_route_time)}")
    if service_time:
        out.append(f"SERVICE_TIME : {_number(service_time)}")
    if vehicles is not None:
        out.append(f"VEHICLES : {int(vehicles)}")
    if coordinates is not None:
        out.append("DISPLAY_DATA_SECTION" if distances is not None else "NODE_COORD_SECTION")
        out += [f"{k} {_number(x)} {_number(y)}" for k, (x, y) in enumerate(coordinates, 1)]
    if distances is not None:
        out.append("EDGE_WEIGHT_SECTION")
        out += [" ".join(_number(w) for w in r) for r in rows]
    out.append("DEMAND_SECTION")
    out += [f"{k} {_number(d)}" for k, d in enumerate(demands, 1)]
    out += ["DEPOT_SECTION", "1", "-1", "EOF"]
    return "\n".join(out) + "\n"
