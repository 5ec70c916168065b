#!/usr/bin/env python3
"""Before/after ratios from one run of vrp_bench with --benchmark_format=json.

Usage: vrp_bench --benchmark_format=json [--benchmark_repetitions=N] > run.json
       python3 bench/ratios.py run.json

Each benchmark NAME_plain/SIZE is set against NAME/SIZE of the same run; with
repetitions the medians are used.
"""
import json
import sys


def times(path):
    with open(path) as f:
        data = json.load(f)
    plain, median = {}, {}
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"])
        kind = b.get("run_type", "iteration")
        if kind == "aggregate" and b.get("aggregate_name") != "median":
            continue
        ns = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        if kind == "aggregate":
            median[name] = ns
        else:
            plain.setdefault(name, ns)
    plain.update(median)
    return plain


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    t = times(sys.argv[1])
    print("| benchmark | plain ns/op | incremental ns/op | ratio |")
    print("|---|---:|---:|---:|")
    for name in sorted(t):
        base, _, size = name.partition("/")
        if not base.endswith("_plain"):
            continue
        fast = base[: -len("_plain")] + "/" + size
        if fast in t:
            print(f"| {fast} | {t[name]:.0f} | {t[fast]:.0f} | {t[name] / t[fast]:.1f}x |")


if __name__ == "__main__":
    main()
