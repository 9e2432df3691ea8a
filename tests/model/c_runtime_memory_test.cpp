// A run whose C runtime runs out of memory inside fopen, as when the
// runtime's own allocation of a FILE fails: the test links the library with
// fopen wrapped, so that the Nth call fails with ENOMEM.  Every such trial
// must stop with "Not enough memory", the line of every other allocation
// failure, not with a line about the file.
#include "run_test.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {
long fopen_calls = 0;
long failing_fopen = 0;  // 0: none fails
}  // namespace

extern "C" FILE *__real_fopen(const char *name, const char *mode);

extern "C" FILE *__wrap_fopen(const char *name, const char *mode)
{
    if (++fopen_calls == failing_fopen) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_fopen(name, mode);
}

namespace {

class CRuntimeMemory : public RunTest, public testing::WithParamInterface<int> {
protected:
    CRuntimeMemory() : RunTest(260, 40, 23)
    {
        args.horizon = 5;
        args.run_mode = 3;
        args.extra_output = 2;
        args.export_format = 3;
        args.scaling_method = GetParam();
    }

    int trial(long failing)
    {
        fopen_calls = 0;
        failing_fopen = failing;
        int result = run_example5(bars, args, buffer.data());
        failing_fopen = 0;
        return result;
    }
};

TEST_P(CRuntimeMemory, EveryFailedFopenIsNotEnoughMemory)
{
    ASSERT_EQ(0, trial(0));
    const long calls = fopen_calls;
    ASSERT_GT(calls, 3);
    for (long failing = 1; failing <= calls; failing++) {
        SCOPED_TRACE(testing::Message() << "fopen call " << failing << " of " << calls);
        testing::internal::CaptureStderr();
        int result = trial(failing);
        std::string line = testing::internal::GetCapturedStderr();
        // A range file that cannot be written does not stop the run.
        if (result == 0)
            EXPECT_TRUE(line == "" || line == "Not enough memory\n") << line;
        else
            EXPECT_EQ("Not enough memory\n", line);
    }
    EXPECT_EQ(0, trial(calls + 1));
}

INSTANTIATE_TEST_SUITE_P(ScalingMethods, CRuntimeMemory, testing::Values(1, 2, 4));

}  // namespace
