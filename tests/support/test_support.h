// Shared helpers of the test suites: generated bars, an Example5 call with
// named arguments, scratch folders and whole-file reads.
#ifndef BARSVM_TESTS_TEST_SUPPORT_H
#define BARSVM_TESTS_TEST_SUPPORT_H

#include <string>
#include <vector>

// The host's arrays, index 0 the newest bar.
struct Bars {
    std::vector<double> stamp, entry, low, high;
    std::vector<double> series[9];  // series1_a, series1_b, ... series3_c
};

// `count` bars of a seeded random walk around 1.3 with highs and lows, the
// nine feature series being moving averages of several lengths of the
// closes and highs and lows, so that the labels and features vary.
Bars random_bars(int count, unsigned seed);

// The scalar arguments of Example5, with defaults that make a small valid
// training run.
struct RunArgs {
    int history_bars = 0;
    int predict_bars = 0;
    int horizon = 10;
    int stop_points = 20;
    int target_points = 20;
    double point_size = 0.0001;
    int spread_points = 2;
    std::string base_name;
    double svm_c = 1.0;
    double svm_gamma = 0.0;
    int export_format = 0;
    int scaling_method = 1;
    int run_mode = 1;
    int extra_output = 0;
};

// Calls Example5 with the arrays of `bars` and the arguments of `args`.
int run_example5(const Bars &bars, const RunArgs &args, double *prediction_buffer);

// A new empty folder under the system's temporary folder, removed with
// everything in it when the returned guard goes out of scope.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    std::string path;
    // path + "/" + name
    std::string file(const std::string &name) const;
};

bool file_exists(const std::string &path);
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &contents);

// BARSVM_THREADS as the library reads it; null removes it.
void threads_setting(const char *value);

// The processors that the process may run on now, by number, and a way to
// confine it to some of them (on Linux the calling thread, whose mask the
// library reads and a child process started from it takes).
std::vector<int> allowed_processors();
bool confine(const std::vector<int> &processors);

// The file's contents with the "\r\n" line ends of a Windows text file
// read back as "\n"; elsewhere the contents as they are.
std::string read_text_file(const std::string &path);

// The text as a file written in text mode holds it on this platform: "\n"
// becomes "\r\n" on Windows.
std::string text_file_bytes(const std::string &text);

#endif
