// The real program under its own Xvfb: exec to first frame, and a quiet stretch of idling.
//
// Usage: process_probe <label> <program> <folder with the pictures> <idle seconds> <starts>
// Prints one JSON object per line: the start-up times, then the idle figures. The program runs
// in this probe's own environment, so the caller chooses it.
#include <X11/Xlib.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/x11/game_window.hpp"

namespace {

using namespace vantu::bench;

// One thread's counters as the kernel keeps them, running totals since the thread began, so only
// the difference between two samples describes an interval.
struct TaskSample {
    std::string name;
    long long switches = 0;  // voluntary + involuntary
    long long voluntary = 0;
    long long run_ns = 0;
};

// Takes one reading of every thread listed under /proc, keyed by thread id. The map is empty if
// the process has gone; a thread that ends between the listing and the reads keeps its zeros.
std::map<int, TaskSample> sample_tasks(pid_t pid) {
    std::map<int, TaskSample> tasks;
    const std::string base = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr) {
        return tasks;
    }
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const int tid = std::atoi(entry->d_name);
        TaskSample sample;
        std::ifstream status(base + "/" + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            std::istringstream fields(line);
            std::string key;
            long long value = 0;
            fields >> key;
            if (key == "Name:") {
                // Extraction stops at white space, so a thread name with a space in it is cut to
                // its first word.
                fields >> sample.name;
            } else if (key == "voluntary_ctxt_switches:" && (fields >> value)) {
                sample.switches += value;
                sample.voluntary = value;
            } else if (key == "nonvoluntary_ctxt_switches:" && (fields >> value)) {
                sample.switches += value;
            }
        }
        std::ifstream schedstat(base + "/" + entry->d_name + "/schedstat");
        // The first field of schedstat is the time spent on the CPU, in nanoseconds; the rest is
        // left unread.
        schedstat >> sample.run_ns;
        tasks[tid] = sample;
    }
    closedir(dir);
    return tasks;
}

// Scans the status file word by word until the VmRSS key, whose value the kernel gives in kB.
// Returns -1 if the process has gone or has no such line.
long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long value = 0;
            status >> value;
            return value;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: process_probe <label> <program> <folder> <idle seconds> <starts>\n",
                   stderr);
        return 2;
    }
    const std::string label = argv[1];
    // Absolute, since the program is started from inside the pictures' folder.
    char* resolved = realpath(argv[2], nullptr);
    // realpath gives null when the path does not resolve; the argument is then used as it was
    // typed.
    const std::string program = resolved != nullptr ? resolved : argv[2];
    std::free(resolved);
    const std::string folder = argv[3];
    const int idle_seconds = std::atoi(argv[4]);
    const int starts = std::atoi(argv[5]);
    const std::vector<std::string> environment = environment_now();

    const ProbeDisplay probe_display("process_probe");
    Display* display = probe_display.display();
    if (display == nullptr) {
        return 1;
    }

    std::vector<double> to_map;
    std::vector<double> to_frame;
    // Runs starts + 1 times: with starts = 3, rounds 0 to 2 are timed and round 3 gives only the
    // idle figures. With 0 there is just the idle round.
    for (int i = 0; i <= starts; ++i) {
        // Read before launch, so the cost of creating the process is part of both start-up times.
        const auto exec_at = Clock::now();
        const pid_t pid = launch(program, folder, environment);
        Clock::time_point mapped;
        Clock::time_point shown;
        if (first_frame(display, mapped, shown) == 0) {
            std::fprintf(stderr, "process_probe: %s showed no first frame\n", program.c_str());
            end(pid);
            return 1;
        }
        if (i == starts) {
            // The last start stays up for the idle figures.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const auto before = sample_tasks(pid);
            const auto t0 = Clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
            const auto after = sample_tasks(pid);
            // The rates divide by the time measured, not the time asked for, because a sleep can
            // overrun.
            const double seconds = ms_between(t0, Clock::now()) / 1000.0;
            const long rss = resident_kib(pid);
            long long run_ns = 0;
            std::printf(
                "{\"kind\": \"idle\", \"label\": \"%s\", \"seconds\": %.3f, \"rss_kib\": %ld, "
                "\"threads\": [",
                label.c_str(), seconds, rss);
            bool first = true;
            for (const auto& [tid, later] : after) {
                const auto earlier = before.find(tid);
                // A thread missing from the first sample began during the stretch, so its totals
                // count from zero. One that ended before the second sample is not reported at all.
                const TaskSample start = earlier != before.end() ? earlier->second : TaskSample{};
                run_ns += later.run_ns - start.run_ns;
                std::printf(
                    "%s{\"name\": \"%s\", \"main\": %s, \"wakeups_per_s\": %.2f, "
                    "\"voluntary_per_s\": %.2f}",
                    first ? "" : ", ", later.name.c_str(), tid == pid ? "true" : "false",
                    static_cast<double>(later.switches - start.switches) / seconds,
                    static_cast<double>(later.voluntary - start.voluntary) / seconds);
                first = false;
            }
            // Summed over the threads, so it can exceed 1 on several cores. For example,
            // 50,000,000 ns of running in 10 s is 0.05 / 10 = 0.005.
            std::printf("], \"cpu_share\": %.6f}\n", static_cast<double>(run_ns) / 1e9 / seconds);
        } else {
            to_map.push_back(ms_between(exec_at, mapped));
            to_frame.push_back(ms_between(exec_at, shown));
        }
        end(pid);
        // All starts share one display, so the old program is dealt with before the next launch
        // looks for a first frame.
        wait_gone(display);
    }
    // Each list is sorted on its own, so the two medians may come from different starts.
    std::sort(to_map.begin(), to_map.end());
    std::sort(to_frame.begin(), to_frame.end());
    // Without timed starts there is no element to index, and no start-up object is printed.
    // Otherwise it follows the idle object, which the loop's last round has already printed. For
    // an even count the median is the upper middle value: of 4 times, the third smallest.
    if (!to_frame.empty()) {
        std::printf(
            "{\"kind\": \"startup\", \"label\": \"%s\", \"starts\": %zu, "
            "\"map_ms_median\": %.3f, \"frame_ms_median\": %.3f, \"frame_ms_min\": %.3f}\n",
            label.c_str(), to_frame.size(), to_map[to_map.size() / 2],
            to_frame[to_frame.size() / 2], to_frame.front());
    }
    return 0;
}
