// The gFile exports at their limits: half a million opens with every other
// handle held, a full handle table, names that are not regular files, and
// a position that the 32-bit result cannot tell from a failure.  Each case
// runs in a process of its own (CTest starts one per case).
#include "barsvm.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const unsigned bad_position = 0xFFFFFFFFu;

// Handles of `path` opened in mode 1 until the table refused or `at_most`
// were open, closed when the holder goes out of scope.
struct Holders {
    Holders(const std::string &path, size_t at_most)
    {
        while (handles.size() < at_most) {
            int handle = gFileOpen(path.c_str(), 1);
            if (handle == -1)
                break;
            handles.push_back(handle);
        }
    }
    ~Holders() { close_from(0); }
    void close_from(size_t first)
    {
        for (size_t i = first; i < handles.size(); i++)
            EXPECT_NE(0, gFileClose(handles[i]));
        handles.resize(first);
    }
    std::vector<int> handles;
};

TEST(GFileLimits, AClosedHandleNeverReachesALaterFile)
{
    ScratchDir scratch;
    const std::string held = scratch.file("held"), first = scratch.file("first"),
                      later = scratch.file("later");
    write_file(first, "first");
    write_file(later, "a later file");
    // All places but one held, so that every open below takes the same
    // one: a table that numbered its places would give the stale number
    // again once that place's numbers ran out.
    Holders holders(held, 4095);
    ASSERT_EQ(4095u, holders.handles.size());

    int stale = gFileOpen(first.c_str(), 1);
    ASSERT_NE(-1, stale);
    ASSERT_NE(0, gFileClose(stale));
    std::vector<int> given(holders.handles);
    given.push_back(stale);
    for (long cycle = 0; cycle < (1L << 19) + 16; cycle++) {
        int handle = gFileOpen(later.c_str(), 1);
        ASSERT_NE(-1, handle) << "after " << cycle << " cycles";
        given.push_back(handle);
        ASSERT_NE(0, gFileClose(handle));
    }
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given.end(), std::adjacent_find(given.begin(), given.end()))
        << "a number was given out twice";

    // The stale handle reaches no file and closes nobody's handle.
    holders.close_from(holders.handles.size() - 1);
    int owner = gFileOpen(later.c_str(), 1);
    ASSERT_NE(-1, owner);
    EXPECT_EQ(bad_position, gFileSize(stale));
    EXPECT_EQ(0, gFileClose(stale));
    EXPECT_EQ(12u, gFileSize(owner));
    EXPECT_NE(0, gFileClose(owner));
}

TEST(GFileLimits, AnOpenRefusedForAFullTableCreatesNothing)
{
    ScratchDir scratch;
    Holders holders(scratch.file("held"), 100000);
    ASSERT_EQ(holders.handles.size(), 4096u);
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        const std::string missing = scratch.file("missing" + std::to_string(mode));
        EXPECT_EQ(-1, gFileOpen(missing.c_str(), mode));
        EXPECT_FALSE(file_exists(missing));
        char line[64];
        Example5Failure(line, sizeof line);
        EXPECT_STREQ("4096 handles are open", line);
    }
}

TEST(GFileLimits, ASeekToTheLastPositionIsRefusedAndLeavesThePosition)
{
    ScratchDir scratch;
    const std::string path = scratch.file("far");
    int handle = gFileOpen(path.c_str(), 3);
    ASSERT_NE(-1, handle);
    ASSERT_EQ(0x7FFFFFFFu, gFileSeek(handle, 0x7FFFFFFF, 0));
    ASSERT_EQ(0xFFFFFFFEu, gFileSeek(handle, 0x7FFFFFFF, 1));
    // 0xFFFFFFFF is the failure value: a position there could not be told
    // from a failure, and a position beyond it could not be reported.
    EXPECT_EQ(bad_position, gFileSeek(handle, 1, 1));
    EXPECT_EQ(0xFFFFFFFEu, gFileSeek(handle, 0, 1));
    EXPECT_EQ(bad_position, gFileSeek(handle, 2, 1));
    EXPECT_EQ(0xFFFFFFFEu, gFileSeek(handle, 0, 1));
    EXPECT_EQ(0u, gFileSize(handle));
    EXPECT_NE(0, gFileClose(handle));
}

TEST(GFileLimits, AFolderIsRefusedInEveryMode)
{
    ScratchDir scratch;
    for (int mode : {1, 2, 3})
        EXPECT_EQ(-1, gFileOpen(scratch.path.c_str(), mode)) << mode;
}

#ifdef _WIN32
TEST(GFileLimits, ADeviceIsRefusedInEveryMode)
{
    for (int mode : {1, 2, 3})
        EXPECT_EQ(-1, gFileOpen("NUL", mode)) << mode;
}

// A named pipe with a server that never reads or writes, and a pipe name
// that no server has: an open that connected and kept the pipe, or that
// waited for an instance, would block the host's reads for ever.
TEST(GFileLimits, ANamedPipeIsRefusedWithoutBlocking)
{
    const std::string pipe =
        "\\\\.\\pipe\\barsvm-gfile-" + std::to_string(GetCurrentProcessId());
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, server);
        std::future<int> opened = std::async(std::launch::async, [&pipe, mode] {
            int handle = gFileOpen(pipe.c_str(), mode);
            if (handle != -1) {
                gFileRead(handle, 10);
                gFileClose(handle);
            }
            return handle;
        });
        if (opened.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            ADD_FAILURE() << "gFileOpen or gFileRead of a named pipe blocked";
            // Bytes from the server let a blocked read return.
            DWORD written;
            while (opened.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
                WriteFile(server, "0123456789", 10, &written, nullptr);
        }
        EXPECT_EQ(-1, opened.get());
        CloseHandle(server);
    }
    // With no server the name is refused too, and the open creates no pipe
    // and no file.
    for (int mode : {1, 2, 3})
        EXPECT_EQ(-1, gFileOpen(pipe.c_str(), mode)) << mode;
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              CreateFileA(pipe.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}
#else
TEST(GFileLimits, ADeviceIsRefusedInEveryMode)
{
    for (int mode : {1, 2, 3})
        EXPECT_EQ(-1, gFileOpen("/dev/null", mode)) << mode;
}

// A FIFO nobody writes to or reads from: an open that waited for a peer, or
// a read that waited for data, would block the host's call for ever.
TEST(GFileLimits, AFifoIsRefusedWithoutBlocking)
{
    ScratchDir scratch;
    const std::string fifo = scratch.file("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        std::future<int> opened = std::async(std::launch::async, [&fifo, mode] {
            int handle = gFileOpen(fifo.c_str(), mode);
            if (handle != -1) {
                gFileRead(handle, 10);
                gFileClose(handle);
            }
            return handle;
        });
        if (opened.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            ADD_FAILURE() << "gFileOpen or gFileRead of a FIFO blocked";
            // A peer at both ends, with bytes to read, lets the blocked call
            // return.
            while (opened.wait_for(std::chrono::milliseconds(100)) !=
                   std::future_status::ready) {
                int peer = open(fifo.c_str(), O_RDWR);
                ASSERT_GE(peer, 0);
                ASSERT_EQ(64, write(peer, std::string(64, 'x').data(), 64));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                close(peer);
            }
            opened.get();
            continue;
        }
        EXPECT_EQ(-1, opened.get());
    }
}
#endif

}  // namespace
