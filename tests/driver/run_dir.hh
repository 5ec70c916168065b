/*
 * Gives a test its own directory under /tmp and the means to fill it, run the program in it and
 * read back what the program left. The constructor makes the directory and the destructor removes
 * it with its contents. File work goes through paths built by file(), while copying, installing
 * and running go through the shell in sh(), so names must not hold a single quote. out() and err()
 * return what the latest run() wrote, because each run overwrites both files.
 */
#ifndef VRP_TESTS_RUN_DIR_HH
#define VRP_TESTS_RUN_DIR_HH

// A throw-away run directory holding a copy of the program, for tests that
// drive the real executable.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class RunDir {
public:
    RunDir() {
        // A writable array, because mkdtemp replaces the six X in place.
        char tmpl[] = "/tmp/vrp-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    ~RunDir() { sh("rm -rf '" + dir_ + "'"); }

    const std::string& dir() const { return dir_; }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream out(file(name), std::ios::binary);
        out << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void copy_in(const std::string& source, const std::string& name) const {
        sh("cp '" + source + "' '" + file(name) + "'");
    }
    void install_program(const std::string& subdir = "") const {
        std::string target = subdir.empty() ? dir_ : dir_ + "/" + subdir;
        // VRP_BINARY has to be a string literal: it is joined to its neighbours at compile time.
        sh("mkdir -p '" + target + "' && cp '" VRP_BINARY "' '" + target + "/vrp'");
    }

    // Runs `command` inside the directory; output lands in out.txt and err.txt.
    int run(const std::string& command, int timeout_seconds = 120) const {
        // timeout starts a program, not shell syntax, and the redirections bind to the last
        // command. A shell builtin such as ulimit therefore has to be wrapped in sh -c '...'. A
        // run that exceeds its time returns 124.
        return sh("cd '" + dir_ + "' && timeout " + std::to_string(timeout_seconds) + " " +
                  command + " > out.txt 2> err.txt");
    }
    std::string out() const { return read("out.txt"); }
    std::string err() const { return read("err.txt"); }

    static int sh(const std::string& command) {
        int status = std::system(command.c_str());
        // Follows the shell's convention: exit(-1) gives 255, and death by signal 9 gives 128 + 9
        // = 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    std::string dir_;
};

// The lines of a program's output, without their breaks.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

#endif
