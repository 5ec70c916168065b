#ifndef VARLO_DRIVER_RUNFILES_HH
#define VARLO_DRIVER_RUNFILES_HH

#include <cstddef>
#include <istream>
#include <string>

namespace Varlo {

// The files of a run: Config.cfg in the executable's directory, and the three
// files its lines name relative to that directory. A full path holds at most
// path_size - 1 characters; every operation reports what did not fit.
class RunFiles {
public:
    static const std::size_t path_size = 200;

    // Finds the directory of the executable from argv[0]; a name without '/'
    // (found through PATH) is resolved through /proc/self/exe.
    bool locate(const char* argv0, std::string& error);
    // Takes `directory` as it is (it must end with '/' or be empty).
    bool locate_directory(const std::string& directory, std::string& error);

    // The directory followed by `name`.
    bool join(const std::string& name, const char* what, std::string& path,
              std::string& error) const;

    // Reads line `number` of Config.cfg (a trailing CR is dropped) and joins it.
    bool read_line(std::istream& config, int number, const char* what, std::string& path,
                   std::string& error) const;

    const std::string& directory() const { return directory_; }

private:
    std::string directory_;
};

} // namespace Varlo

#endif
