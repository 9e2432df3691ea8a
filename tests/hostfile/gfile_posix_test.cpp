// What only POSIX systems show: the sharing rule between processes, and
// the deletion of a symbolic link.
#include "barsvm.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

struct SharingCase {
    const char *name;
    int held_mode;            // the mode of the handle this process holds
    bool child_may_open[3];   // modes 1, 2, 3 in the child
};

const SharingCase sharing_cases[] = {
    {"reader held", 1, {true, false, false}},
    {"writer held", 2, {false, false, false}},
    {"all access held", 3, {false, false, false}},
};

// While this process holds a handle, a child process may open the file only
// as the rule allows and cannot delete it.  The child's exit status has one
// bit per mode whose open went against the rule, and bit 0 for a delete
// that succeeded.
int child_failures(const char *path, const bool may_open[3])
{
    int failures = 0;
    for (int mode = 1; mode <= 3; mode++) {
        int handle = gFileOpen(path, mode);
        if ((handle != -1) != may_open[mode - 1])
            failures |= 1 << mode;
        gFileClose(handle);
    }
    if (gFileDelete(path) != 0)
        failures |= 1;
    return failures;
}

TEST(HostFilePosix, AHandleHeldHereBindsAChildProcess)
{
    for (const SharingCase &c : sharing_cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir.file("shared.txt");
        write_file(path, "abc");
        int handle = gFileOpen(path.c_str(), c.held_mode);
        ASSERT_NE(handle, -1);

        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0)
            _exit(child_failures(path.c_str(), c.child_may_open));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "bit 0: the child deleted the file; bit n: its mode n open broke the rule";

        EXPECT_NE(gFileClose(handle), 0);
        EXPECT_EQ(read_file(path), "abc");
    }
}

// Descriptors that the host or another library opened are not gFile
// handles: not the standard streams, not one that took the number of a
// closed handle.
TEST(HostFilePosix, OtherDescriptorsAreNotHandles)
{
    ScratchDir dir;
    const std::string mine = dir.file("mine.txt"), theirs = dir.file("theirs.txt");
    int handle = gFileOpen(mine.c_str(), 2);
    ASSERT_NE(handle, -1);
    ASSERT_NE(gFileClose(handle), 0);
    write_file(theirs, "abc");
    int foreign = open(theirs.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(foreign, 0);
    for (int h : {handle, foreign, 0, 1, 2}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(gFileWrite(h, "x"), 0);
        EXPECT_EQ(gFileClose(h), 0);
    }
    for (int fd : {foreign, 0, 1, 2})
        EXPECT_NE(fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " was closed";
    EXPECT_EQ(read_file(theirs), "abc");
    close(foreign);
}

// Deleting a symbolic link removes the link, even while a handle is open on
// its target, which stays as it was.
TEST(HostFilePosix, DeletingALinkLeavesItsOpenTarget)
{
    ScratchDir dir;
    const std::string target = dir.file("target.txt"), link = dir.file("link.txt");
    write_file(target, "abc");
    std::filesystem::create_symlink(target, link);
    int handle = gFileOpen(link.c_str(), 1);
    ASSERT_NE(handle, -1);

    EXPECT_EQ(gFileDelete(link.c_str()), 1);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(gFileDelete(target.c_str()), 0);
    EXPECT_STREQ(gFileRead(handle, 10), "abc");
    EXPECT_NE(gFileClose(handle), 0);
    EXPECT_EQ(read_file(target), "abc");
}

}  // namespace
