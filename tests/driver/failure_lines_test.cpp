// Example5Failure: each failure of the header's lists read back by the
// thread that made it, a success forgetting it, threads reading their own,
// the buffer's edges, and lines that stay readable when memory has run
// out; and Example5Version against the header's macros.  Three lines are
// read back where their conditions are built: "can't write file" in
// tests/exports/full_disk.c, "the trained model would not load" in
// tests/model/model_file_test.cpp and "4096 handles are open" in
// tests/hostfile/gfile_limits_test.cpp.
#include "barsvm.h"

#include "alloc_failure.h"
#include "platform/platform.h"
#include "run_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// The calling thread's last failure line, as a host reads it.
std::string last_failure()
{
    // The buffer is larger than the 1023 characters that a line keeps, so the length returned has
    // to equal the length of the text read. A difference means a line cut short or a wrong count.
    char line[2048];
    int length = Example5Failure(line, sizeof line);
    EXPECT_EQ(length, (int)std::string(line).size());
    return line;
}

// The fixture holds bars and arguments with which a run succeeds. Each test spoils one thing in a
// copy or calls a file function with bad input, then compares the thread's line through
// last_failure.
class FailureLines : public RunTest {
protected:
    FailureLines() : RunTest(300, 40, 21)
    {
        args.stop_points = 8;
        args.target_points = 8;
        args.svm_c = 100.0;
    }

    // Runs Example5 on bars with args, which change first: its result, and
    // what it printed on stderr in *printed.
    int run(const std::function<void(Bars &, RunArgs &)> &change, std::string *printed)
    {
        // The change works on copies, so a case starts from the fixture's valid input whatever the
        // case before it did. The base name stays the same unless the change alters it, so a
        // prediction case finds the model trained earlier.
        Bars changed_bars = bars;
        RunArgs changed = args;
        change(changed_bars, changed);
        testing::internal::CaptureStderr();
        int result = run_example5(changed_bars, changed, buffer.data());
        *printed = testing::internal::GetCapturedStderr();
        return result;
    }

    // A file of the scratch folder that holds text, opened in mode.
    int open_file(const char *name, int mode)
    {
        // The file is written first so that there is something to read. The caller owns the handle
        // returned and closes it.
        write_file(scratch.file(name), "text");
        return gFileOpen(scratch.file(name).c_str(), mode);
    }
};

// One way to make Example5 fail: the exact line expected, without its line end, and the change to
// valid input that brings it about.
struct Example5Case {
    const char *line;
    std::function<void(Bars &, RunArgs &)> change;
};

TEST_F(FailureLines, EachLineOfExample5IsReadBackWithoutItsLineEnd)
{
    // This run saves the model that the prediction cases below load. Training cases that fail come
    // between them, so they must leave this file in place, or a later prediction would report that
    // it can't open the model.
    ASSERT_EQ(0, run_example5(bars, args, nullptr)) << "the model of the prediction runs";
    const std::string model = args.base_name + ".mod";
    const double nan_value = std::nan("");
    // Each entry starts from input that runs, so its line comes from its own change. No allocation
    // is made to fail in this test: the first entry gets its line from a history of horizon + 1
    // bars, and one bar more gives the line of the second.
    const Example5Case cases[] = {
        {"Not enough memory", [](Bars &, RunArgs &a) { a.history_bars = a.horizon + 1; }},
        {"no training rows", [](Bars &, RunArgs &a) { a.history_bars = a.horizon + 2; }},
        {"can't open file *.mod",
         [](Bars &, RunArgs &a) {
             a.base_name += "_missing";
             a.run_mode = BARSVM_PREDICT;
         }},
        {"series1_a is null", [](Bars &b, RunArgs &) { std::vector<double>().swap(b.series[0]); }},
        {"point_size must be a positive finite number",
         [](Bars &, RunArgs &a) { a.point_size = 0.0; }},
        {"horizon must be 0 or more", [](Bars &, RunArgs &a) { a.horizon = -1; }},
        {"svm_c must be a finite number", [=](Bars &, RunArgs &a) { a.svm_c = nan_value; }},
        {"svm_gamma must be a finite number",
         [](Bars &, RunArgs &a) { a.svm_gamma = HUGE_VAL; }},
        {"bar 29: series2_a is not a finite number",
         [=](Bars &b, RunArgs &a) {
             // Prediction takes the bar number in the line straight from the index: the NaN at
             // index 29 is reported as bar 29.
             a.run_mode = BARSVM_PREDICT;
             b.series[3][29] = nan_value;
         }},
        {"bar 0: feature 1 is not a finite number",
         [](Bars &b, RunArgs &a) {
             a.run_mode = BARSVM_PREDICT;
             // Both values are finite, so a check of the series alone would let them pass. Their
             // difference, 3.4e308, is above the largest double, about 1.8e308, and becomes
             // infinite.
             b.series[0][0] = 1.7e308;
             b.series[1][0] = -1.7e308;
         }},
        {"feature 1: the standard deviation of the training rows is not a finite number",
         [](Bars &b, RunArgs &) {
             // The values alternate between -1e160 and 1e160 and are finite, but a square of one
             // is 1e320, which overflows. The standard deviation is therefore infinite although no
             // input is.
             for (size_t i = 0; i < b.series[0].size(); i++)
                 b.series[0][i] = i % 2 ? 1e160 : -1e160;
         }},
        {"feature 1: the range of the training rows is too small to scale by",
         [](Bars &b, RunArgs &a) {
             a.scaling_method = BARSVM_SCALE_RANGE;
             // A point size of 1 leaves the tiny value set below as it is. Another size could
             // round it to zero or make it larger, and the case would test something else.
             a.point_size = 1.0;
             for (size_t i = 0; i < b.series[0].size(); i++)
                 b.series[0][i] = b.series[1][i] = 0.0;
             // This is the smallest positive double, so the range is above zero, yet 1 divided by
             // it would be about 2e323 and overflow. A test for a zero range would not catch it.
             b.series[0][50] = 4.9406564584124654e-324;
         }},
        {"bar 3: the scaled features are too large for the RBF kernel",
         [](Bars &b, RunArgs &a) {
             a.run_mode = BARSVM_PREDICT;
             a.scaling_method = BARSVM_SCALE_NONE;
             // The value is finite and reaches the kernel unscaled, where a squared distance of
             // about 1e400 would overflow. The value spoiled is at index 5 while the line names
             // bar 3, so the two numbers are not the same here.
             b.series[0][5] = 1e200;
         }},
        {"C <= 0", [](Bars &, RunArgs &a) { a.svm_c = 0.0; }},
        {"gamma < 0", [](Bars &, RunArgs &a) { a.svm_gamma = -1.0; }},
    };
    for (const Example5Case &c : cases) {
        std::string line = c.line, printed;
        // The base name is known only when the test runs, so the table holds a placeholder, which
        // is replaced here by the path that the case really asks for.
        if (line == "can't open file *.mod")
            line = "can't open file " + args.base_name + "_missing.mod";
        // The same text is checked twice: on stderr it ends in a newline, and read back it does
        // not.
        EXPECT_EQ(-1, run(c.change, &printed)) << line;
        EXPECT_EQ(line + "\n", printed);
        EXPECT_EQ(line, last_failure());
    }

    // Another process's lock on the pair, held for the 5 s that a call
    // waits.
    args.scaling_method = BARSVM_SCALE_STANDARD_SAVED;
    // The training run comes before the lock is taken, because otherwise it would itself wait for
    // the lock and fail.
    ASSERT_EQ(0, run_example5(bars, args, nullptr));
    struct process_lock held;
    // The test plays the other process by taking the lock file beside the model itself. It holds
    // the lock until the prediction has given up, so this part takes as long as that wait.
    ASSERT_EQ(0, process_lock_acquire(&held, (args.base_name + ".lck").c_str(), 1));
    std::string printed;
    EXPECT_EQ(-1, run([](Bars &, RunArgs &a) { a.run_mode = BARSVM_PREDICT; }, &printed));
    process_lock_release(&held);
    EXPECT_EQ("another process holds the lock of " + args.base_name, last_failure());
}

TEST_F(FailureLines, EachLineOfTheFileFunctionsIsReadBackAndNothingPrinted)
{
    const std::string missing = scratch.file("missing");
    // Both handles stay open through the whole table, one for reading and one for writing, so that
    // each can be asked for what its mode forbids. The cases for handles 0, 2 and 4095 count on
    // neither having one of those numbers.
    const int reading = open_file("reading", 1), writing = open_file("writing", 2);
    ASSERT_NE(-1, reading);
    ASSERT_NE(-1, writing);
    // The number is used later as a closed handle. No open succeeds between the close and that
    // case, so the number cannot have been given out again.
    const int closed = open_file("closed", 1);
    ASSERT_NE(0, gFileClose(closed));
    // The lines are strings here because they contain handles and paths known only at run time.
    // The functions signal failure differently, with -1, 0, an empty string or 0xFFFFFFFF, so each
    // case does its own comparison.
    struct Case {
        std::string line;
        std::function<bool()> fails;  // the call, and whether it returned its failure
    };
    const Case cases[] = {
        {"mode must be 1, 2 or 3", [&] { return gFileOpen(missing.c_str(), 4) == -1; }},
        {"can't open file " + scratch.path,
         [&] { return gFileOpen(scratch.path.c_str(), 1) == -1; }},
        {"can't open file ", [] { return gFileOpen(nullptr, 1) == -1; }},
        {"handle 0 is not open", [] { return gFileClose(0) == 0; }},
        {"handle " + std::to_string(closed) + " is not open",
         [&] { return gFileWrite(closed, "x") == 0; }},
        {"handle -1 is not open", [] { return gFileRead(-1, 10)[0] == '\0'; }},
        {"handle 4095 is not open", [] { return gFileSize(4095) == 0xFFFFFFFFu; }},
        {"handle 2 is not open", [] { return gFileSeek(2, 0, 0) == 0xFFFFFFFFu; }},
        {"can't write to handle " + std::to_string(reading),
         [&] { return gFileWrite(reading, "x") == 0; }},
        {"can't read from handle " + std::to_string(writing),
         [&] { return gFileRead(writing, 10)[0] == '\0'; }},
        {"origin must be 0, 1 or 2", [&] { return gFileSeek(reading, 0, 3) == 0xFFFFFFFFu; }},
        {"can't move handle " + std::to_string(reading) + " before the start or to 4 GiB or beyond",
         [&] { return gFileSeek(reading, -1, 0) == 0xFFFFFFFFu; }},
        {"can't delete file " + missing, [&] { return gFileDelete(missing.c_str()) == 0; }},
        {"can't delete file ", [] { return gFileDelete(nullptr) == 0; }},
    };
    for (const Case &c : cases) {
        // Unlike Example5, the file functions leave stderr empty when they fail, so the line read
        // back is the caller's way to learn the reason.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(c.fails()) << c.line;
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << c.line;
        EXPECT_EQ(c.line, last_failure());
    }
    // Reading the whole text from its first letter shows that the refused write and the refused
    // seeks did not move the position.
    EXPECT_EQ("text", std::string(gFileRead(reading, 10))) << "a failure changes nothing";
    gFileClose(reading);
    gFileClose(writing);
}

TEST_F(FailureLines, ACallThatSucceedsLeavesNoLine)
{
    const std::string file = scratch.file("file");
    const std::function<bool()> successes[] = {
        [&] { return gFileDelete(file.c_str()) == 1; },
        [&] {
            int handle = gFileOpen(file.c_str(), 3);
            return handle != -1 && gFileClose(handle) != 0;
        },
        [&] { return run_example5(bars, args, nullptr) == 0; },
        // Another run mode does nothing, and so succeeds.
        [&] {
            RunArgs nothing = args;
            nothing.run_mode = 0;
            return run_example5(bars, nothing, nullptr) == 0;
        },
        // A range file that cannot be written is said on stderr, and the
        // run goes on to finish.
        [&] {
            // A folder at the range file's name keeps the file from being opened for writing
            // without any change of permissions.
            std::filesystem::create_directory(args.base_name + ".rg1");
            RunArgs ranges = args;
            ranges.extra_output = BARSVM_OUTPUT_RANGES;
            testing::internal::CaptureStderr();
            int result = run_example5(bars, ranges, nullptr);
            // The captured text is fetched first in the condition, so the capture ends whatever
            // the result was. gtest allows one capture of stderr at a time.
            return testing::internal::GetCapturedStderr() ==
                       "can't open file " + args.base_name + ".rg1\n" &&
                   result == 0;
        },
    };
    int index = 0;
    for (const auto &succeeds : successes) {
        // The first success deletes the file, so it is made again for each one. The failure
        // planted next gives the success something to forget; without it an empty line would prove
        // nothing.
        write_file(file, "");
        ASSERT_EQ(0, gFileClose(0));
        ASSERT_EQ("handle 0 is not open", last_failure());
        EXPECT_TRUE(succeeds()) << "success " << index;
        EXPECT_EQ("", last_failure()) << "success " << index;
        index++;
    }
}

TEST_F(FailureLines, ThreadsReadTheirOwnLines)
{
    // The promises fix the order: the first thread fails, then the second fails, and then the
    // first reads. With one record for the whole process, the first thread would read the second
    // one's line.
    std::promise<void> first_failed, second_failed;
    std::string first_line, second_line;
    std::thread first([&] {
        EXPECT_EQ(0, gFileClose(0));
        first_failed.set_value();
        second_failed.get_future().wait();
        first_line = last_failure();
    });
    std::thread second([&] {
        first_failed.get_future().wait();
        RunArgs bad = args;
        bad.point_size = -1.0;
        // The capture takes the stderr of the whole process, so just one of the two threads uses
        // it.
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, run_example5(bars, bad, nullptr));
        testing::internal::GetCapturedStderr();
        second_failed.set_value();
        second_line = last_failure();
    });
    first.join();
    second.join();
    EXPECT_EQ("handle 0 is not open", first_line);
    EXPECT_EQ("point_size must be a positive finite number", second_line);
    EXPECT_EQ("", last_failure()) << "a thread that failed nothing has no line";
}

TEST_F(FailureLines, TheBufferGetsWhatFitsAndTheResultIsTheWholeLength)
{
    // A new thread shows the state before any failure: the result is 0 and the buffer is still
    // written, its old text replaced by an empty string.
    std::thread([] {
        char text[32] = "untouched";
        EXPECT_EQ(0, Example5Failure(text, sizeof text)) << "a thread that made no call";
        EXPECT_STREQ("", text);
    }).join();
    ASSERT_EQ(0, gFileClose(0));
    const std::string line = "handle 0 is not open";
    const int length = (int)line.size();
    struct Case {
        int size;
        const char *read;
    };
    // The line has 20 characters. A size of 10 gets 9 of them and the terminator, 20 still loses
    // the last letter, and 21 is the first size that fits. Size 0 writes nothing, not even the
    // terminator, and the result is 20 in each case.
    const Case cases[] = {
        {0, "untouched"},  {1, ""}, {10, "handle 0 "}, {length, "handle 0 is not ope"},
        {length + 1, "handle 0 is not open"}, {40, "handle 0 is not open"},
    };
    for (const Case &c : cases) {
        char text[64] = "untouched";
        EXPECT_EQ(length, Example5Failure(text, c.size)) << "size " << c.size;
        EXPECT_STREQ(c.read, text) << "size " << c.size;
    }
    char text[64] = "untouched";
    // A null buffer of size 0 is a valid way to ask for the length, while a null buffer with a
    // size, or a negative size, is refused with -1.
    EXPECT_EQ(length, Example5Failure(nullptr, 0));
    EXPECT_EQ(-1, Example5Failure(nullptr, 5));
    EXPECT_EQ(-1, Example5Failure(text, -1));
    EXPECT_STREQ("untouched", text);
    EXPECT_EQ(line, last_failure()) << "reading leaves the line";

    // A line longer than the 1023 characters kept: its first 1023.
    const std::string long_name = scratch.file(std::string(2000, 'n'));
    // A name of 2000 characters is longer than file systems accept, so the open fails. The length
    // reported is then that of the shortened line, as last_failure compares it with the text.
    EXPECT_EQ(-1, gFileOpen(long_name.c_str(), 1));
    EXPECT_EQ(("can't open file " + long_name).substr(0, 1023), last_failure());
}

TEST_F(FailureLines, ALineIsReadWhenMemoryHasRunOut)
{
    std::thread([&] {
        // The thread's first failure, with no memory for its record either:
        // the line reads "Not enough memory", and reading allocates nothing.
        alloc_failure_arm_from(1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, run_example5(bars, args, nullptr));
        EXPECT_EQ("Not enough memory\n", testing::internal::GetCapturedStderr());
        // The count is taken before the read and compared after it, so a single allocation made by
        // reading the line would show.
        const long allocations = alloc_failure_count();
        EXPECT_EQ("Not enough memory", last_failure());
        EXPECT_EQ(allocations, alloc_failure_count());
        // So does any failure while the record cannot be allocated.
        EXPECT_EQ(0, gFileClose(0));
        EXPECT_EQ("Not enough memory", last_failure());
        alloc_failure_disarm();
        // With memory back, this failure gets its record and its own line. It has to come before
        // the next arming, which relies on that record already being there.
        EXPECT_EQ(0, gFileClose(0));
        EXPECT_EQ("handle 0 is not open", last_failure());
        // With its record, a thread keeps its lines without allocating.
        alloc_failure_arm_from(1);
        EXPECT_EQ(-1, gFileOpen(nullptr, 1));
        EXPECT_EQ("can't open file ", last_failure());
        alloc_failure_disarm();
    }).join();

    // A thread marked for want of memory that exits leaves nothing for a
    // later thread, nor for the others; a success takes a mark away.
    for (int exits_marked : {1, 0})
        std::thread([&] {
            alloc_failure_arm_from(1);
            EXPECT_EQ(0, gFileClose(0));
            alloc_failure_disarm();
            EXPECT_EQ("Not enough memory", last_failure());
            // One round ends its thread with the mark still set, and the other clears it first
            // with a delete that succeeds.
            if (!exits_marked) {
                write_file(scratch.file("present"), "");
                EXPECT_EQ(1, gFileDelete(scratch.file("present").c_str()));
                EXPECT_EQ("", last_failure());
            }
        }).join();
    // The earlier threads have been joined, so the system may reuse their ids or storage for this
    // one, which must still start without a line.
    std::thread([] { EXPECT_EQ("", last_failure()); }).join();
    EXPECT_EQ("", last_failure());
}

TEST(Example5Version, IsTheReleaseOfTheHeader)
{
    // The number packs two decimal digits each for minor and patch, so 1.2.3 would be 10203. This
    // compares the library with the header, and the check after it compares the header's text with
    // its own numbers.
    EXPECT_EQ(BARSVM_VERSION_MAJOR * 10000 + BARSVM_VERSION_MINOR * 100 + BARSVM_VERSION_PATCH,
              Example5Version());
    EXPECT_EQ(std::to_string(BARSVM_VERSION_MAJOR) + "." + std::to_string(BARSVM_VERSION_MINOR) +
                  "." + std::to_string(BARSVM_VERSION_PATCH),
              BARSVM_VERSION);
}

}  // namespace
