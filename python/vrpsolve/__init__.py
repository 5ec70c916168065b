"""Run vrp-solve, the parallel genetic algorithm for capacitated vehicle routing, from Python.

    import vrpsolve
    result = vrpsolve.solve("CMT01.vrp", time_limit=5, seed=1)
    result.cost, result.routes, result.trials, result.history

Standard library only; numpy arrays are taken wherever a sequence is.
"""

from .results import Trial, parse_csv, parse_json, parse_sol
from .solver import Result, SolveError, instance_text, solve
from .vrplib import ROUNDINGS, Instance, VrplibError, parse_vrplib, read_vrplib, vrplib_text

__all__ = ["solve", "Result", "Trial", "SolveError", "instance_text", "read_vrplib",
           "parse_vrplib", "vrplib_text", "Instance", "VrplibError", "ROUNDINGS", "parse_sol",
           "parse_csv", "parse_json"]
__version__ = "0.1.0"
