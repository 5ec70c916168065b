// Fuzz target: locating the run directory and reading the three lines of
// Config.cfg. The first byte is the length of the directory prefix that
// follows it; the rest of the input is the contents of Config.cfg.
#include <sstream>
#include <string>

#include "driver/RunFiles.hh"
#include "fuzz_support.hh"

namespace {

const char* const kWhat[] = {"skeleton configuration file", "instance file", "results file"};

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The directory found from an argv[0] ends with '/' and, when argv[0] names
// one, is its prefix up to the last '/'.
void check_locate(const std::string& argv0) {
    if (argv0.find('\0') != std::string::npos)
        return;
    Varlo::RunFiles files;
    std::string error;
    if (!files.locate(argv0.c_str(), error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    const std::string& dir = files.directory();
    FUZZ_CHECK(dir.size() < Varlo::RunFiles::path_size);
    FUZZ_CHECK(!dir.empty() && dir.back() == '/');
    const std::size_t slash = argv0.rfind('/');
    if (slash != std::string::npos)
        FUZZ_CHECK(dir == argv0.substr(0, slash + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return -1;
    const std::string text = vrp_fuzz::text_of(data + 1, size - 1);
    const std::size_t split = data[0] < text.size() ? data[0] : text.size();
    const std::string directory = text.substr(0, split);
    const std::string config_cfg = text.substr(split);

    check_locate(directory);

    Varlo::RunFiles files;
    std::string error;
    const bool located = files.locate_directory(directory, error);
    FUZZ_CHECK(located == (directory.size() < Varlo::RunFiles::path_size));
    if (!located) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(files.directory() == directory);

    std::string path;
    const bool joined = files.join("Config.cfg", "Config.cfg", path, error);
    FUZZ_CHECK(joined == (directory.size() + 10 < Varlo::RunFiles::path_size));
    if (joined)
        FUZZ_CHECK(path == directory + "Config.cfg");

    std::istringstream config(config_cfg);
    for (int number = 1; number <= 3; number++) {
        error.clear();
        path.clear();
        if (!files.read_line(config, number, kWhat[number - 1], path, error)) {
            FUZZ_CHECK(!error.empty());
            FUZZ_CHECK(error.find('\n') == std::string::npos ||
                       directory.find('\n') != std::string::npos);
            break; // the program stops at the first line it cannot use
        }
        // A usable path: the directory, then a non-empty name without a line
        // break or a zero byte, within the path limit.
        FUZZ_CHECK(path.size() < Varlo::RunFiles::path_size);
        FUZZ_CHECK(path.size() > directory.size() && starts_with(path, directory));
        const std::string name = path.substr(directory.size());
        FUZZ_CHECK(name.find('\n') == std::string::npos);
        FUZZ_CHECK(name.find('\0') == std::string::npos);
    }
    return 0;
}
