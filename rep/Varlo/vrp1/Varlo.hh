#ifndef VARLO_HH
#define VARLO_HH

// The whole skeleton: the vehicle routing half (req) and the generic half (pro).
#include "Varlostructures.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"
#include "req/Intra_Operator.hh"
#include "req/UserStatistics.hh"
#include "req/StopCondition_1.hh"
#include "pro/Selection.hh"
#include "pro/Selection_Biased.hh"
#include "pro/Selection_Fitness.hh"
#include "pro/Inter_Operator.hh"
#include "pro/Operator_Pool.hh"
#include "pro/SetUpParams.hh"
#include "pro/Population.hh"
#include "pro/Statistics.hh"
#include "pro/Solver.hh"
#include "pro/Solver_Seq.hh"
#include "pro/Solver_Lan.hh"

#endif
