/*
 * Supplies the shared problem instance and builds the patterns with which death tests recognise a
 * fatal message.
 */
#include "pro_fixtures.hh"

#include <fstream>

#include <gtest/gtest.h>

namespace pro_test {

const Varlo::Problem& tiny_problem() {
    // The static initialiser reads the file on the first call. The object is never deleted, so
    // references to it stay valid until the process ends.
    static Varlo::Problem* pbm = [] {
        auto* p = new Varlo::Problem();
        std::ifstream in(std::string(VRP_TEST_DATA) + "/tiny.txt");
        EXPECT_TRUE(in.good());
        in >> *p;
        return p;
    }();
    return *pbm;
}

std::string literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

std::string fatal_check(const std::string& condition) {
    // The ".*" stands for the function signature between the program prefix and the condition, so
    // callers need not spell it out.
    return literal("vrp: Varlo.pro: ") + ".*" + literal(": check \"" + condition + "\" failed");
}

} // namespace pro_test
