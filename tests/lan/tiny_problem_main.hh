#ifndef VRP_TESTS_LAN_TINY_PROBLEM_MAIN_HH
#define VRP_TESTS_LAN_TINY_PROBLEM_MAIN_HH

// The main of an MPI test whose cases share the tiny instance: MPI up, the
// instance read into `problem`, the cases, then both taken down again.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Quorra/netstream.hh"
#include "req/Problem.hh"

inline int run_with_tiny_problem(int argc, char** argv, Varlo::Problem*& problem) {
    ::testing::InitGoogleTest(&argc, argv);
    NetStream::init(argc, argv);
    problem = new Varlo::Problem;
    std::ifstream in(std::string(VRP_TEST_DATA) + "/tiny.txt");
    std::string error;
    if (!problem->read(in, "tiny.txt", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const int status = RUN_ALL_TESTS();
    delete problem;
    NetStream::finalize();
    return status;
}

#endif
