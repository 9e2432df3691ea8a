// A whole training and prediction run with each of its allocations failed in
// turn, the library's own and libsvm's: every trial fails with "Not enough
// memory", which Example5Failure then reads, or completes as the unfailed
// run does, leaves the earlier model as it was unless it completed the new
// one, leaks nothing and leaves the process locale alone.  The sanitizer
// build also catches any bad access.
#include "barsvm.h"

#include "alloc_failure.h"
#include "run_test.h"

#include <svm.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void quiet(const char *) {}

const char *const extensions[] = {".mod", ".scl", ".out", ".trn", ".tst"};

// Under every scaling method, the one that scales nothing included: a
// column statistic without memory must stop the run, not leave its scaling
// step out.
class AllocationSweep : public RunTest, public testing::WithParamInterface<int> {
protected:
    // A few hundred bars, so that every allocation of the run can be tried.
    AllocationSweep() : RunTest(260, 40, 23)
    {
        args.horizon = 5;
        args.run_mode = 3;
        args.extra_output = 1;
        args.export_format = 3;
        args.scaling_method = GetParam();
    }
    void SetUp() override { svm_set_print_string_function(quiet); }
    void TearDown() override { svm_set_print_string_function(nullptr); }

    // The run's files by extension, "" for one that is not there.
    std::vector<std::string> files(const std::string &base) const
    {
        std::vector<std::string> contents;
        for (const char *extension : extensions) {
            std::string name = base + extension;
            contents.push_back(file_exists(name) ? read_file(name) : "");
        }
        return contents;
    }

    void remove_files(const std::string &base) const
    {
        for (const char *extension : extensions)
            std::remove((base + extension).c_str());
    }
};

struct SweepMode {
    const char *name;
    void (*arm)(long nth);
};

const SweepMode sweep_modes[] = {
    {"the Nth allocation", alloc_failure_arm},
    {"the Nth and every later allocation", alloc_failure_arm_from},
};

TEST_P(AllocationSweep, EveryFailedAllocationOfAWholeRunFailsItCleanly)
{
    // The unfailed run, counted.
    RunArgs clean_args = args;
    clean_args.base_name = scratch.file("clean");
    std::vector<double> clean_buffer(buffer.size(), untouched);
    alloc_failure_arm(0);
    ASSERT_EQ(0, run_example5(bars, clean_args, clean_buffer.data()));
    const long total = alloc_failure_count();
    alloc_failure_disarm();
    const std::vector<std::string> clean_files = files(clean_args.base_name);

    // The earlier model, from another C, so that it differs from the new one.
    RunArgs earlier_args = args;
    earlier_args.run_mode = 1;
    earlier_args.export_format = 0;
    earlier_args.svm_c = 4.0;
    ASSERT_EQ(0, run_example5(bars, earlier_args, buffer.data()));
    const std::string model_file = args.base_name + ".mod";
    const std::string earlier_model = read_file(model_file);
    ASSERT_NE(clean_files[0], earlier_model);
    const std::string process_locale = std::setlocale(LC_ALL, nullptr);
    // The thread's failure record, which lives as long as the thread, made
    // before the blocks are counted.
    gFileClose(0);

    for (const SweepMode &mode : sweep_modes) {
        long failed = 0, completed = 0, leaks = 0;
        for (long nth = 1; nth <= total; nth++) {
            remove_files(args.base_name);
            write_file(model_file, earlier_model);
            std::vector<double> trial_buffer(buffer.size(), untouched);
            long blocks_before = alloc_live_blocks();
            testing::internal::CaptureStderr();
            mode.arm(nth);
            int result = run_example5(bars, args, trial_buffer.data());
            alloc_failure_disarm();
            std::string errors = testing::internal::GetCapturedStderr();
            char line[64];
            int line_length = Example5Failure(line, sizeof line);
            long leaked = alloc_live_blocks() - blocks_before;
            leaks += leaked != 0;
            EXPECT_EQ(0, leaked) << mode.name << ", N = " << nth;
            EXPECT_EQ(process_locale, std::setlocale(LC_ALL, nullptr));
            std::string model = file_exists(model_file) ? read_file(model_file) : "";
            if (result == 0) {
                completed++;
                EXPECT_EQ("", errors) << mode.name << ", N = " << nth;
                EXPECT_EQ(0, line_length) << mode.name << ", N = " << nth;
                EXPECT_EQ(clean_buffer, trial_buffer) << mode.name << ", N = " << nth;
                EXPECT_EQ(clean_files, files(args.base_name)) << mode.name << ", N = " << nth;
                continue;
            }
            failed++;
            EXPECT_EQ(-1, result) << mode.name << ", N = " << nth;
            EXPECT_EQ("Not enough memory\n", errors) << mode.name << ", N = " << nth;
            EXPECT_EQ(std::string("Not enough memory"), line) << mode.name << ", N = " << nth;
            EXPECT_EQ(std::vector<double>(buffer.size(), untouched), trial_buffer)
                << mode.name << ", N = " << nth;
            // The old model, or the new one when the run failed after its save.
            EXPECT_TRUE(model == earlier_model || model == clean_files[0])
                << mode.name << ", N = " << nth;
        }
        std::printf("allocation sweep, scaling %d, failing %s of %ld: trials %ld, failed "
                    "cleanly %ld, completed %ld, crashes 0, leaks %ld\n",
                    args.scaling_method, mode.name, total, total, failed, completed, leaks);
        EXPECT_EQ(total, failed + completed);
    }
}

INSTANTIATE_TEST_SUITE_P(ScalingMethods, AllocationSweep, testing::Values(0, 1, 2, 3, 4),
                         [](const testing::TestParamInfo<int> &info) {
                             return "Scaling" + std::to_string(info.param);
                         });

}  // namespace
