// The gFile exports as the host sees them, whichever platform's backend is
// built: each case starts from a file that is missing or holds given bytes,
// makes a list of calls with their expected results, and checks what the
// file holds at the end.
#include "barsvm.h"

#include "alloc_failure.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

const unsigned bad_position = 0xFFFFFFFFu;
// Expected results are long long so that -1 and bad_position (4294967295) stay different values;
// as 32-bit numbers they would have the same bits.
const long long opened = -2;  // an open that returns a handle of 0 or more
const long long refused = -1;

enum Op { OPEN, CLOSE, WRITE, READ, SEEK, SIZE, DELETE };

// One call of a case. The helpers below fill the members by position, so a change of their order
// here must be made in each helper too.
struct Step {
    Op op;
    int slot;          // the handle used; OPEN stores its result there
    int number;        // OPEN: mode; READ: count; SEEK: distance
    int origin;        // SEEK only
    std::string text;  // WRITE: the text; READ: the bytes that must come back
    long long expect;  // OPEN: opened or refused; CLOSE, WRITE: 1 for nonzero
                       // or 0; SEEK, SIZE: the result; DELETE: 1 or 0
};

Step open(int slot, int mode, long long expect = opened) { return {OPEN, slot, mode, 0, "", expect}; }
Step close(int slot, long long expect = 1) { return {CLOSE, slot, 0, 0, "", expect}; }
Step write(int slot, const std::string &text, long long expect = 1) { return {WRITE, slot, 0, 0, text, expect}; }
// The last 0 is not looked at: run_step judges a read by its bytes alone.
Step read(int slot, int count, const std::string &bytes) { return {READ, slot, count, 0, bytes, 0}; }
Step seek(int slot, int distance, int origin, long long expect) { return {SEEK, slot, distance, origin, "", expect}; }
Step size(int slot, long long expect) { return {SIZE, slot, 0, 0, "", expect}; }
// Takes no slot because a delete goes by the path of the case, whatever handles are open.
Step remove(long long expect) { return {DELETE, 0, 0, 0, "", expect}; }

// The file before or after a case; bytes is not looked at when exists is false.
struct FileState {
    bool exists;
    std::string bytes;
};

FileState missing() { return {false, ""}; }
FileState holding(const std::string &bytes) { return {true, bytes}; }

struct FileCase {
    const char *name;
    FileState before;
    std::vector<Step> steps;
    FileState after;
};

// Letters that repeat every 26 bytes, so a read that starts one byte off gives other text: byte 0
// is 'a', byte 25 'z', byte 26 'a' again.
std::string pattern(int length)
{
    std::string bytes;
    for (int i = 0; i < length; i++)
        bytes += static_cast<char>('a' + i % 26);
    return bytes;
}

// These strings must stay above file_cases: objects in one source file are constructed in the
// order of their definitions, and the table copies them while it is built.
const std::string long_file = pattern(5000);
const std::string buffer_full = long_file.substr(0, 1023);
// The length is given because a string made from the literal alone would end at the zero, as
// "abc".
const std::string with_zero("abc\0def", 7);

const FileCase file_cases[] = {
    // Opening: open or create, never truncate, position 0.
    {"mode 1 on a missing file creates it empty", missing(),
     {open(0, 1), size(0, 0), read(0, 10, ""), close(0)}, holding("")},
    {"mode 2 on a missing file creates it empty", missing(),
     {open(0, 2), size(0, 0), close(0)}, holding("")},
    {"mode 3 on a missing file creates it empty", missing(),
     {open(0, 3), size(0, 0), close(0)}, holding("")},
    {"unknown modes are refused without creating the file", missing(),
     {open(0, 0, refused), open(0, 4, refused), open(0, -1, refused)}, missing()},
    {"mode 1 reads an existing file from its first byte", holding("hello"),
     {open(0, 1), read(0, 5, "hello"), read(0, 5, ""), close(0)}, holding("hello")},
    {"mode 2 overwrites from the first byte without truncating", holding("abc"),
     {open(0, 2), write(0, "xy"), close(0)}, holding("xyc")},
    {"writes follow one another at the position", missing(),
     {open(0, 2), write(0, "ab"), write(0, "cd"), seek(0, 0, 1, 4), close(0)}, holding("abcd")},
    {"a seek to the end lets a write append", holding("abc"),
     {open(0, 2), seek(0, 0, 2, 3), write(0, "de"), size(0, 5), close(0)}, holding("abcde")},
    {"mode 3 reads and writes through one handle", holding("abcdef"),
     {open(0, 3), read(0, 2, "ab"), write(0, "XY"), seek(0, 0, 1, 4), read(0, 10, "ef"),
      seek(0, 0, 0, 0), read(0, 10, "abXYef"), close(0)},
     holding("abXYef")},

    // Access per mode.
    {"a mode 1 handle cannot write, not even an empty text", holding("abc"),
     {open(0, 1), write(0, "x", 0), write(0, "", 0), close(0)}, holding("abc")},
    {"a mode 2 handle reads nothing and keeps its position", holding("abc"),
     {open(0, 2), read(0, 3, ""), seek(0, 0, 1, 0), close(0)}, holding("abc")},
    {"an empty write writes nothing and succeeds", holding("abc"),
     {open(0, 2), write(0, ""), seek(0, 0, 1, 0), close(0)}, holding("abc")},

    // Reading: exactly the bytes read, then a zero.
    {"a read goes on through an embedded zero byte", holding(with_zero),
     {open(0, 1), read(0, 7, with_zero), seek(0, 0, 1, 7), close(0)}, holding(with_zero)},
    {"a read of 0 bytes is empty and keeps the position", holding("abc"),
     {open(0, 1), read(0, 1, "a"), read(0, 0, ""), seek(0, 0, 1, 1), read(0, 2, "bc"), close(0)},
     holding("abc")},
    {"counts the buffer cannot hold read 1023 bytes", holding(long_file),
     {open(0, 1), read(0, 1023, buffer_full), seek(0, 0, 0, 0), read(0, 1024, buffer_full),
      seek(0, 0, 1, 1023), seek(0, 0, 0, 0), read(0, 5000, buffer_full), seek(0, 0, 0, 0),
      read(0, -1, buffer_full), seek(0, 0, 1, 1023), close(0)},
     holding(long_file)},

    // Seeking and size.
    {"a seek from each origin returns the position from the start", holding("abcdefghij"),
     {open(0, 1), seek(0, 4, 0, 4), seek(0, 2, 1, 6), seek(0, -3, 1, 3), seek(0, -2, 2, 8),
      read(0, 5, "ij"), close(0)},
     holding("abcdefghij")},
    {"a seek before the start is refused and keeps the position", holding("abcdef"),
     {open(0, 1), seek(0, 3, 0, 3), seek(0, -1, 0, bad_position), seek(0, -4, 1, bad_position),
      seek(0, -7, 2, bad_position), seek(0, 0, 1, 3), read(0, 1, "d"), close(0)},
     holding("abcdef")},
    {"a seek with an unknown origin is refused", holding("abc"),
     {open(0, 1), seek(0, 1, 0, 1), seek(0, 0, 3, bad_position), seek(0, 0, 1, 1), close(0)},
     holding("abc")},
    {"a write after a seek past the end fills the gap with zeros", holding("ab"),
     {open(0, 2), seek(0, 4, 0, 4), size(0, 2), write(0, "z"), close(0)},
     holding(std::string("ab\0\0z", 5))},
    {"the size leaves the position", holding("abcdef"),
     {open(0, 1), read(0, 2, "ab"), size(0, 6), read(0, 2, "cd"), close(0)}, holding("abcdef")},

    // Sharing: readers together, a writer alone, no delete while open.
    {"several mode 1 handles are open at once", holding("abc"),
     {open(0, 1), open(1, 1), open(2, 1), read(1, 3, "abc"), read(0, 1, "a"), close(0), close(1),
      close(2)},
     holding("abc")},
    {"an open reader keeps writers out until it closes", holding("abc"),
     {open(0, 1), open(1, 2, refused), open(1, 3, refused), close(0), open(1, 2), close(1)},
     holding("abc")},
    {"a mode 2 handle keeps every other opener out", holding("abc"),
     {open(0, 2), open(1, 1, refused), open(1, 2, refused), open(1, 3, refused), close(0),
      open(1, 1), close(1)},
     holding("abc")},
    {"a mode 3 handle keeps every other opener out", holding("abc"),
     {open(0, 3), open(1, 1, refused), open(1, 2, refused), open(1, 3, refused), close(0),
      open(1, 3), close(1)},
     holding("abc")},
    {"no delete while a handle is open", holding("abc"),
     {open(0, 1), remove(0), close(0), open(0, 2), remove(0), close(0), remove(1)}, missing()},

    // Deleting and closing.
    {"deleting a missing file fails", missing(), {remove(0)}, missing()},
    {"deleting a closed file removes it", holding("abc"), {remove(1)}, missing()},
    {"closing the result of a failed open fails", missing(),
     {open(0, 7, refused), close(0, 0)}, missing()},
    {"a closed handle is not open any more", holding("abc"),
     {open(0, 1), close(0), close(0, 0), read(0, 3, ""), seek(0, 0, 0, bad_position),
      size(0, bad_position)},
     holding("abc")},
    {"a closed handle cannot write", holding("abc"),
     {open(0, 2), close(0), write(0, "x", 0)}, holding("abc")},
};

// A failing case is named by its row, not by its bytes.
void PrintTo(const FileCase &c, std::ostream *out)
{
    *out << c.name;
}

class FileCaseTest : public testing::TestWithParam<FileCase> {};

// Makes one call and checks its result. An ASSERT that fails here leaves this function but not the
// test, so the later steps of the case still run.
void run_step(const Step &step, const std::string &path, int handles[], bool is_open[])
{
    // A close leaves the number in its slot, so later steps of the same slot use the stale handle;
    // a refused open puts -1 there, which the next step then passes on.
    int &handle = handles[step.slot];
    switch (step.op) {
    case OPEN:
        handle = gFileOpen(path.c_str(), step.number);
        // Follows the real result and not the expected one, so that a handle from an open that
        // should have been refused is still closed at the end of the case.
        is_open[step.slot] = handle != -1;
        if (step.expect == opened) {
            EXPECT_GE(handle, 0);
        } else {
            EXPECT_EQ(handle, -1);
        }
        break;
    case CLOSE:
        // The close and write results are compared as zero or nonzero, since the tests fix no
        // particular nonzero value.
        EXPECT_EQ(gFileClose(handle) != 0, step.expect != 0);
        is_open[step.slot] = false;
        break;
    case WRITE:
        EXPECT_EQ(gFileWrite(handle, step.text.c_str()) != 0, step.expect != 0);
        break;
    case READ: {
        const char *text = gFileRead(handle, step.number);
        ASSERT_NE(text, nullptr);
        // Builds the string with a length so that the comparison goes on past embedded zeros, as
        // for the 7 bytes of with_zero.
        EXPECT_EQ(std::string(text, step.text.size()), step.text);
        // Catches a read that returned too much: where "" is expected but "abc" came back, the
        // line above compares nothing and passes, while text[0] is 'a' here.
        EXPECT_EQ(text[step.text.size()], '\0') << "no zero right after the bytes read";
        break;
    }
    case SEEK:
        EXPECT_EQ(gFileSeek(handle, step.number, step.origin), step.expect);
        break;
    case SIZE:
        EXPECT_EQ(gFileSize(handle), step.expect);
        break;
    case DELETE:
        EXPECT_EQ(gFileDelete(path.c_str()), step.expect);
        break;
    }
}

TEST_P(FileCaseTest, Behaves)
{
    const FileCase &c = GetParam();
    ScratchDir dir;
    const std::string path = dir.file("data.bin");
    if (c.before.exists)
        write_file(path, c.before.bytes);

    // The rows may use slots 0 to 2; a larger slot needs longer arrays here and a higher bound in
    // the loop below. The start value -1 is what a failed open returns.
    int handles[3] = {-1, -1, -1};
    bool is_open[3] = {false, false, false};
    for (size_t i = 0; i < c.steps.size(); i++) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        run_step(c.steps[i], path, handles, is_open);
    }
    // A handle left open would keep its place in the table for the rest of the process, so it is
    // reported and then closed, while the scratch folder still exists.
    for (int slot = 0; slot < 3; slot++)
        if (is_open[slot]) {
            ADD_FAILURE() << "the case left handle " << slot << " open";
            gFileClose(handles[slot]);
        }

    // Stops the test on a mismatch, so that the contents are not read from a file that is missing.
    ASSERT_EQ(file_exists(path), c.after.exists);
    if (c.after.exists) {
        EXPECT_EQ(read_file(path), c.after.bytes);
    }
}

// Test names in googletest may hold only letters, digits and underscores, and must differ within
// the suite. Two rows whose names differ only in punctuation would therefore clash. "no delete
// while a handle is open" becomes "no_delete_while_a_handle_is_open".
std::string case_name(const testing::TestParamInfo<FileCase> &info)
{
    std::string name;
    // The cast is needed because isalnum is undefined for a negative char other than EOF.
    for (const char *p = info.param.name; *p != '\0'; p++)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(HostFile, FileCaseTest, testing::ValuesIn(file_cases), case_name);

// A handle that gFileOpen did not return, or that was closed, gets every
// function's failure result and reaches no file, not even one opened later.
TEST(HostFile, OnlyOpenHandlesReachAFile)
{
    ScratchDir dir;
    const std::string first = dir.file("first.txt"), second = dir.file("second.txt");
    write_file(second, "abc");
    // Mode 2 creates the file empty; the last check of the test finds it still empty, so no write
    // through the stale number reached it.
    int stale = gFileOpen(first.c_str(), 2);
    ASSERT_NE(stale, -1);
    ASSERT_NE(gFileClose(stale), 0);
    int open_handle = gFileOpen(second.c_str(), 3);
    ASSERT_NE(open_handle, -1);
    EXPECT_NE(open_handle, stale);
    // The last two numbers are near misses of a real handle. If it were 4101, flipping bit 20
    // gives 1052677 and keeping the low 12 bits gives 5; a lookup that ignored either part of the
    // number would reach the open file.
    const struct {
        const char *name;
        int handle;
    } not_open[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"-1", -1}, {"closed", stale},
                    {"an open one's, another high bit", open_handle ^ (1 << 20)},
                    {"an open one's, low bits only", open_handle & 0xFFF}};
    for (const auto &h : not_open) {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(gFileWrite(h.handle, "x"), 0);
        EXPECT_STREQ(gFileRead(h.handle, 3), "");
        EXPECT_EQ(gFileSeek(h.handle, 0, 1), bad_position);
        EXPECT_EQ(gFileSize(h.handle), bad_position);
        EXPECT_EQ(gFileClose(h.handle), 0);
    }
    // Reading from the first byte shows that no read above moved this handle's position, and that
    // no close above ended it.
    EXPECT_STREQ(gFileRead(open_handle, 3), "abc");
    EXPECT_NE(gFileClose(open_handle), 0);
    EXPECT_EQ(read_file(second), "abc");
    EXPECT_EQ(read_file(first), "");
}

// Every open gives a number of its own.
TEST(HostFile, HandlesOfSuccessiveOpensDiffer)
{
    ScratchDir dir;
    const std::string path = dir.file("data.bin");
    std::vector<int> handles;
    // More opens than the table's 4096 places, each closed at once, so places must be used again
    // while their numbers may not be.
    for (int i = 0; i < 10000; i++) {
        int handle = gFileOpen(path.c_str(), 1);
        // Numbers from 4096 up cannot be confused with small values such as 0, 1 and 2, which the
        // test above expects to be refused.
        ASSERT_GE(handle, 4096);
        handles.push_back(handle);
        ASSERT_NE(gFileClose(handle), 0);
    }
    // Sorting puts equal numbers side by side, which adjacent_find needs, as it compares
    // neighbours only.
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
}

// Threads open, write and close their own files while another thread
// writes through every handle that they have closed: none of those writes
// succeeds or reaches a file, though the slots are taken again at once.
TEST(HostFile, StaleHandlesReachNothingWhileOtherThreadsOpenFiles)
{
    ScratchDir dir;
    const int workers = 4, rounds = 300;
    std::mutex closed_lock;
    // Guarded by closed_lock. Nothing is taken out, so old numbers are tried again on each pass,
    // up to 4 * 300 = 1200 of them.
    std::vector<int> closed;
    std::atomic<bool> done{false};
    std::atomic<int> stale_writes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < workers; t++)
        threads.emplace_back([&, t] {
            const std::string path = dir.file("worker" + std::to_string(t) + ".txt");
            for (int round = 0; round < rounds; round++) {
                // A round whose open fails adds no letter, so the file ends up shorter than 300
                // bytes and the comparison at the end fails.
                int handle = gFileOpen(path.c_str(), 2);
                if (handle == -1)
                    continue;
                // Mode 2 starts at position 0 without truncating: without this seek each round
                // would overwrite the first byte, and the file would end as a single "w".
                gFileSeek(handle, 0, 2);
                gFileWrite(handle, "w");
                gFileClose(handle);
                // The number is published after its close. Before it, a write by the other thread
                // could rightly succeed and would be counted as stale.
                std::lock_guard<std::mutex> guard(closed_lock);
                closed.push_back(handle);
            }
        });
    std::thread attacker([&] {
        while (!done) {
            std::vector<int> handles;
            {
                // The list is copied under the lock and the writes are made without it, so that
                // the workers go on opening files during those writes.
                std::lock_guard<std::mutex> guard(closed_lock);
                handles = closed;
            }
            for (int handle : handles)
                if (gFileWrite(handle, "X") != 0)
                    stale_writes++;
        }
    });
    for (std::thread &worker : threads)
        worker.join();
    // Set once the workers have finished, so the stale writes run alongside all their rounds; the
    // join that follows makes the count final.
    done = true;
    attacker.join();
    EXPECT_EQ(stale_writes.load(), 0);
    // Shows a lost "w" as well as an "X" that got in, even if the call that wrote it had reported
    // failure.
    for (int t = 0; t < workers; t++)
        EXPECT_EQ(read_file(dir.file("worker" + std::to_string(t) + ".txt")),
                  std::string(rounds, 'w'));
}

// Null pointers from a host are failures, not crashes.
TEST(HostFile, NullPathsAreRefused)
{
    // Mode 1 is a valid mode, so the refusal comes from the path.
    EXPECT_EQ(gFileOpen(nullptr, 1), -1);
    EXPECT_EQ(gFileDelete(nullptr), 0);
}

// Each thread reads through its own buffer: two threads reading different
// files at the same moment each get their own text, and a thread's text
// stays as it was while the other thread reads.
TEST(HostFile, ThreadsReadIntoTheirOwnBuffers)
{
    ScratchDir dir;
    // 1000 bytes fit into one read, whose limit is 1023, so each round gets the whole file.
    const std::string contents[2] = {std::string(1000, 'A'), std::string(1000, 'B')};
    std::string paths[2];
    for (int t = 0; t < 2; t++) {
        paths[t] = dir.file("thread" + std::to_string(t) + ".txt");
        write_file(paths[t], contents[t]);
    }

    std::atomic<int> ready{0};
    const char *buffers[2] = {nullptr, nullptr};
    int wrong_reads[2] = {0, 0};
    auto reader = [&](int t) {
        int handle = gFileOpen(paths[t].c_str(), 1);
        // Counted before the result of the open is checked: a thread that returned first without
        // counting would leave the other one waiting in the loop below for ever.
        ready++;
        while (ready.load() < 2) {
        }
        if (handle == -1) {
            // Tells a failed open from a number of wrong reads, which is 0 or more.
            wrong_reads[t] = -1;
            return;
        }
        for (int round = 0; round < 500; round++) {
            gFileSeek(handle, 0, 0);
            const char *text = gFileRead(handle, 1000);
            buffers[t] = text;
            // Gives the other thread a chance to read between this read and its check; with a
            // shared buffer its letters would then show up in this text.
            std::this_thread::yield();
            if (contents[t] != text)
                wrong_reads[t]++;
        }
        gFileClose(handle);
    };
    std::thread first(reader, 0), second(reader, 1);
    first.join();
    second.join();

    EXPECT_EQ(wrong_reads[0], 0);
    EXPECT_EQ(wrong_reads[1], 0);
    // Compares the addresses without reading through them, since both threads have ended.
    EXPECT_NE(buffers[0], buffers[1]);
}

// A thread's buffer comes with its first gFileRead and goes when the thread
// exits.  When it cannot be allocated, that read fails with nothing read,
// and the thread's next read allocates it.
TEST(HostFile, AThreadsReadBufferComesWithItsFirstReadAndGoesWithTheThread)
{
    ScratchDir dir;
    const std::string path = dir.file("read.txt");
    write_file(path, "text");
    int handle = gFileOpen(path.c_str(), 1);
    ASSERT_NE(handle, -1);
    // Taken before the thread starts, so that both later counts are measured against the same
    // state.
    const long blocks_before = alloc_live_blocks();
    std::string failed, read;
    unsigned position_after_failure = 0;
    long blocks_while_reading = 0;
    std::thread reader([&] {
        // Armed inside the running thread, so that starting the thread is not what fails, and
        // disarmed before the second read, which has to succeed.
        alloc_failure_arm_from(1);
        // Copied into a string because the buffer is gone by the time the checks run, after the
        // thread's exit.
        failed = gFileRead(handle, 100);
        alloc_failure_disarm();
        // A move of 0 from the current position reports that position; 0 means that the failed
        // read used up no bytes of the file.
        position_after_failure = gFileSeek(handle, 0, 1);
        read = gFileRead(handle, 100);
        blocks_while_reading = alloc_live_blocks();
    });
    reader.join();
    gFileClose(handle);
    EXPECT_EQ(failed, "");
    EXPECT_EQ(position_after_failure, 0u);
    EXPECT_EQ(read, "text");
    // One block more after two reads: the failed read left none behind, and the second allocated
    // the buffer.
    EXPECT_EQ(blocks_while_reading, blocks_before + 1);
    // Holds only after the join, as the buffer is released when the thread exits.
    EXPECT_EQ(alloc_live_blocks(), blocks_before);
}

}  // namespace
