// Every file that a run writes, under faults: a full disk, targets that
// must not be replaced (FIFOs, devices, read-only files) and symbolic
// links.  A file is complete or keeps its earlier contents, a failure is
// one line on stderr, and the result says whether the run finished.
#include "barsvm.h"

#include "run_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// One kind of run and the file of it that a case spoils.
struct OutputCase {
    const char *extension;
    int run_mode;
    int export_format;
    int extra_output;
    int result;             // the result when that file cannot be written
    bool message_names_base; // ".csv" failures name base_name alone
    int scaling_method = 1;  // 2 for the statistics saved beside the model
};

const OutputCase output_cases[] = {
    {".mod", 1, 0, 0, -1, false}, {".out", 3, 0, 1, -1, false},
    {".rg1", 1, 0, 2, 0, false},  {".rg2", 3, 0, 2, 0, false},
    {".csv", 1, 1, 0, -1, true},  {".trn", 1, 3, 0, -1, false},
    {".tst", 1, 3, 0, -1, false}, {".scl", 1, 0, 0, -1, false, 2},
};

class OutputFailure : public RunTest {
protected:
    OutputFailure() : RunTest(120, 30, 7) { args.horizon = 5; }

    void use(const OutputCase &c)
    {
        args.run_mode = c.run_mode;
        args.export_format = c.export_format;
        args.extra_output = c.extra_output;
        args.scaling_method = c.scaling_method;
    }
    std::string file(const char *extension) const { return args.base_name + extension; }
    std::string shown(const OutputCase &c) const
    {
        return c.message_names_base ? args.base_name : file(c.extension);
    }

    // Runs Example5 aside, so that a run that waits on a FIFO fails the
    // test instead of hanging it: after the time limit every FIFO of the
    // scratch folder gets a reader and a writer, which wakes the run.
    int run(std::string *errors)
    {
        testing::internal::CaptureStderr();
        auto call = std::async(std::launch::async,
                               [&] { return run_example5(bars, args, buffer.data()); });
        if (call.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the run waited";
#ifndef _WIN32
            for (const fs::directory_entry &entry : fs::directory_iterator(scratch.path))
                if (entry.is_fifo())
                    close(open(entry.path().c_str(), O_RDWR | O_NONBLOCK));
#endif
        }
        int result = call.get();
        *errors = testing::internal::GetCapturedStderr();
        return result;
    }

    bool temporary_files_left() const
    {
        for (const fs::directory_entry &entry : fs::directory_iterator(scratch.path))
            if (entry.path().filename().string().rfind(".barsvm-", 0) == 0)
                return true;
        return false;
    }
};

// Each output name made read-only, or on POSIX a link to /dev/full, where
// every write fails: neither is replaced, the run says so, and the name
// stays as it was.
struct Spoiler {
    const char *name;
    std::function<void(const std::string &)> spoil;
    std::function<bool(const std::string &)> unchanged;
};

TEST_F(OutputFailure, AReadOnlyFileOrADeviceIsNotReplaced)
{
    const fs::perms write_bits =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const Spoiler spoilers[] = {
        {"read-only",
         [&](const std::string &name) {
             write_file(name, "old");
             fs::permissions(name, write_bits, fs::perm_options::remove);
         },
         [](const std::string &name) { return read_file(name) == "old"; }},
#ifndef _WIN32
        {"a link to /dev/full",
         [](const std::string &name) { fs::create_symlink("/dev/full", name); },
         [](const std::string &name) { return fs::read_symlink(name) == "/dev/full"; }},
#endif
    };
    for (const Spoiler &spoiler : spoilers)
        for (const OutputCase &c : output_cases) {
            SCOPED_TRACE(std::string(spoiler.name) + " " + c.extension);
            use(c);
            if (c.run_mode == 3)
                ASSERT_EQ(0, run_example5(bars, args, buffer.data()));
            fs::remove(file(c.extension));
            spoiler.spoil(file(c.extension));
            std::string errors;
            EXPECT_EQ(c.result, run(&errors));
            EXPECT_EQ("can't open file " + shown(c) + "\n", errors);
            EXPECT_TRUE(spoiler.unchanged(file(c.extension)));
            EXPECT_FALSE(temporary_files_left());
            if (!fs::is_symlink(file(c.extension)))
                fs::permissions(file(c.extension), write_bits, fs::perm_options::add);
            fs::remove(file(c.extension));
        }
}

#ifndef _WIN32
// A FIFO at the model's name of a training run and at the report's name of
// a prediction run: refused at once, the FIFO left as it was.
TEST_F(OutputFailure, AFifoIsRefusedWithoutWaiting)
{
    const struct {
        const char *extension;
        int run_mode;
    } fifos[] = {{".out", BARSVM_PREDICT}, {".mod", BARSVM_TRAIN}};
    ASSERT_EQ(0, run_example5(bars, args, buffer.data()));
    args.extra_output = 1;
    for (const auto &f : fifos) {
        SCOPED_TRACE(f.extension);
        args.run_mode = f.run_mode;
        fs::remove(file(f.extension));
        ASSERT_EQ(0, mkfifo(file(f.extension).c_str(), 0666));
        std::string errors;
        EXPECT_EQ(-1, run(&errors));
        EXPECT_EQ("can't open file " + file(f.extension) + "\n", errors);
        EXPECT_TRUE(fs::is_fifo(file(f.extension)));
        EXPECT_FALSE(temporary_files_left());
        fs::remove(file(f.extension));
    }
}

// A model reached through a link: training replaces the link's target and
// the link stays; prediction reads the model through it.
TEST_F(OutputFailure, ALinkedModelIsReplacedAtItsTarget)
{
    ASSERT_EQ(0, run_example5(bars, args, buffer.data()));
    std::string model = read_file(file(".mod"));
    fs::create_directory(scratch.file("models"));
    write_file(scratch.file("models/real.mod"), "old");
    fs::remove(file(".mod"));
    fs::create_symlink("models/real.mod", file(".mod"));
    std::string errors;
    EXPECT_EQ(0, run(&errors));
    EXPECT_EQ("", errors);
    EXPECT_EQ("models/real.mod", fs::read_symlink(file(".mod")).string());
    EXPECT_EQ(model, read_file(scratch.file("models/real.mod")));
    args.run_mode = BARSVM_PREDICT;
    EXPECT_EQ(0, run(&errors));
    EXPECT_FALSE(temporary_files_left());
}

// A small file system of its own, mounted over the scratch folder in a
// mount namespace of this thread; skipped where the test may not mount.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string &folder) : folder_(folder)
    {
        if (unshare(CLONE_NEWNS) != 0) {
            reason_ = "unshare(CLONE_NEWNS) failed (needs root)";
            return;
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
            reason_ = "cannot mount a tmpfs of 256k";
            return;
        }
        mounted_ = true;
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string &reason() const { return reason_; }

private:
    std::string folder_;
    std::string reason_;
    bool mounted_ = false;
};

// Free space from none to all of a 256k file system, in steps: every file
// of a run is either complete or the earlier one, a run that returns 0 has
// written all of its files (range files aside: their run goes on), and a
// failure is one line that names its file.
TEST_F(OutputFailure, AFullDiskLeavesCompleteFilesOrTheEarlierOnes)
{
    const struct {
        const char *name;
        int export_format;
        int extra_output;
        std::vector<const char *> files;
        int scaling_method = 1;
    } runs[] = {
        {"report and sparse exports", 3, 1, {".mod", ".out", ".trn", ".tst"}},
        {"range files and csv", 1, 2, {".mod", ".rg1", ".rg2", ".csv"}},
        {"statistics beside the model", 0, 2, {".mod", ".scl", ".rg1", ".rg2"}, 2},
    };
    bars = random_bars(400, 7);
    args.history_bars = 400;
    args.predict_bars = 60;
    args.run_mode = BARSVM_TRAIN_AND_PREDICT;
    SmallFileSystem small(scratch.path);
    if (!small.mounted())
        GTEST_SKIP() << small.reason();
    int finished = 0, stopped = 0, range_warnings = 0;
    for (const auto &r : runs) {
        SCOPED_TRACE(r.name);
        args.export_format = r.export_format;
        args.extra_output = r.extra_output;
        args.scaling_method = r.scaling_method;
        // The complete files, written with the whole file system free.
        ASSERT_EQ(0, run_example5(bars, args, buffer.data()));
        std::map<std::string, std::string> complete;
        for (const char *extension : r.files)
            complete[extension] = read_file(file(extension));
        for (int fill = 0; fill <= 256 * 1024; fill += 4096) {
            for (const char *extension : r.files)
                write_file(file(extension), "old");
            write_file(scratch.file("filler"), std::string((size_t)fill, 'f'));
            std::string errors;
            int result = run(&errors);
            SCOPED_TRACE("fill " + std::to_string(fill) + ", stderr: " + errors);
            for (const char *extension : r.files) {
                std::string now = read_file(file(extension));
                EXPECT_TRUE(now == "old" || now == complete[extension]) << extension;
                bool range = extension[1] == 'r';
                if (result == 0 && !range)
                    EXPECT_EQ(complete[extension], now) << extension;
            }
            std::istringstream lines(errors);
            std::string line;
            int stopping_lines = 0;
            while (std::getline(lines, line)) {
                bool known = line.rfind("can't open file " + args.base_name, 0) == 0 ||
                             line.rfind("can't write file " + args.base_name, 0) == 0;
                EXPECT_TRUE(known) << line;
                if (line.find(".rg") != std::string::npos)
                    range_warnings++;
                else
                    stopping_lines++;
            }
            EXPECT_EQ(result == 0 ? 0 : 1, stopping_lines);
            EXPECT_FALSE(temporary_files_left());
            (result == 0 ? finished : stopped)++;
        }
        fs::remove(scratch.file("filler"));
    }
    std::cout << "[          ] full-disk trials: " << finished << " finished, " << stopped
              << " stopped with a line, " << range_warnings << " range-file warnings\n";
}
#endif

}  // namespace
