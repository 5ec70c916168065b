/*
 * Holds the run's results table open on disk and lends its stream to the statistics object, from a
 * successful open until close takes it back.
 */
#include "driver/ResultsFile.hh"

#include <sys/stat.h>

#include "req/UserStatistics.hh"

namespace Varlo {

namespace {

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool ResultsFile::open(const std::string& path, UserStatistics& stats) {
    if (is_directory(path))
        return false;
    _file.open(path, std::ios::out | std::ios::trunc);
    if (!_file.is_open())
        return false;
    UserStatistics::write_header(_file);
    // Flushing now lets a header that cannot be written fail the open, before stats is given the
    // stream.
    _file.flush();
    if (_file.fail())
        return false;
    _stats = &stats;
    _stats->write_rows_as_recorded(&_file);
    return true;
}

bool ResultsFile::close() {
    if (_stats != nullptr)
        _stats->write_rows_as_recorded(nullptr);
    _stats = nullptr;
    if (!_file.is_open())
        return false;
    UserStatistics::write_footer(_file);
    _file.close();
    return !_file.fail();
}

} // namespace Varlo
