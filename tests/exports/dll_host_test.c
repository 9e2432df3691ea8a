/*
 * barsvm.dll as a host sees it: the program loads the DLL with LoadLibraryA,
 * looks up the plain and decorated name of every export of the one list
 * (export_names.h, made from src/symbols/exports.cmake), checks that each
 * plain name and its decorated twin lead to one entry, and calls every
 * export through a stdcall pointer, checking that the callee removed
 * exactly its own arguments (a cdecl export would leave the stack pointer
 * off by the argument bytes).  Hosts built by other compilers may call
 * with a stack aligned to 4 bytes only, so every call is made at each of
 * the four alignments.
 *
 * Runs long enough to split among threads give the serial model and
 * predictions at every thread count.  A host thread that read through the
 * DLL exits after the DLL is unloaded, without calling into it.
 *
 * usage: dll_host_test path-of-barsvm.dll
 */
#include "barsvm.h"
#include "export_names.h"
#include "walk_bars.h"

#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/*
 * Calls function with `count` 32-bit argument words pushed right to left,
 * the stack pointer at the call `misalign` bytes below a 16-byte boundary.
 * Returns the function's result; *stack_change is the stack pointer after
 * the call minus the one before the arguments were pushed: 0 when the
 * callee removed them, as stdcall asks.
 */
uint32_t call_stdcall(FARPROC function, const uint32_t *words, int count, int misalign,
                      int *stack_change);
__asm__(
    "    .text\n"
    "    .globl _call_stdcall\n"
    "_call_stdcall:\n"
    "    pushl %ebp\n"
    "    movl  %esp, %ebp\n"
    "    pushl %esi\n"
    "    movl  16(%ebp), %ecx\n"     /* count */
    "    leal  (,%ecx,4), %eax\n"    /* argument bytes */
    "    movl  %esp, %esi\n"
    "    subl  %eax, %esi\n"
    "    subl  $16, %esi\n"
    "    andl  $-16, %esi\n"         /* aligned, with room for the arguments */
    "    subl  20(%ebp), %esi\n"     /* misaligned as asked */
    "    addl  %eax, %esi\n"         /* the stack pointer before the pushes */
    "    movl  %esi, %esp\n"
    "    movl  12(%ebp), %edx\n"     /* words */
    "1:  testl %ecx, %ecx\n"
    "    jz    2f\n"
    "    pushl -4(%edx,%ecx,4)\n"
    "    decl  %ecx\n"
    "    jmp   1b\n"
    "2:  call  *8(%ebp)\n"
    "    movl  %esp, %ecx\n"         /* esi is preserved by the callee */
    "    subl  %esi, %ecx\n"
    "    movl  24(%ebp), %edx\n"
    "    movl  %ecx, (%edx)\n"
    "    leal  -4(%ebp), %esp\n"
    "    popl  %esi\n"
    "    popl  %ebp\n"
    "    ret\n");

static const struct {
    const char *plain, *decorated;
} export_names[] = {
#define EXPORT_NAME(plain, decorated) {plain, decorated},
    EXPORT_NAMES(EXPORT_NAME)
#undef EXPORT_NAME
};

enum { EXPORT_COUNT = sizeof export_names / sizeof export_names[0] };

/* The exports that the calls below make, found by name among them. */
enum {
    EXPORT_EXAMPLE5, EXPORT_FAILURE, EXPORT_VERSION, EXPORT_FILE_OPEN, EXPORT_FILE_CLOSE,
    EXPORT_FILE_WRITE, EXPORT_FILE_READ, EXPORT_FILE_SEEK, EXPORT_FILE_DELETE, EXPORT_FILE_SIZE,
    CALLED_COUNT
};

static const char *const called_names[CALLED_COUNT] = {
    "Example5", "Example5Failure", "Example5Version", "gFileOpen", "gFileClose",
    "gFileWrite", "gFileRead", "gFileSeek", "gFileDelete", "gFileSize"};

static int failures;

#define CHECK(condition, ...)                      \
    do {                                           \
        if (!(condition)) {                        \
            printf("FAILED: " __VA_ARGS__);        \
            printf("\n");                          \
            failures++;                            \
        }                                          \
    } while (0)

/* The argument words of one call, in parameter order. */
struct arguments {
    uint32_t word[32];
    int count;
};

static void put_word(struct arguments *a, uint32_t value)
{
    a->word[a->count++] = value;
}

static void put_pointer(struct arguments *a, const void *pointer)
{
    put_word(a, (uint32_t)(uintptr_t)pointer);
}

/* A double takes two words, the low-order one first. */
static void put_double(struct arguments *a, double value)
{
    uint32_t words[2];
    memcpy(words, &value, sizeof words);
    put_word(a, words[0]);
    put_word(a, words[1]);
}

static FARPROC entries[CALLED_COUNT];

/* Calls export e and checks what the call did to the stack pointer. */
static uint32_t call_export(int e, const struct arguments *a, int misalign)
{
    int stack_change = 0;
    uint32_t result = call_stdcall(entries[e], a->word, a->count, misalign, &stack_change);
    CHECK(stack_change == 0, "%s with %d argument bytes, stack %d bytes off alignment: "
          "the stack pointer moved by %d bytes", called_names[e], 4 * a->count,
          misalign, stack_change);
    return result;
}

static uint32_t call0(int e, int misalign)
{
    struct arguments a = {{0}, 0};
    return call_export(e, &a, misalign);
}

static uint32_t call1(int e, int misalign, uint32_t first)
{
    struct arguments a = {{0}, 0};
    put_word(&a, first);
    return call_export(e, &a, misalign);
}

static uint32_t call2(int e, int misalign, uint32_t first, uint32_t second)
{
    struct arguments a = {{0}, 0};
    put_word(&a, first);
    put_word(&a, second);
    return call_export(e, &a, misalign);
}

/* The gFile family on a new file: open, write, measure, seek, read, close,
   delete. */
static void check_file_exports(const char *path, int misalign)
{
    uint32_t handle = call2(EXPORT_FILE_OPEN, misalign, (uint32_t)(uintptr_t)path, 3);
    CHECK(handle != 0xFFFFFFFFu, "gFileOpen(%s, 3) failed", path);
    CHECK(call2(EXPORT_FILE_WRITE, misalign, handle, (uint32_t)(uintptr_t)"abc") != 0,
          "gFileWrite failed");
    CHECK(call1(EXPORT_FILE_SIZE, misalign, handle) == 3, "gFileSize is not 3");

    struct arguments seek = {{0}, 0};
    put_word(&seek, handle);
    put_word(&seek, 0);
    put_word(&seek, 0);
    CHECK(call_export(EXPORT_FILE_SEEK, &seek, misalign) == 0, "gFileSeek to the start failed");

    const char *text = (const char *)(uintptr_t)call2(EXPORT_FILE_READ, misalign, handle, 8);
    CHECK(text != NULL && strcmp(text, "abc") == 0, "gFileRead did not give \"abc\"");
    CHECK(call1(EXPORT_FILE_CLOSE, misalign, handle) != 0, "gFileClose failed");
    CHECK(call1(EXPORT_FILE_DELETE, misalign, (uint32_t)(uintptr_t)path) == 1, "gFileDelete failed");
}

/* A failed call's line read back, and the version. */
static void check_failure_and_version(int misalign)
{
    CHECK(call1(EXPORT_FILE_CLOSE, misalign, 0) == 0, "gFileClose(0) did not fail");
    char line[64];
    CHECK(call2(EXPORT_FAILURE, misalign, (uint32_t)(uintptr_t)line, sizeof line) == 20 &&
              strcmp(line, "handle 0 is not open") == 0,
          "Example5Failure read \"%s\"", line);
    CHECK(call0(EXPORT_VERSION, misalign) == 10000 * BARSVM_VERSION_MAJOR +
                                                  100 * BARSVM_VERSION_MINOR +
                                                  BARSVM_VERSION_PATCH,
          "Example5Version is not the header's");
}

enum { HISTORY_BARS = 300, PREDICT_BARS = 40, PREDICTIONS = PREDICT_BARS - 2 };

/* An Example5 run of history_bars and predict_bars bars with C 1 and
   svm_gamma through the stdcall entry that writes no report or export;
   its result, and the predictions in predictions. */
static int call_example5_bars(const struct walk_bars *bars, int history_bars, int predict_bars,
                              double svm_gamma, const char *base_name, int misalign,
                              int scaling_method, int run_mode, double *predictions)
{
    struct arguments a = {{0}, 0};
    put_pointer(&a, bars->stamp);
    put_pointer(&a, bars->entry);
    put_pointer(&a, bars->low);
    put_pointer(&a, bars->high);
    for (int s = 0; s < 9; s++)
        put_pointer(&a, bars->series[s]);
    put_word(&a, history_bars);
    put_word(&a, predict_bars);
    put_word(&a, 10);   /* horizon */
    put_word(&a, 20);   /* stop_points */
    put_word(&a, 20);   /* target_points */
    put_double(&a, 0.0001);
    put_word(&a, 2);    /* spread_points */
    put_pointer(&a, base_name);
    put_double(&a, 1.0);
    put_double(&a, svm_gamma);
    put_pointer(&a, predictions);
    put_word(&a, 0);    /* export_format: none */
    put_word(&a, scaling_method);
    put_word(&a, run_mode);
    put_word(&a, 0);    /* extra_output: none */
    CHECK(a.count * 4 == 124, "Example5 takes 124 argument bytes, not %d", a.count * 4);
    return (int)call_export(EXPORT_EXAMPLE5, &a, misalign);
}

static int call_example5(const struct walk_bars *bars, const char *base_name, int misalign,
                         int scaling_method, int run_mode, double *predictions)
{
    return call_example5_bars(bars, HISTORY_BARS, PREDICT_BARS, 0.0, base_name, misalign,
                              scaling_method, run_mode, predictions);
}

/* A training and prediction run (run mode 3) under scaling_method; the
   predictions go to predictions and must be labels. */
static void check_example5(const struct walk_bars *bars, const char *base_name, int misalign,
                           int scaling_method, double *predictions)
{
    CHECK(call_example5(bars, base_name, misalign, scaling_method, 3, predictions) == 0,
          "Example5 did not return 0");
    for (int j = 0; j < PREDICTIONS; j++)
        CHECK(predictions[j] == 1.0 || predictions[j] == -1.0 || predictions[j] == -2.0,
              "prediction %d is %g, not a label", j, predictions[j]);
}

/* The whole of file name in a new block, its size in *size; null when it
   cannot be read. */
static char *file_contents(const char *name, long *size)
{
    FILE *file = fopen(name, "rb");
    if (file == NULL)
        return NULL;
    char *contents = NULL;
    if (fseek(file, 0, SEEK_END) == 0 && (*size = ftell(file)) >= 0 &&
        fseek(file, 0, SEEK_SET) == 0 && (contents = malloc((size_t)*size + 1)) != NULL &&
        fread(contents, 1, (size_t)*size, file) != (size_t)*size) {
        free(contents);
        contents = NULL;
    }
    fclose(file);
    return contents;
}

/* Runs (run mode 3) long enough to split among threads, the training's
   kernel columns as well as the predictions: the model and the predictions
   at 2, 3 and 8 threads (BARSVM_THREADS) are those of one.  A large gamma
   makes nearly every training row a support vector, so that the
   predictions are worth splitting. */
static void check_threads(const char *base_name)
{
    /* 6,000 bars train on kernel columns long enough to split. */
    enum { BARS = 6000, PREDICTED_BARS = 1000, ROWS = PREDICTED_BARS - 2 };
    static struct walk_bars bars;
    static double serial[ROWS], predictions[ROWS];
    walk_bars_make(&bars, BARS, 14u);
    char model_file[MAX_PATH + 64 + 4];
    snprintf(model_file, sizeof model_file, "%s.mod", base_name);
    char *serial_model = NULL;
    long serial_size = 0;
    const char *counts[] = {"1", "2", "3", "8"};
    for (int c = 0; c < 4; c++) {
        SetEnvironmentVariableA("BARSVM_THREADS", counts[c]);
        double *out = c == 0 ? serial : predictions;
        int status = call_example5_bars(&bars, BARS, PREDICTED_BARS, 50.0, base_name, 0, 1, 3, out);
        CHECK(status == 0, "Example5 on %s threads did not return 0", counts[c]);
        long size = 0;
        char *model = file_contents(model_file, &size);
        CHECK(model != NULL, "%s is not readable", model_file);
        if (c == 0) {
            serial_model = model;
            serial_size = size;
            continue;
        }
        CHECK(model != NULL && serial_model != NULL && size == serial_size &&
                  memcmp(model, serial_model, (size_t)size) == 0,
              "the model on %s threads is not the serial one", counts[c]);
        CHECK(memcmp(serial, predictions, sizeof serial) == 0,
              "the predictions on %s threads are not the serial ones", counts[c]);
        free(model);
    }
    free(serial_model);
    SetEnvironmentVariableA("BARSVM_THREADS", NULL);
    DeleteFileA(model_file);
}

/* A host thread that has read through the DLL and outlives it: the DLL's
   unload must leave nothing of the DLL's for the thread's exit to call. */
struct lingering_reader {
    const char *path;
    HANDLE read, unloaded;
};

static DWORD WINAPI lingering_reader_main(void *argument)
{
    struct lingering_reader *reader = argument;
    check_file_exports(reader->path, 0);
    SetEvent(reader->read);
    WaitForSingleObject(reader->unloaded, INFINITE);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: dll_host_test path-of-barsvm.dll\n");
        return 2;
    }
    HMODULE dll = LoadLibraryA(argv[1]);
    if (dll == NULL) {
        printf("FAILED: LoadLibraryA(%s): error %lu\n", argv[1], (unsigned long)GetLastError());
        return 1;
    }

    for (int e = 0; e < EXPORT_COUNT; e++) {
        FARPROC plain = GetProcAddress(dll, export_names[e].plain);
        FARPROC decorated = GetProcAddress(dll, export_names[e].decorated);
        CHECK(plain != NULL, "%s is not exported", export_names[e].plain);
        CHECK(decorated != NULL, "%s is not exported", export_names[e].decorated);
        CHECK(plain == decorated, "%s and %s are different entries", export_names[e].plain,
              export_names[e].decorated);
    }
    for (int e = 0; e < CALLED_COUNT; e++) {
        entries[e] = GetProcAddress(dll, called_names[e]);
        CHECK(entries[e] != NULL, "%s is not exported", called_names[e]);
    }
    if (failures != 0) {
        printf("%d failures\n", failures);
        return 1;
    }

    char folder[MAX_PATH], path[MAX_PATH + 64], base_name[MAX_PATH + 64];
    DWORD length = GetTempPathA(MAX_PATH, folder);
    CHECK(length > 0 && length < MAX_PATH, "GetTempPathA failed");
    snprintf(path, sizeof path, "%sbarsvm_dll_host_%lu.txt", folder,
             (unsigned long)GetCurrentProcessId());
    snprintf(base_name, sizeof base_name, "%sbarsvm_dll_host_%lu", folder,
             (unsigned long)GetCurrentProcessId());
    char model_file[MAX_PATH + 64 + 4];
    snprintf(model_file, sizeof model_file, "%s.mod", base_name);

    static struct walk_bars bars;
    walk_bars_make(&bars, HISTORY_BARS, 7u);
    double first[PREDICTIONS], predictions[PREDICTIONS];
    for (int misalign = 0; misalign < 16; misalign += 4) {
        check_file_exports(path, misalign);
        check_failure_and_version(misalign);
        check_example5(&bars, base_name, misalign, 1, misalign == 0 ? first : predictions);
        /* The same run must come out the same whatever the alignment. */
        if (misalign != 0)
            CHECK(memcmp(first, predictions, sizeof first) == 0,
                  "Example5 predicted otherwise with the stack %d bytes off alignment",
                  misalign);
    }

    /* Under scaling method 2 a training run, then a prediction run that
       scales with the statistics saved in ".scl", predict as run mode 3
       does; without that file the prediction run stops. */
    char statistics_file[MAX_PATH + 64 + 4];
    snprintf(statistics_file, sizeof statistics_file, "%s.scl", base_name);
    check_example5(&bars, base_name, 0, 2, first);
    CHECK(call_example5(&bars, base_name, 0, 2, 1, predictions) == 0, "training returned -1");
    memset(predictions, 0, sizeof predictions);
    CHECK(call_example5(&bars, base_name, 0, 2, 2, predictions) == 0, "prediction returned -1");
    CHECK(memcmp(first, predictions, sizeof first) == 0,
          "a prediction run after a training run predicted otherwise than run mode 3");
    DeleteFileA(statistics_file);
    CHECK(call_example5(&bars, base_name, 0, 2, 2, predictions) == -1,
          "a prediction run without its .scl did not return -1");
    DeleteFileA(model_file);
    check_threads(base_name);
    struct lingering_reader reader = {path, CreateEventA(NULL, TRUE, FALSE, NULL),
                                      CreateEventA(NULL, TRUE, FALSE, NULL)};
    HANDLE reader_thread = CreateThread(NULL, 0, lingering_reader_main, &reader, 0, NULL);
    CHECK(reader.read != NULL && reader.unloaded != NULL && reader_thread != NULL,
          "no reading thread");
    WaitForSingleObject(reader.read, INFINITE);
    /* No thread of the library outlives its call: the DLL can go. */
    CHECK(FreeLibrary(dll), "FreeLibrary failed");
    SetEvent(reader.unloaded);
    DWORD reader_exit = 1;
    WaitForSingleObject(reader_thread, INFINITE);
    CHECK(GetExitCodeThread(reader_thread, &reader_exit) && reader_exit == 0,
          "the thread that read ended with %lu after the unload", (unsigned long)reader_exit);

    if (failures != 0) {
        printf("%d failures\n", failures);
        return 1;
    }
    printf("%d export names, %d stdcall entries checked at 4 stack alignments, "
           "a prediction run from saved statistics\n", 2 * EXPORT_COUNT, CALLED_COUNT);
    return 0;
}
