#ifndef VARLO_DRIVER_RESULTSFILE_HH
#define VARLO_DRIVER_RESULTSFILE_HH

#include <fstream>
#include <string>

namespace Varlo {

class UserStatistics;

// The results table of a run, written while the run goes on so that a run
// cut short keeps the rows of its finished trials: the file is replaced and
// its header written when the run starts, each trial's row is written and
// flushed as the trial ends, and the footer follows at the end. The finished
// file is byte for byte the table's printed form.
class ResultsFile {
public:
    ResultsFile() = default;
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // Replaces `path` by the table's header and has `stats` write each row it
    // records from now on; false when the file cannot be opened or written.
    bool open(const std::string& path, UserStatistics& stats);
    // Writes the footer and closes the file; false when any part of the
    // table could not be written whole.
    bool close();

private:
    std::ofstream _file;
    UserStatistics* _stats = nullptr;
};

} // namespace Varlo

#endif
