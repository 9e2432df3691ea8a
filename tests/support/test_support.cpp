/*
 * Gives the tests their inputs and surroundings: reproducible bars, scratch folders, whole-file
 * reads and writes, and control over the thread setting and the processor mask. random_bars fills
 * a Bars whose arrays all have one length, and run_example5 spreads it and a RunArgs over
 * Example5's long parameter list. The platform differences in line ends, environment and affinity
 * are settled here, so that the tests can share one set of calls.
 */
#include "test_support.h"

#include "barsvm.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <stdlib.h>
#endif

namespace fs = std::filesystem;

namespace {

// Moving average over `length` values starting at bar i towards older bars,
// cut short at the oldest bar.
double average(const std::vector<double> &values, size_t i, size_t length)
{
    // i must lie inside values, or n stays 0 and the division gives NaN. With length 3 at the
    // oldest bar the sum holds one value and is divided by 1, not 3.
    double sum = 0.0;
    size_t n = 0;
    for (size_t k = i; k < values.size() && n < length; k++, n++)
        sum += values[k];
    return sum / (double)n;
}

}  // namespace

Bars random_bars(int count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> step(0.0, 0.0004);
    std::uniform_real_distribution<double> wick(0.0, 0.0006);
    Bars bars;
    size_t n = (size_t)count;
    bars.stamp.resize(n);
    bars.entry.resize(n);
    bars.low.resize(n);
    bars.high.resize(n);
    // Walk from the oldest bar to the newest, index 0 being the newest.
    std::vector<double> close(n);
    double price = 1.3;
    for (size_t k = 0; k < n; k++) {
        // k counts up in time while i counts down: with 100 bars, k = 0 fills index 99 and k = 99
        // fills index 0.
        size_t i = n - 1 - k;
        double open = price;
        price += step(generator);
        close[i] = price;
        bars.entry[i] = price;
        // The wicks are never negative, so the high is at or above both the open and the close,
        // and the low at or below both.
        bars.high[i] = std::fmax(open, price) + wick(generator);
        bars.low[i] = std::fmin(open, price) - wick(generator);
        // One bar a minute; the stamp grows with k, so index 0 carries the latest.
        bars.stamp[i] = 1.7e9 + 60.0 * (double)k;
    }
    static const size_t lengths[3][3] = {{3, 8, 21}, {5, 13, 34}, {2, 6, 18}};
    for (int g = 0; g < 3; g++)
        for (int m = 0; m < 3; m++) {
            // Group g picks the source and m the length: g = 1, m = 2 is series[5], the 34-bar
            // average of the highs.
            std::vector<double> &s = bars.series[3 * g + m];
            s.resize(n);
            const std::vector<double> &source = g == 0 ? close : g == 1 ? bars.high : bars.low;
            for (size_t i = 0; i < n; i++)
                s[i] = average(source, i, lengths[g][m]);
        }
    return bars;
}

int run_example5(const Bars &b, const RunArgs &a, double *prediction_buffer)
{
    return Example5(b.stamp.data(), b.entry.data(), b.low.data(), b.high.data(),
                    b.series[0].data(), b.series[1].data(), b.series[2].data(),
                    b.series[3].data(), b.series[4].data(), b.series[5].data(),
                    b.series[6].data(), b.series[7].data(), b.series[8].data(),
                    a.history_bars, a.predict_bars, a.horizon, a.stop_points,
                    a.target_points, a.point_size, a.spread_points, a.base_name.c_str(),
                    a.svm_c, a.svm_gamma, prediction_buffer, a.export_format,
                    a.scaling_method, a.run_mode, a.extra_output);
}

ScratchDir::ScratchDir()
{
    // The serial separates folders made within one process; the clock and the random number
    // separate processes that run at the same time.
    static std::atomic<unsigned> serial{0};
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::random_device entropy;
    for (;;) {
        std::ostringstream name;
        name << "barsvm-test-" << now << "-" << entropy() << "-" << serial++;
        fs::path candidate = fs::temp_directory_path() / name.str();
        // False means that the folder was already there, so another name is tried; other failures
        // throw instead of looping.
        if (fs::create_directory(candidate)) {
            // Forward slashes on Windows too, to match the "/" that file() adds.
            path = candidate.generic_string();
            return;
        }
    }
}

ScratchDir::~ScratchDir()
{
    // The overload with an error code reports a failed removal there instead of throwing out of a
    // destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string ScratchDir::file(const std::string &name) const
{
    return path + "/" + name;
}

bool file_exists(const std::string &path)
{
    return fs::exists(path);
}

std::string read_file(const std::string &path)
{
    // Binary mode keeps the line ends as stored. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void write_file(const std::string &path, const std::string &contents)
{
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

std::string read_text_file(const std::string &path)
{
    std::string bytes = read_file(path);
#ifdef _WIN32
    std::string text;
    // Only a '\r' directly before a '\n' is dropped; a lone one, even as the last byte, stays.
    for (size_t i = 0; i < bytes.size(); i++)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    return text;
#else
    return bytes;
#endif
}

std::string text_file_bytes(const std::string &text)
{
#ifdef _WIN32
    std::string bytes;
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
#else
    return text;
#endif
}

void threads_setting(const char *value)
{
#ifdef _WIN32
    // A null value deletes the variable, as unsetenv does in the other branch.
    SetEnvironmentVariableA("BARSVM_THREADS", value);
#else
    if (value != nullptr)
        setenv("BARSVM_THREADS", value, 1);
    else
        unsetenv("BARSVM_THREADS");
#endif
}

#ifdef _WIN32
std::vector<int> allowed_processors()
{
    // If the query fails the list comes back empty.
    DWORD_PTR process_mask, system_mask;
    std::vector<int> allowed;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask))
        for (int p = 0; p < (int)(8 * sizeof process_mask); p++)
            if (process_mask >> p & 1)
                allowed.push_back(p);
    return allowed;
}

bool confine(const std::vector<int> &processors)
{
    DWORD_PTR mask = 0;
    // The cast widens the 1 before the shift, so processors above 31 keep their bit in a 64-bit
    // mask.
    for (int p : processors)
        mask |= (DWORD_PTR)1 << p;
    return SetProcessAffinityMask(GetCurrentProcess(), mask) != 0;
}
#else
std::vector<int> allowed_processors()
{
    cpu_set_t set;
    std::vector<int> allowed;
    // Pid 0 means the calling thread.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int p = 0; p < CPU_SETSIZE; p++)
            if (CPU_ISSET(p, &set))
                allowed.push_back(p);
    return allowed;
}

bool confine(const std::vector<int> &processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int p : processors)
        CPU_SET(p, &set);
    // An empty list leaves no processor in the mask; the kernel refuses that and the result is
    // false.
    return sched_setaffinity(0, sizeof set, &set) == 0;
}
#endif
