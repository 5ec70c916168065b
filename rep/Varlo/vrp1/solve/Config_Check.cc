/*
 * Checks a configuration text line by line and stops at the first line that does not fit.
 * check_config_text splits the text, then passes each line to misfit along with the current
 * section and the counts of numbered lines, which misfit updates as it goes. The reason misfit
 * returns, empty when the line fits, is joined with the line number and a printable excerpt into
 * the error.
 */
#include "solve/Config_Check.hh"

#include <cctype>
#include <cstring>
#include <vector>

namespace Varlo {

namespace {

// The values index kSections and the counts array, so the order here must match the names below.
enum Section { general, selections, intra_operators, inter_operators, lan_configuration };

const char* const kSections[] = {"General", "Selections", "Intra-Operators", "Inter-Operators",
                                 "LAN-configuration"};

// The reader's own limit: its line buffer holds 199 characters.
const std::size_t kLongestLine = 199;

// The cast matters: isspace is undefined for negative values, which a plain char above 0x7f can
// have.
bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Splits at LF, CR and CR LF, as the reader does.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        // CR LF ends one line, not two, which keeps the line numbers in the messages right.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            i++;
        lines.push_back(line);
        line.clear();
    }
    // A last line without a line end still counts, while a text ending in one adds no empty line.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool comment_at(const char* p) { return *p == '#' || (p[0] == '/' && p[1] == '/'); }

// The line as a message shows it: trimmed, cut short, unprintable bytes as '?'.
std::string shown(const std::string& line) {
    std::size_t begin = 0, end = line.size();
    while (begin < end && blank(line[begin]))
        begin++;
    while (end > begin && blank(line[end - 1]))
        end--;
    std::string out;
    for (std::size_t i = begin; i < end && out.size() < 60; i++) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        out += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : (c == '\t' ? ' ' : '?');
    }
    // Measured on the trimmed line, so exactly 60 characters are shown without dots.
    return end - begin > 60 ? out + "..." : out;
}

// The whole word must match, case included: "General" is found, "Generals" and "General:" are not.
int section_named(const char* word, std::size_t length) {
    for (int k = 0; k < 5; k++)
        if (std::strlen(kSections[k]) == length && std::strncmp(word, kSections[k], length) == 0)
            return k;
    return -1;
}

// A number starts at `p`: an optional sign, then a digit.
bool number_at(const char* p) {
    if (*p == '+' || *p == '-')
        p++;
    return digit(*p) || (*p == '.' && digit(p[1]));
}

// Why a line does not fit, or "" when it does. `counts` are the numbered
// lines seen so far by section.
std::string misfit(const std::string& line, int& section, int counts[5]) {
    // Comes first, so even a comment or blank line of 200 characters is refused.
    if (line.size() > kLongestLine)
        return "is longer than 199 characters";
    // The reader would take the mark for part of a section name and miss it.
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return "starts with a byte-order mark (save the file without one)";
    const char* p = line.c_str();
    while (blank(*p))
        p++;
    if (*p == '\0' || comment_at(p))
        return "";
    const char* word_end = p;
    while (*word_end != '\0' && !blank(*word_end))
        word_end++;
    const int named = section_named(p, static_cast<std::size_t>(word_end - p));
    if (named >= 0) {
        section = named;
        return "";
    }
    // Signed and fractional numbers pass this test so that the checks below can give them a more
    // exact reason.
    if (!number_at(p))
        return "is not a section name, a number or a comment (// or #)";
    if (*p == '-' || *p == '+')
        return *p == '-' ? "starts with a negative number (numbers run from 0 up)"
                         : "starts with a sign (numbers run from 0 up)";
    const char* q = p;
    while (digit(*q))
        q++;
    // "12", "12 runs" and "12#x" pass; "12.5" stops at the point and "12abc" at the letter, and
    // both are refused.
    if (*q != '\0' && !blank(*q) && !comment_at(q))
        return "does not start with a whole number";
    // Counts are not reset when a section name appears again, so its limit holds over the whole
    // text.
    counts[section]++;
    const char* rest = q;
    while (blank(*rest))
        rest++;
    switch (section) {
    case general:
    case lan_configuration: {
        const char* name = section == general ? "General" : "LAN-configuration";
        const int most = section == general ? 6 : 3;
        // Only what directly follows the first number is tested: "3 4" is refused, "3 of 4" is
        // not.
        if (number_at(rest))
            return std::string("has more than one number (a ") + name + " line holds one)";
        if (counts[section] > most)
            return std::string("is a ") + (section == general ? "seventh" : "fourth") + " " + name +
                   " value (the section holds " + (section == general ? "six" : "three") + ")";
        return "";
    }
    case selections:
        if (counts[section] > 2)
            return "is a third Selections line (the section holds two: the parents' selection "
                   "and the next generation's)";
        return "";
    // In the operator sections the first whole number is all that is checked, and lines are not
    // limited.
    default:
        return "";
    }
}

} // namespace

bool check_config_text(const std::string& text, const std::string& name, std::string& error) {
    // Numbers before any section name count as General lines.
    int section = general;
    int counts[5] = {0, 0, 0, 0, 0};
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t k = 0; k < lines.size(); k++) {
        const std::string why = misfit(lines[k], section, counts);
        if (why.empty())
            continue;
        error = name + ": not a configuration file: line " + std::to_string(k + 1) + " '" +
                shown(lines[k]) + "' " + why;
        return false;
    }
    return true;
}

} // namespace Varlo
