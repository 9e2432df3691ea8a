// Example5 under the floating-point states that hosts leave on their
// threads: rounding toward zero or upward, the x87 unit at 24-bit precision
// (as graphics libraries set it), denormals flushed to zero, exceptions
// unmasked.  The files and predictions of a training and prediction run
// are those of the default state, at one thread and at four (a training
// long enough for the solver to split its loops), and the host finds its
// state as it left it.  Inputs that overflow, divide by zero or compare
// NaNs run with the exceptions unmasked without a trap.
#include "barsvm.h"

#include "libsvm/solver_ranges.h"
#include "run_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <math.h>
#include <string>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)

namespace {

// The x87 control word and the MXCSR of the calling thread.
struct FpuState {
    unsigned short x87_control;
    unsigned int mxcsr;
    unsigned short x87_status_flags;
};

FpuState fpu_state()
{
    FpuState state;
    unsigned short status;
    __asm__ __volatile__("fnstcw %0" : "=m"(state.x87_control));
    __asm__ __volatile__("fnstsw %0" : "=m"(status));
    __asm__ __volatile__("stmxcsr %0" : "=m"(state.mxcsr));
    state.x87_status_flags = status & 0x3F;
    return state;
}

void fpu_state_set(unsigned short x87_control, unsigned int mxcsr)
{
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(x87_control));
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
}

bool operator==(const FpuState &a, const FpuState &b)
{
    return a.x87_control == b.x87_control && a.mxcsr == b.mxcsr &&
           a.x87_status_flags == b.x87_status_flags;
}

std::ostream &operator<<(std::ostream &out, const FpuState &s)
{
    return out << std::hex << "x87 control " << s.x87_control << ", MXCSR " << s.mxcsr
               << ", x87 flags " << s.x87_status_flags << std::dec;
}

#ifdef _WIN32
const unsigned short DEFAULT_X87 = 0x027F;
#else
const unsigned short DEFAULT_X87 = 0x037F;
#endif
const unsigned int DEFAULT_MXCSR = 0x1F80;

// x87 control word: rounding in bits 10-11, precision in 8-9, masks in
// 0-5 (invalid 0, zero-divide 2, overflow 3).  MXCSR: rounding in 13-14,
// flush to zero 15, denormals are zero 6, masks in 7-12 (invalid 7,
// zero-divide 9, overflow 10).
struct HostState {
    const char *name;
    unsigned short x87_control;
    unsigned int mxcsr;
};

const HostState host_states[] = {
    {"RoundingTowardZero", DEFAULT_X87 | 0x0C00, DEFAULT_MXCSR | 0x6000},
    {"RoundingUpward", DEFAULT_X87 | 0x0800, DEFAULT_MXCSR | 0x4000},
    {"X87At24Bits", DEFAULT_X87 & ~0x0300, DEFAULT_MXCSR},
    {"FlushToZeroAndDenormalsAreZero", DEFAULT_X87, DEFAULT_MXCSR | 0x8040},
    {"ExceptionsUnmasked", DEFAULT_X87 & ~0x000D, DEFAULT_MXCSR & ~0x0680},
};

const char *const run_files[] = {".mod", ".scl", ".rg1", ".rg2"};

// A training and prediction run whose training the solver splits at four
// threads, under scaling 2 with its range files.
class StateRuns : public RunTest {
protected:
    StateRuns() : RunTest(SOLVER_SPLIT_MIN + 300, 400, 11, 400)
    {
        args.run_mode = BARSVM_TRAIN_AND_PREDICT;
        args.scaling_method = BARSVM_SCALE_STANDARD_SAVED;
        args.extra_output = BARSVM_OUTPUT_RANGES;
        args.svm_gamma = 0.5;
    }

    // The run's files and predictions, on threads threads, the calling
    // thread in the state given (the default one when none is), which it
    // must find unchanged afterwards.
    std::map<std::string, std::string> run(const char *threads, const HostState *host)
    {
        threads_setting(threads);
        if (host != nullptr)
            fpu_state_set(host->x87_control, host->mxcsr);
        const FpuState before = fpu_state();
        testing::internal::CaptureStdout();
        int result = run_example5(bars, args, buffer.data());
        testing::internal::GetCapturedStdout();
        const FpuState after = fpu_state();
        fpu_state_set(DEFAULT_X87, DEFAULT_MXCSR);
        threads_setting(nullptr);
        EXPECT_EQ(0, result);
        EXPECT_EQ(before, after) << "the host's state changed";
        std::map<std::string, std::string> files;
        for (const char *extension : run_files)
            files[extension] = read_file(args.base_name + extension);
        files["predictions"] =
            std::string(reinterpret_cast<const char *>(buffer.data()),
                        (size_t)(args.predict_bars - 2) * sizeof(double));
        return files;
    }
};

class HostStateRuns : public StateRuns, public testing::WithParamInterface<HostState> {};

TEST_P(HostStateRuns, GiveTheDefaultStatesFilesAtOneAndFourThreads)
{
    fpu_state_set(DEFAULT_X87, DEFAULT_MXCSR);
    const std::map<std::string, std::string> expected = run("1", nullptr);
    for (const char *threads : {"1", "4"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        const std::map<std::string, std::string> files = run(threads, &GetParam());
        for (const auto &file : expected)
            EXPECT_TRUE(files.at(file.first) == file.second) << file.first << " differs";
    }
}

INSTANTIATE_TEST_SUITE_P(FpuState, HostStateRuns, testing::ValuesIn(host_states),
                         [](const testing::TestParamInfo<HostState> &info) {
                             return std::string(info.param.name);
                         });

// Inputs at the edges of what the checks refuse, each under every scaling
// method, with invalid, zero-divide and overflow unmasked: the run ends as
// in the default state (the same result and line), without a trap.
class EdgeInputs : public RunTest {
protected:
    EdgeInputs() : RunTest(200, 60, 5) { args.run_mode = BARSVM_TRAIN_AND_PREDICT; }
};

TEST_F(EdgeInputs, RunWithExceptionsUnmaskedWithoutATrap)
{
    const Bars plain = bars;
    const struct {
        const char *name;
        std::function<void(Bars &, RunArgs &)> make;
    } cases[] = {
        {"a NaN series value", [](Bars &b, RunArgs &) { b.series[3][40] = NAN; }},
        {"an infinite series value", [](Bars &b, RunArgs &) { b.series[0][7] = -INFINITY; }},
        {"NaN prices", [](Bars &b, RunArgs &) {
             for (size_t i = 0; i < b.low.size(); i += 3)
                 b.low[i] = b.high[i] = b.entry[i] = NAN;
         }},
        {"constant series", [](Bars &b, RunArgs &) {
             for (auto &series : b.series)
                 for (double &value : series)
                     value = 1.25;
         }},
        {"series near the largest double", [](Bars &b, RunArgs &) {
             for (int s = 0; s < 9; s++)
                 for (size_t i = 0; i < b.series[s].size(); i++)
                     b.series[s][i] = (s % 2 == 0 ? 1.0 : -1.0) * 1.7e308 * (i % 2 == 0 ? 1 : 0.5);
         }},
        {"series near 1e154", [](Bars &b, RunArgs &) {
             for (auto &series : b.series)
                 for (size_t i = 0; i < series.size(); i++)
                     series[i] *= 1e154;
         }},
        {"a tiny point size", [](Bars &, RunArgs &a) { a.point_size = 1e-300; }},
        {"a huge gamma", [](Bars &, RunArgs &a) { a.svm_gamma = 1e300; }},
    };
    const HostState &unmasked = host_states[4];
    for (const auto &c : cases) {
        for (int method = 0; method <= 4; method++) {
            SCOPED_TRACE(std::string(c.name) + ", scaling " + std::to_string(method));
            bars = plain;
            RunArgs case_args = args;
            case_args.scaling_method = method;
            c.make(bars, case_args);
            std::string errors[2];
            int results[2];
            for (int masked = 1; masked >= 0; masked--) {
                fpu_state_set(masked ? DEFAULT_X87 : unmasked.x87_control,
                              masked ? DEFAULT_MXCSR : unmasked.mxcsr);
                const FpuState before = fpu_state();
                testing::internal::CaptureStdout();
                testing::internal::CaptureStderr();
                results[masked] = run_example5(bars, case_args, buffer.data());
                errors[masked] = testing::internal::GetCapturedStderr();
                testing::internal::GetCapturedStdout();
                const FpuState after = fpu_state();
                fpu_state_set(DEFAULT_X87, DEFAULT_MXCSR);
                EXPECT_EQ(before, after) << "the host's state changed";
            }
            EXPECT_EQ(results[1], results[0]);
            EXPECT_EQ(errors[1], errors[0]);
        }
    }
}

}  // namespace

#endif
