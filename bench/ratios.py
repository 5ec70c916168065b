#!/usr/bin/env python3
"""Before/after ratios from runs of vrp_bench with --benchmark_format=json.

Usage: vrp_bench --benchmark_format=json [--benchmark_repetitions=N] > run.json
       python3 bench/ratios.py run.json
       python3 bench/ratios.py --before OLD.json... --after NEW.json...

In the first form each benchmark NAME_plain/SIZE is set against NAME/SIZE of
the same run; with repetitions the medians are used. In the second form each
benchmark is set against itself in the runs of another build (bench/before-after
makes them, alternating the builds): medians over every repetition of every
file.
"""
import json
import statistics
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


def all_times(paths):
    """Every repetition's time of each benchmark in the files, in ns."""
    found = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data["benchmarks"]:
            if b.get("run_type", "iteration") != "iteration":
                continue
            ns = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            found.setdefault(b.get("run_name", b["name"]), []).append(ns)
    return found


def before_after(args):
    split = args.index("--after")
    before = all_times(args[1:split])
    after = all_times(args[split + 1:])
    print("| benchmark | before ns/op | after ns/op | before/after |")
    print("|---|---:|---:|---:|")
    for name in sorted(after):
        if name in before:
            b, a = statistics.median(before[name]), statistics.median(after[name])
            print(f"| {name} | {b:,.0f} | {a:,.0f} | {b / a:.2f}x |")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--before" and "--after" in sys.argv:
        before_after(sys.argv[1:])
        return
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
