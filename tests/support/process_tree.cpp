/*
 * Finds the live processes below a given one by reading /proc once into a list and then searching
 * that list by parent number. Each entry found carries its start time, which IsStillRunning later
 * reads again to tell the same process from a newer one under the same number.
 */
#include "support/process_tree.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "support/capture_files.h"

namespace {

struct ProcessStat {
    char state = 0;
    pid_t parent = 0;
    unsigned long long startTime = 0;
};

// /proc/PID/stat after the command's name, which may hold spaces and ')'.
bool ReadStat(pid_t pid, ProcessStat* stat) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    // The last ')' ends the name: in "12 (a) b) S 1 ..." the fields resume at " S 1".
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(line.substr(close + 1));
    long parent = 0;
    rest >> stat->state >> parent;
    std::string skipped;
    for (int field = 5; field < 22; ++field) rest >> skipped;  // to field 22, the start time
    rest >> stat->startTime;
    stat->parent = static_cast<pid_t>(parent);
    // A line cut short, or a field that does not parse, leaves the stream failed and so returns
    // false.
    return static_cast<bool>(rest);
}

std::string CommandLine(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : text) {
        if (c == '\0') c = ' ';
    }
    return text;
}

}  // namespace

std::vector<ProcessEntry> DescendantsOf(pid_t ancestor) {
    struct Seen {
        pid_t pid;
        ProcessStat stat;
    };
    std::vector<Seen> all;
    for (const std::string& entry : ListDirectory("/proc")) {
        // Only all-digit names in /proc are processes, and std::stol would throw on a name such as
        // "self".
        if (entry.empty() || entry.find_first_not_of("0123456789") != std::string::npos) continue;
        Seen seen = {static_cast<pid_t>(std::stol(entry)), {}};
        if (ReadStat(seen.pid, &seen.stat) && seen.stat.state != 'Z') all.push_back(seen);
    }
    std::vector<ProcessEntry> found;
    std::vector<pid_t> parents = {ancestor};
    // Breadth first: each process found joins `parents` and is searched for in turn. The loop goes
    // by index because push_back may move the vector's storage.
    for (size_t next = 0; next < parents.size(); ++next) {
        for (const Seen& seen : all) {
            if (seen.stat.parent != parents[next]) continue;
            found.push_back({seen.pid, seen.stat.startTime, CommandLine(seen.pid)});
            parents.push_back(seen.pid);
        }
    }
    return found;
}

bool IsStillRunning(const ProcessEntry& process) {
    ProcessStat stat;
    return ReadStat(process.pid, &stat) && stat.startTime == process.startTime && stat.state != 'Z';
}
