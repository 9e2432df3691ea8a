/*
 * Every call of the library into the operating system, behind one header.
 *
 * Each concern has one file per platform: lock_*.cpp (locks and condition
 * variables), thread_*.cpp (threads, processor counts, sleeping),
 * thread_value_*.cpp (per-thread values, their shared part in
 * thread_value.cpp), unload_posix.cpp and dllmain_windows.cpp (the
 * library's unload, its shared part in unload.cpp), environment_*.cpp,
 * file_system_*.cpp (file status, temporary files, replacing and reading
 * files; on Windows the wide names of wide_name_windows.h),
 * temp_name_suffix_*.cpp, process_lock_*.cpp and host_file_*.cpp (the
 * gFile backend); fpu_state.cpp (the floating-point state of a call, by
 * CPU) and temp_name.cpp are shared, and static_guards_windows.cpp and
 * emutls_windows.cpp are the DLL's alone.  "posix" files use POSIX alone,
 * "linux" files also Linux's own calls.
 * src/platform/CMakeLists.txt picks this build's files and is the only
 * place that does.  Nothing here uses the rest of the library, and nothing
 * outside this folder includes an operating-system header.
 */
#ifndef BARSVM_PLATFORM_PLATFORM_H
#define BARSVM_PLATFORM_PLATFORM_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

/* ---- Locks and condition variables ---------------------------------- */

/* Room for the platform's own lock or condition variable (a pthread mutex
   or condition, an SRWLOCK or CONDITION_VARIABLE), checked by lock_*.cpp. */
enum { PLATFORM_SYNC_BYTES = 64 };

/* The one lock type of the library: the locks of model names, the gFile
   handle table, the allocation records and the thread team use it.  Zero bits
   are an unlocked lock (PLATFORM_LOCK_INIT, or a zero-filled block), so a
   lock needs no initialisation and no destruction, also one with static
   storage.  It is not recursive. */
struct platform_lock {
    union {
        void *pointer;
        long long number;
        unsigned char bytes[PLATFORM_SYNC_BYTES];
    } state;
};

/* A condition variable used with a platform_lock; zero bits are a new one,
   as for the lock. */
struct platform_condition {
    union {
        void *pointer;
        long long number;
        unsigned char bytes[PLATFORM_SYNC_BYTES];
    } state;
};

#define PLATFORM_LOCK_INIT {}
#define PLATFORM_CONDITION_INIT {}

void platform_lock_acquire(struct platform_lock *lock);
void platform_lock_release(struct platform_lock *lock);

/* Releases lock, which the caller holds, waits until condition is woken
   (or spuriously) and takes lock again. */
void platform_condition_wait(struct platform_condition *condition, struct platform_lock *lock);
/* Wakes one thread waiting on condition, or every one. */
void platform_condition_wake_one(struct platform_condition *condition);
void platform_condition_wake_all(struct platform_condition *condition);

/* ---- Threads ---------------------------------------------------------- */

/* A thread that platform_thread_start started; the caller keeps it where it
   is until platform_thread_join. */
struct platform_thread {
    void (*main)(void *);
    void *argument;
    union {
        void *pointer;
        unsigned long long number;
    } id; /* pthread_t or HANDLE */
};

/* Starts a thread that runs main(argument): 0, or -1 when none could be
   started. */
int platform_thread_start(struct platform_thread *thread, void (*main)(void *), void *argument);

/* Waits for thread to return and releases what the platform kept for it. */
void platform_thread_join(struct platform_thread *thread);

/* Lets another thread run, while polling. */
void platform_thread_yield(void);

/* Tells the processor that the calling thread is spinning on a value that
   another thread will change (x86's pause), between two polls. */
void platform_thread_pause(void);

/* A clock that only moves forward, in microseconds from an arbitrary
   start: how long a thread has been spinning. */
long long platform_clock_microseconds(void);

/* What tells the calling thread from every other thread of the process,
   also from a later one to which the system gives the same id: the
   system's thread id and, beside it, the pthread_t on Linux (whose ids
   come round only after the process ids do) or the thread's creation time
   on Windows.  Never allocates. */
struct platform_thread_identity {
    unsigned long long id, instance;
};

void platform_thread_identity_get(struct platform_thread_identity *identity);

/* The processors that the process may run on, at least 1: on Linux those
   of its affinity mask (taskset, a container's cpuset), so that a confined
   process starts no more threads than it may run. */
int processor_count(void);

/* ---- Memory -------------------------------------------------------------
   Where every block of the library and of libsvm comes from
   (base/allocation.h and libsvm_memory.cpp are the callers): on POSIX the C
   library's malloc, calloc, realloc and free; on Windows the library's own
   heaps, a few of them, each thread taking its blocks from the heap that
   its thread id picks.  Under Wine the C runtime's one heap takes one lock
   for every allocation and release of every thread, and threads that wait
   for it spend the processors' time spinning on Wine's own lock around
   waiting (README.md, Benchmarks).  A block may be released or resized on
   any thread;
   it keeps the alignment that malloc gives.  Null when no block can be
   had; a failed resize leaves the block as it was.  C names, so that a
   test link can wrap them and count the blocks that a call leaves. */
extern "C" void *platform_alloc(size_t size);
extern "C" void *platform_alloc_zeroed(size_t size);
extern "C" void *platform_realloc(void *block, size_t size);
/* Null is ignored. */
extern "C" void platform_free(void *block);

/* Windows: gives the heaps back at the DLL's unload, after the library's
   unload has freed what it held; nothing on POSIX. */
void platform_heaps_release(void);

/* ---- Per-thread values -------------------------------------------------
   A pointer that each thread holds for itself, null on every thread until
   the thread sets it.  It lives in the platform's own per-thread slots: a
   POSIX thread-specific key, or on Windows a TLS slot, or an FLS slot for a
   value freed at thread exit.  The library has no C++ thread_local
   variables: when it is loaded at run time their storage is allocated on a
   thread's first access (glibc's dynamic TLS after dlopen, libgcc's emulated
   TLS on mingw), and a failure of that allocation aborts the process.  Here
   a read never allocates and a set that cannot get its storage fails.

   Each value is a variable with static storage, THREAD_VALUE_INIT or
   THREAD_VALUE_FREED_AT_EXIT_INIT.  Its slot is made by its first set (under
   a lock, so two threads cannot both make it) and deleted when the library
   is unloaded (library_unload below), so that no thread's exit calls into
   unloaded code.  The value that a live thread still holds in a slot freed
   at thread exit is freed then too: on Windows FlsFree calls the slot's
   callback for every thread; on POSIX the library keeps a list of the
   values that threads hold, which a thread's exit and the unload take
   their values from under one lock. */

struct thread_value {
    /* 1: a thread's non-null value is released with platform_free when it
       exits. */
    int freed_at_exit;
    /* 1 once slot is made; read and written atomically. */
    int made;
    /* The pthread_key_t or the TLS or FLS index. */
    unsigned long slot;
    /* The next of the values whose slots are made, deleted at unload. */
    struct thread_value *next_made;
};

#define THREAD_VALUE_INIT {0, 0, 0, NULL}
#define THREAD_VALUE_FREED_AT_EXIT_INIT {1, 0, 0, NULL}

/* The value of a slot freed at thread exit is a block from array_alloc
   whose first THREAD_VALUE_LINK_BYTES bytes belong to the platform, which
   links the blocks that threads hold through them on POSIX; the caller's
   bytes follow. */
enum { THREAD_VALUE_LINK_BYTES = 16 };

/* The calling thread's value, null until it sets one.  Never allocates and
   never fails. */
void *thread_value_get(struct thread_value *value);

/* Sets the calling thread's value to pointer.  Returns 0, or -1 with the
   value as it was when no slot can be made or the thread's slot storage
   cannot be allocated.  Only a set of a non-null pointer while the thread's
   value is null can fail: setting null, or setting while the value is
   non-null (giving back the value held before a lend), always succeeds. */
int thread_value_set(struct thread_value *value, void *pointer);

/* For the platform files alone: the platform's side of thread_value.cpp.
   Make the slot of value (0 or -1), set the calling thread's value (0 or
   -1), and delete the slot, freeing what live threads hold in a slot freed
   at thread exit; thread_values_delete deletes every made slot. */
int thread_slot_make(struct thread_value *value);
int thread_slot_set(struct thread_value *value, void *pointer);
void thread_slot_delete(struct thread_value *value);
void thread_values_delete(void);

/* ---- The library's unload -----------------------------------------------
   What the library holds for the host and must give back when the host
   unloads it (FreeLibrary, dlclose) while the process goes on: the files of
   gFile handles, the per-thread slots and the values that live threads
   hold in them.  A part of the library that takes such a thing registers
   an unload hook, once, before it takes it.  On Windows DllMain runs the
   unload when the DLL is freed, and not at the process's exit, when the
   other threads are gone and a lock that one of them held would never be
   released; on Linux a destructor function runs it at dlclose and at the
   process's exit. */

struct unload_hook {
    void (*run)(void);
    struct unload_hook *next; /* the hook registered before */
    int registered;           /* read and written atomically */
};

/* Adds hook to those that the unload runs, unless it is there already. */
void unload_hook_register(struct unload_hook *hook);

/* For the platform's entry points: runs the hooks, the last registered
   first, then deletes every per-thread slot (thread_values_delete). */
void library_unload(void);

/* Lets the calling thread sleep for about microseconds (at least 1
   millisecond on Windows). */
void platform_sleep_microseconds(long long microseconds);

/* ---- The environment -------------------------------------------------- */

/* Copies the value of the environment variable name into value, a buffer of
   size characters; 0, or -1 when it is not set or does not fit. */
int environment_value(const char *name, char *value, int size);

/* ---- The floating-point state of a call -------------------------------
   A host may leave its thread rounding toward zero or upward, with the x87
   unit at 24-bit precision (as graphics libraries set it), flushing
   denormals to zero or with exceptions unmasked; the library computes in
   one state whatever it finds, so that its files and predictions are the
   same for every host.  On x86 that is the x87 control word (all
   exceptions masked, rounding to nearest, 53-bit precision on Windows as
   Windows sets it, 64-bit on Linux) and the MXCSR (0x1F80: all exceptions
   masked, rounding to nearest, no flush to zero, no denormals as zero);
   elsewhere the C library's default environment. */

struct fpu_state {
    unsigned char x87_environment[28]; /* fnstenv's image, or a fenv_t */
    unsigned int mxcsr;
};

/* Saves the calling thread's whole floating-point state (modes and
   exception flags) in *saved and sets the library's. */
void fpu_state_enter(struct fpu_state *saved);

/* Gives the calling thread back the state that fpu_state_enter saved. */
void fpu_state_leave(const struct fpu_state *saved);

/* Sets the library's state on the calling thread, with no flag raised:
   for the threads that a call starts. */
void fpu_state_set_default(void);

/* ---- Files: status, temporary files, replacing ------------------------
   What the file writer (src/base/file_writer.h) needs: the file that a
   replace of a name must replace, a private temporary file beside it, and
   the rename that puts that file in place. */

/* Room for a file name that the writer handles, links followed, and for the
   name of its temporary file. */
enum { FILE_PATH_SIZE = 1024 };

/* Writes to path, a buffer of size characters, the file that replacing name
   replaces: name itself, or on POSIX the file that its chain of symbolic
   links ends at, so that a link stays a link.  Returns 0 when that file does
   not exist or is a regular file that this process may write; -1 when the
   name does not fit, the file is a directory, FIFO, device or anything else
   that is not a regular file, or it is read-only (no write permission for
   this process, or on POSIX no write bit at all, which also holds for root;
   on Windows the read-only attribute).  Never opens the file, so a FIFO or
   device cannot block it. */
int replace_target_find(char *path, size_t size, const char *name);

/* Creates a new empty file in the folder of target, under a name that no
   other thread or process uses (temp_name_make with a suffix of target's
   tag and random bits, tried again on a clash), with the permissions of
   target when it exists, and writes that name to name, a buffer of size
   characters.  First removes the temporary files of target's tag in that
   folder that are older than TEMP_FILE_STALE_SECONDS: those that a writer
   of the same file left when its process was killed.  Returns 0, or -1
   when no name fits or no file can be created. */
int temp_file_create(char *name, size_t size, const char *target);

/* No write of one file takes an hour: a temporary file that old belongs to
   a writer that is gone. */
enum { TEMP_FILE_STALE_SECONDS = 3600 };

/* The name of a temporary file for target: the folder part of target
   followed by ".barsvm-<suffix>.tmp", the suffix in 16 hexadecimal digits.
   Returns 0, or -1 when it does not fit in size characters. */
int temp_name_make(char *name, size_t size, const char *target, unsigned long long suffix);

/* The length of the folder part of target, its last separator included;
   0 for a name without a folder. */
size_t temp_name_folder_length(const char *target);

/* The tag of target's temporary files, the first eight of their sixteen
   digits: a hash of target's own name, without its folder. */
unsigned temp_name_tag(const char *target);

/* 1 when file_name, a name without a folder, is that of a temporary file
   with tag. */
int temp_name_has_tag(const char *file_name, unsigned tag);

/* Random bits for temp_name_make's suffix that another thread, process or
   earlier run cannot foresee: from the system's random source, or when
   that fails from the clock and the process and thread ids. */
unsigned long long temp_name_suffix(void);

/* Mixes value into a well-spread 64-bit number (for temp_name_suffix's
   fallback). */
unsigned long long temp_name_mix(unsigned long long value);

/* Flushes source to the disk (fsync, FlushFileBuffers), renames it over
   target, replacing the file that target names, and on POSIX flushes
   target's folder, so that after a crash or a power loss target holds the
   old file or the new one whole, never an empty or partial one.  On
   Windows a replace that a reader's open handle holds up is tried again for
   a short, bounded time.  Returns 0 or -1. */
int file_replace(const char *source, const char *target);

/* fopen and remove for the files that the library names: the C library's
   on POSIX; on Windows the C runtime's too, but for a name of 260
   characters or more with its folder, which their wide twins take in the
   "\\?\" form. */
FILE *file_stream_open(const char *name, const char *mode);
int file_remove(const char *name);

/* ---- Files: reading ---------------------------------------------------- */

/* The platform's own descriptor or HANDLE. */
typedef intptr_t platform_file;

/* What the opening functions return when they opened nothing. */
#define PLATFORM_FILE_NONE ((platform_file)-1)

/* Opens name for reading and writes its size to *size, only when it is a
   regular file.  The open never blocks, so that a FIFO or device at the
   name never makes the caller wait; on Windows the file is shared for
   reading, writing and deleting, so that a concurrent writer that replaces
   it goes ahead.  PLATFORM_FILE_NONE when it cannot be opened or is not a
   regular file. */
platform_file file_open_regular(const char *name, unsigned long long *size);

/* Reads up to count bytes into buffer and writes how many to *done, 0 at
   the end of the file.  Returns 0, or -1 when the read fails. */
int file_read_some(platform_file file, char *buffer, size_t count, size_t *done);

/* Releases file: nonzero on success, 0 on failure. */
int file_close(platform_file file);

/* ---- A lock between processes ------------------------------------------
   process_lock_linux.cpp over open-file-description locks, and
   process_lock_windows.cpp over LockFileEx: an advisory lock on a file of
   its own, which stays where it is and holds nothing, beside the files
   that it guards.  Shared locks exclude only an exclusive one.  The lock
   belongs to one holder, also within a process, and the system releases it
   when its process ends, killed or not, so no holder can leave it taken.
   Apart from the process-wide locks above, which order the threads of one
   process. */

struct process_lock {
    platform_file file;
};

/* How long process_lock_acquire waits for a lock that another holder
   keeps: a save or a read holds it for milliseconds, so a holder that
   keeps it this long is stopped or stuck, and its waiters give up rather
   than hang with it. */
enum { PROCESS_LOCK_WAIT_MILLISECONDS = 5000 };

enum { PROCESS_LOCK_HELD = -2 };

/* Opens lock_file, creating it empty when it is missing, and waits until
   lock holds it, exclusively or shared, polling it at most every 10 ms.
   Returns 0; PROCESS_LOCK_HELD, with nothing held, when another holder has
   kept it for PROCESS_LOCK_WAIT_MILLISECONDS; or -1 with nothing held when
   the file can be neither opened nor created (a read-only folder) or
   cannot be locked. */
int process_lock_acquire(struct process_lock *lock, const char *lock_file, int exclusive);

/* Releases a lock that process_lock_acquire took; nothing for one that it
   refused. */
void process_lock_release(struct process_lock *lock);

/* ---- The gFile backend -------------------------------------------------
   host_file_windows.cpp over the Windows file API, host_file_linux.cpp over
   POSIX descriptors with Linux's open-file-description locks.  What both
   platforms share is done once in src/hostfile before these are called:
   unknown open modes are refused, every handle is checked, and the read
   buffer, its size limit and its terminating zero are handled there.

   A host file is a platform_file; the host never sees one, only the
   handles of src/hostfile/handle_table.h.  Every file opened here shares
   its file for reading only: any number of read handles may be open on one
   file at once, a handle with write access excludes every other handle,
   and no file is deleted while a handle to it is open. */

/* The all-bits-set position or size that reports a failure. */
#define HOST_FILE_BAD_POSITION 0xFFFFFFFFu

/* Opens the file at path, or creates it empty, without truncating it, at
   position 0; mode 1 reads, 2 writes, 3 has every access.  mode is 1, 2 or 3.
   Returns the file, or PLATFORM_FILE_NONE when the file can be neither
   opened nor created or its sharing refuses this access. */
platform_file host_file_open(const char *path, int mode);

/* Sets the platform's error code to the one for a handle that is not open
   (EBADF, ERROR_INVALID_HANDLE), as the system would for a bad descriptor. */
void host_file_not_open(void);

/* Writes the bytes of text before its terminating zero (none for a null
   text) at the position and moves the position past them: nonzero on
   success, 0 on failure. */
int host_file_write(platform_file file, const char *text);

/* Reads up to count bytes into buffer from the position, moves the
   position past them and writes how many were read to *done, at most count
   and 0 at the end of the file.  Returns 0, or -1 when the read failed
   before any byte was read (a handle opened for writing alone). */
int host_file_read(platform_file file, char *buffer, unsigned count, unsigned *done);

/* Moves the position by distance from the start (origin 0), the position
   (1) or the end (2) and returns the new position, or HOST_FILE_BAD_POSITION
   when the origin is not valid or the new position would fall
   before the start, leaving the position where it was. */
unsigned host_file_seek(platform_file file, int distance, int origin);

/* The size of the file in bytes, without moving the position;
   HOST_FILE_BAD_POSITION on failure. */
unsigned host_file_size(platform_file file);

/* Removes the file at path: 1 on success, 0 when it cannot be removed. */
int host_file_delete(const char *path);

#endif
