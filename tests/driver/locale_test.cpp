// Runs beside threads that use a locale whose decimal point is a comma: the
// files and predictions of every run equal those of a run in the "C"
// locale, and the host's locales stay as the host set them.
#include "run_test.h"

#include <svm.h>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <locale.h>
#endif

namespace {

void quiet(const char *) {}

const char *const extensions[] = {".mod", ".out", ".rg1", ".rg2", ".csv", ".trn", ".tst"};

// The name of an installed locale whose decimal point is a comma, or "".
std::string comma_locale()
{
    std::string saved = std::setlocale(LC_ALL, nullptr);
    std::string found;
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252",
                             "de-DE", "German"}) {
        if (std::setlocale(LC_NUMERIC, name) == nullptr)
            continue;
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        bool comma = std::string(std::localeconv()->decimal_point) == ",";
        std::setlocale(LC_ALL, saved.c_str());
        if (comma) {
            found = name;
            break;
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
    return found;
}

// One run's outputs: its predictions and its files by extension ("" for a
// file that is not there).
struct Outputs {
    int result = -1;
    std::vector<double> predictions;
    std::vector<std::string> files;
    bool operator==(const Outputs &other) const
    {
        return result == other.result && predictions == other.predictions &&
               files == other.files;
    }
};

// Runs that write every kind of file with numbers in it.
struct RunConfig {
    int scaling_method, extra_output, export_format;
};
const RunConfig run_configs[] = {{1, 2, 3}, {3, 1, 2}};

class LocaleRuns : public RunTest {
protected:
    LocaleRuns() : RunTest(160, 30, 31) { args.horizon = 5; }
    void SetUp() override
    {
        svm_set_print_string_function(quiet);
        comma = comma_locale();
        if (comma.empty())
            GTEST_SKIP() << "no locale with a comma for its decimal point is installed";
        for (const RunConfig &config : run_configs)
            reference.push_back(outputs(config, "reference", 3));
    }
    void TearDown() override { svm_set_print_string_function(nullptr); }

    // A run of `mode` under `config` on the base name `stem` in the scratch
    // folder, which keeps only the model afterwards; mode 2 predicts from the
    // model that an earlier run left.
    Outputs outputs(const RunConfig &config, const std::string &stem, int mode) const
    {
        RunArgs run_args = args;
        run_args.scaling_method = config.scaling_method;
        run_args.extra_output = config.extra_output;
        run_args.export_format = mode == 2 ? 0 : config.export_format;
        run_args.run_mode = mode;
        run_args.base_name = scratch.file(stem);
        Outputs out;
        out.predictions.assign(buffer.size(), untouched);
        out.result = run_example5(bars, run_args, out.predictions.data());
        for (const char *extension : extensions) {
            std::string name = run_args.base_name + extension;
            out.files.push_back(file_exists(name) ? read_file(name) : "");
            // The model stays for a prediction run.
            if (extension != extensions[0])
                std::remove(name.c_str());
        }
        return out;
    }

    // Each of `threads` threads makes `rounds` runs of every config on a base
    // name of its own, in mode 3, then 1 and 2; counts the runs whose outputs
    // differ from the reference.
    int differing_runs(int threads, int rounds) const
    {
        std::atomic<int> differing{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; t++)
            workers.emplace_back([&, t] {
                std::string stem = "thread" + std::to_string(t);
                for (int round = 0; round < rounds; round++)
                    for (size_t c = 0; c < reference.size(); c++) {
                        if (!(outputs(run_configs[c], stem, 3) == reference[c]))
                            differing++;
                        Outputs trained = outputs(run_configs[c], stem, 1);
                        if (trained.result != 0 || trained.files[0] != reference[c].files[0])
                            differing++;
                        Outputs predicted = outputs(run_configs[c], stem, 2);
                        if (predicted.result != 0 ||
                            predicted.predictions != reference[c].predictions)
                            differing++;
                    }
            });
        for (std::thread &worker : workers)
            worker.join();
        return differing.load();
    }

    std::string comma;
    std::vector<Outputs> reference;
};

TEST_F(LocaleRuns, AThreadSwitchingTheProcessLocaleChangesNoRun)
{
    std::atomic<bool> stop{false};
    std::thread switcher([&] {
        while (!stop) {
            std::setlocale(LC_ALL, comma.c_str());
            std::setlocale(LC_ALL, "C");
        }
    });
    int differing = differing_runs(4, 2);
    stop = true;
    switcher.join();
    EXPECT_EQ(0, differing);
}

TEST_F(LocaleRuns, RunsChangeNothingOfTheProcessLocaleThatOtherThreadsUse)
{
    std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, comma.c_str()));
    // As the C runtime names it, which may differ from the name asked for.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> looks{0}, wrong{0};
    std::thread watcher([&] {
        while (!stop) {
            looks++;
            const char *current = std::setlocale(LC_NUMERIC, nullptr);
            if (current == nullptr || numeric != current)
                wrong++;
#ifndef _WIN32
            // What the host's own number formatting gets.
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", 0.5);
            if (std::string(text) != "0,5")
                wrong++;
#endif
        }
    });
    int differing = differing_runs(3, 1);
    stop = true;
    watcher.join();
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(0, differing);
    EXPECT_GT(looks.load(), 0);
    EXPECT_EQ(0, wrong.load()) << "of " << looks.load() << " looks";
}

#ifndef _WIN32
// msvcrt, which the Windows build uses, has no per-thread locale.
TEST_F(LocaleRuns, AThreadInAPerThreadCommaLocaleGetsTheSameFilesAndKeepsItsLocale)
{
    std::vector<bool> same;
    std::string after;
    std::thread host([&] {
        locale_t german = newlocale(LC_ALL_MASK, comma.c_str(), (locale_t)0);
        ASSERT_NE((locale_t)0, german);
        uselocale(german);
        for (size_t c = 0; c < reference.size(); c++) {
            same.push_back(outputs(run_configs[c], "host", 3) == reference[c]);
            same.push_back(outputs(run_configs[c], "host", 1).files[0] == reference[c].files[0]);
            Outputs predicted = outputs(run_configs[c], "host", 2);
            same.push_back(predicted.result == 0 &&
                           predicted.predictions == reference[c].predictions);
        }
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        after = text;
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(german);
    });
    host.join();
    EXPECT_EQ(std::vector<bool>(same.size(), true), same);
    EXPECT_EQ("0,5", after) << "the thread's own locale after the runs";
}
#endif

}  // namespace
