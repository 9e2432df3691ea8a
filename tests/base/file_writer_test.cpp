// The file writer: complete files or none, the earlier file kept on every
// failure, targets that must not be replaced, links and temporary names.
#include "base/file_writer.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Gives the bare names of everything directly in the folder, subfolders and dot files included, so
// a leftover temporary file shows up in a comparison. Directory iteration has no fixed order, so
// the names are sorted to let callers compare whole vectors.
std::vector<std::string> folder_entries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes text through a writer; returns the result and what went to stderr.
int write_through(const std::string &name, const std::string &text, std::string *errors)
{
    // Capture starts before the begin call because a refused target is reported there, while a
    // failed write is reported by the commit.
    testing::internal::CaptureStderr();
    struct file_writer writer;
    int result = file_writer_begin(&writer, name.c_str(), name.c_str());
    if (result == 0) {
        // The result of the write is not looked at here: the tests expect a write that failed to
        // come back as -1 from the commit.
        file_writer_puts(&writer, text.c_str());
        result = file_writer_commit(&writer);
    }
    *errors = testing::internal::GetCapturedStderr();
    return result;
}

class FileWriter : public testing::Test {
protected:
    // Must stay declared before name, whose initializer calls scratch.file(): members are
    // initialized in declaration order. Each test gets a fixture of its own, hence a fresh folder.
    ScratchDir scratch;
    std::string name = scratch.file("out.txt");
    std::string errors;
};

TEST_F(FileWriter, WritesANewFileAndReplacesAnOldOne)
{
    EXPECT_EQ(0, write_through(name, "first\n", &errors));
    EXPECT_EQ("", errors);
    EXPECT_EQ(text_file_bytes("first\n"), read_file(name));
    EXPECT_EQ(0, write_through(name, "second", &errors));
    EXPECT_EQ(text_file_bytes("second"), read_file(name));
    EXPECT_EQ(std::vector<std::string>{"out.txt"}, folder_entries(scratch.path));
}

TEST_F(FileWriter, AbortAndFailLeaveTheOldFileAndNoTemporaryFile)
{
    write_file(name, "old");
    struct file_writer writer;
    ASSERT_EQ(0, file_writer_begin(&writer, name.c_str(), name.c_str()));
    file_writer_puts(&writer, "new");
    file_writer_abort(&writer);
    // The same struct is begun again after the abort. The last argument is the name used in
    // messages, here unlike the path so that the check on stderr can tell the two apart.
    ASSERT_EQ(0, file_writer_begin_by_name(&writer, name.c_str(), "shown"));
    // After a begin by name the test fills the temporary file through its path, so there is
    // half-written content for the fail call to remove.
    write_file(writer.temp_name, "half");
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, file_writer_fail(&writer));
    EXPECT_EQ("can't write file shown\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ("old", read_file(name));
    EXPECT_EQ(std::vector<std::string>{"out.txt"}, folder_entries(scratch.path));
}

// Targets that are not replaced: "can't open file", the target as it was,
// nothing left in the folder, and never a wait on a FIFO.
struct Refusal {
    const char *name;
    // Sets up the target at the given path. An ASSERT inside one of these lambdas leaves only the
    // lambda, so the test goes on with that row after recording the failure.
    std::function<void(const std::string &)> make;
};

TEST_F(FileWriter, RefusesTargetsThatAreNotWritableRegularFiles)
{
    const Refusal refusals[] = {
        {"a directory", [](const std::string &n) { fs::create_directory(n); }},
        {"a read-only file",
         [](const std::string &n) {
             write_file(n, "old");
             // Only the write bits go; the file stays readable so that its content can be compared
             // after the refusal.
             fs::permissions(n, fs::perms::owner_write | fs::perms::group_write |
                                    fs::perms::others_write, fs::perm_options::remove);
         }},
        {"a missing folder", [](const std::string &) {}},
#ifndef _WIN32
        {"a FIFO", [](const std::string &n) { ASSERT_EQ(0, mkfifo(n.c_str(), 0666)); }},
        {"a link to a FIFO",
         [](const std::string &n) {
             ASSERT_EQ(0, mkfifo((n + ".fifo").c_str(), 0666));
             fs::create_symlink(n + ".fifo", n);
         }},
        {"a link to a device", [](const std::string &n) { fs::create_symlink("/dev/null", n); }},
        {"a link to a directory",
         [](const std::string &n) {
             fs::create_directory(n + ".dir");
             fs::create_symlink(n + ".dir", n);
         }},
        {"a loop of links",
         [](const std::string &n) {
             fs::create_symlink(n + ".b", n);
             fs::create_symlink(n, n + ".b");
         }},
#endif
    };
    for (const Refusal &r : refusals) {
        ScratchDir folder;
        // This row is picked out by its text, so rewording it in the table means changing it here
        // too. Its target lies in a subfolder that is never created.
        std::string target = std::string(r.name) == "a missing folder"
                                 ? folder.file("missing/out.txt")
                                 : folder.file("out.txt");
        r.make(target);
        // Taken after the setup, so helper entries such as "out.txt.fifo" or "out.txt.b" count as
        // present before the call.
        std::vector<std::string> before = folder_entries(folder.path);
        std::error_code no_status;
        // The overload with an error code is needed for the loop of links, whose status cannot be
        // read and would otherwise throw. A FIFO gives false, which also keeps read_file from
        // blocking on it.
        bool regular = fs::is_regular_file(target, no_status);
        std::string old = regular ? read_file(target) : "";
        // A regression that opens a FIFO would wait for ever: the call runs
        // aside, and a late one is woken by a writer on the FIFO.
        auto call = std::async(std::launch::async,
                               [&] { return write_through(target, "new", &errors); });
        if (call.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << r.name << ": the write waited";
#ifndef _WIN32
            // Opening for both reading and writing supplies the missing end of the FIFO without
            // blocking, so a stuck open returns and call.get() below can finish.
            int fd = open(target.c_str(), O_RDWR | O_NONBLOCK);
            close(fd);
#endif
        }
        // get() also joins the work of the other thread, which fills errors; errors may be read
        // only after it.
        EXPECT_EQ(-1, call.get()) << r.name;
        EXPECT_EQ("can't open file " + target + "\n", errors) << r.name;
        EXPECT_EQ(before, folder_entries(folder.path)) << r.name;
        if (regular)
            EXPECT_EQ(old, read_file(target)) << r.name;
    }
}

TEST_F(FileWriter, EveryBeginGetsAnotherTemporaryName)
{
    std::vector<std::string> names;
    for (int i = 0; i < 8; i++) {
        struct file_writer writer;
        ASSERT_EQ(0, file_writer_begin(&writer, name.c_str(), name.c_str()));
        names.push_back(writer.temp_name);
        // Each temporary file is gone before the next begin, so the names must differ even when no
        // earlier file is there to collide with.
        file_writer_abort(&writer);
    }
    std::sort(names.begin(), names.end());
    // Sorting puts equal names side by side, so finding no equal neighbours means that all eight
    // differ.
    EXPECT_EQ(names.end(), std::adjacent_find(names.begin(), names.end()));
    for (const std::string &temp : names)
        EXPECT_EQ(0u, fs::path(temp).filename().string().rfind(".barsvm-", 0)) << temp;
}

TEST_F(FileWriter, StaleTemporaryFilesDoNotStopAWrite)
{
    // Names of the kind that writers of crashed runs leave behind.
    for (int i = 0; i < 64; i++)
        write_file(scratch.file(".barsvm-" + std::to_string(i) + ".tmp"), "stale");
    char temp_name[FILE_PATH_SIZE];
    for (int i = 0; i < 64; i++) {
        // Makes names with the library's own function for the numbers 0 to 63, so the writer's
        // early choices are likely to be taken.
        ASSERT_EQ(0, temp_name_make(temp_name, sizeof temp_name, name.c_str(), (unsigned)i));
        write_file(temp_name, "stale");
    }
    EXPECT_EQ(0, write_through(name, "new", &errors));
    EXPECT_EQ(text_file_bytes("new"), read_file(name));
    // 64 stale files of the first kind, 64 of the second and out.txt make 129: the stale files
    // stay and the writer's own temporary file is gone.
    EXPECT_EQ(129u, folder_entries(scratch.path).size());
}

#ifndef _WIN32
TEST_F(FileWriter, ALinkIsFollowedAndStaysALink)
{
    fs::create_directory(scratch.file("real"));
    const struct {
        const char *name;
        // A relative text is resolved from the folder that holds the link, not from the working
        // directory.
        std::string link_text;    // what the link holds
        std::string target;       // the file it ends at
    } links[] = {
        {"absolute", scratch.file("real/a.txt"), scratch.file("real/a.txt")},
        {"relative", "real/b.txt", scratch.file("real/b.txt")},
        {"a chain", "chain-1", scratch.file("real/c.txt")},
        {"dangling", "real/d.txt", scratch.file("real/d.txt")},
    };
    // Second step of the chain: "link-a chain" leads to "chain-1", which leads to real/c.txt.
    fs::create_symlink("real/c.txt", scratch.file("chain-1"));
    for (const auto &l : links) {
        std::string link = scratch.file(std::string("link-") + l.name);
        fs::create_symlink(l.link_text, link);
        // The dangling link's target is left out, so that write has to create real/d.txt through
        // the link.
        if (std::string(l.name) != "dangling")
            write_file(l.target, "old");
        EXPECT_EQ(0, write_through(link, "new", &errors)) << l.name << errors;
        EXPECT_TRUE(fs::is_symlink(link)) << l.name;
        EXPECT_EQ(l.link_text, fs::read_symlink(link).string()) << l.name;
        EXPECT_EQ("new", read_file(l.target)) << l.name;
    }
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}),
              folder_entries(scratch.file("real")));
}

TEST_F(FileWriter, AReplacedFileKeepsItsPermissions)
{
    // 0664 has the group write bit, which a usual umask of 022 would strip from a new file, so
    // creating the replacement with default permissions would not pass.
    for (mode_t mode : {0600, 0640, 0664}) {
        write_file(name, "old");
        ASSERT_EQ(0, chmod(name.c_str(), mode));
        ASSERT_EQ(0, write_through(name, "new", &errors));
        struct stat status;
        ASSERT_EQ(0, stat(name.c_str(), &status));
        EXPECT_EQ(mode, status.st_mode & 0777);
    }
}

// A file size limit makes the writes fail as a full disk does, at the
// write, the flush or the close depending on how much is buffered.  The
// limit leaves room for the captured stderr, which goes to a file too.
TEST_F(FileWriter, AWriteThatFailsLaterKeepsTheOldFile)
{
    // By default this signal ends the process when a write passes the limit; ignored, the write
    // fails with an error instead.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit old_limit;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old_limit));
    // Every limit is below the 100000 bytes written, so no round can succeed.
    for (size_t limit : {200, 4095, 4096, 5000, 70000}) {
        write_file(name, "old");
        struct rlimit small = old_limit;
        // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft
        // one again without privileges.
        small.rlim_cur = limit;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        int result = write_through(name, std::string(100000, 'x'), &errors);
        // Restored before the checks, so that reading back, reporting and the next round's setup
        // run without the small limit.
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &old_limit));
        EXPECT_EQ(-1, result) << limit;
        EXPECT_EQ("can't write file " + name + "\n", errors) << limit;
        EXPECT_EQ("old", read_file(name)) << limit;
        EXPECT_EQ(std::vector<std::string>{"out.txt"}, folder_entries(scratch.path)) << limit;
    }
    signal(SIGXFSZ, old_handler);
}
#endif

#ifdef _WIN32
// A reader that holds the old file without delete sharing holds up the
// rename; the writer waits for it for a short while.
TEST_F(FileWriter, AReplaceWaitsForAReaderThatHoldsTheFile)
{
    write_file(name, "old");
    HANDLE reader = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    std::thread release([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(reader);
    });
    // An EXPECT, not an ASSERT: returning before the join would destroy a joinable thread, which
    // terminates the program.
    EXPECT_EQ(0, write_through(name, "new", &errors)) << errors;
    release.join();
    EXPECT_EQ(text_file_bytes("new"), read_file(name));
    EXPECT_EQ(std::vector<std::string>{"out.txt"}, folder_entries(scratch.path));
}
#endif

}  // namespace
