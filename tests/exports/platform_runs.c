/*
 * The same runs on every platform: training and prediction runs (run mode
 * 3), one per scaling method, that between them write every kind of file a
 * run writes, on random walks of any length (the suites use 500, 2,000,
 * 5,000 and 10,000 bars).  Built for Linux and for Windows; the Windows
 * build compares its files with those of the Linux build.
 *
 * usage: platform_runs BARS RUN OUTPUT_FOLDER [REFERENCE_FOLDER]
 *
 * RUN is one of the runs below.  Without a REFERENCE_FOLDER the run is made
 * once, on several threads (the files are the same at any thread count, and
 * several threads are quicker in a sanitized build), and writes its files
 * as OUTPUT_FOLDER/b<BARS>_<RUN>.<ext>, its predictions, one "%g" line
 * each, as OUTPUT_FOLDER/b<BARS>_<RUN>.pred.  With a REFERENCE_FOLDER that
 * holds those files made elsewhere, the run is made on one thread and on
 * several (BARSVM_THREADS), into b<BARS>_<RUN>_t<THREADS>.<ext>, and every
 * file of both is compared with the reference: they must be identical,
 * line ends aside (text files end their lines with CR LF on Windows).  The
 * bars are made with exact arithmetic, the scaling uses only operations
 * that IEEE 754 rounds exactly (SSE2 on both platforms), both C runtimes
 * print and read numbers by the ISO C rules, and the RBF kernel's exp is
 * glibc's on Linux and, in the DLL, musl's build of the same code for the
 * CPU at hand: so the models, the statistics files and their fingerprints,
 * the exports and the predictions are the same to the last bit.
 *
 * Prints each difference and returns 1 if there is any, 2 if a run or a
 * file failed, 0 otherwise.
 */
#include "barsvm.h"
#include "walk_bars.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#define make_folder(path) _mkdir(path)
#define threads_set(count) SetEnvironmentVariableA("BARSVM_THREADS", count)
#else
#include <sys/stat.h>
#define make_folder(path) mkdir(path, 0777)
#define threads_set(count) setenv("BARSVM_THREADS", count, 1)
#endif

enum { EXTENSIONS_MAX = 7 };

/* The threads of the compared runs: the calling thread alone, and several
   (the training's solver splits its loops from 4,000 rows on); the
   reference is made on the last. */
static const char *const thread_settings[] = {"1", "2", "8"};
enum { THREAD_SETTINGS = sizeof thread_settings / sizeof thread_settings[0] };

static const struct platform_run {
    const char *name;
    int scaling_method, export_format, extra_output;
    double svm_gamma;
    const char *extensions[EXTENSIONS_MAX]; /* the files compared */
} runs[] = {
    {"standardised", 1, 3, 2, 0.0, {".rg1", ".rg2", ".mod", ".trn", ".tst", ".pred"}},
    {"training_statistics", 2, 2, 2, 0.0, {".rg1", ".rg2", ".mod", ".scl", ".csv", ".pred"}},
    {"range", 3, 1, 1, 0.5, {".mod", ".csv", ".out", ".pred"}},
    {"training_range", 4, 3, 2, 0.0,
     {".rg1", ".rg2", ".mod", ".scl", ".trn", ".tst", ".pred"}},
};
enum { RUN_COUNT = sizeof runs / sizeof runs[0] };

static void path_make(char *path, size_t size, const char *folder, const char *run,
                      const char *extension)
{
    snprintf(path, size, "%s/%s%s", folder, run, extension);
}

/* Run r of name on the bars b into folder; 0, or -1 after saying what
   failed. */
static int run_write(const struct walk_bars *b, const struct platform_run *r,
                     const char *name, const char *folder)
{
    char base_name[512], path[520];
    const int predict_bars = b->count / 5, predictions = predict_bars - 2;
    double *prediction_buffer = malloc((size_t)predict_bars * sizeof *prediction_buffer);
    if (prediction_buffer == NULL) {
        printf("run %s: no memory\n", name);
        return -1;
    }
    path_make(base_name, sizeof base_name, folder, name, "");
    int result = Example5(b->stamp, b->entry, b->low, b->high, b->series[0], b->series[1],
                          b->series[2], b->series[3], b->series[4], b->series[5],
                          b->series[6], b->series[7], b->series[8], b->count, predict_bars,
                          10, 8, 8, 0.0001, 2, base_name, 1.0, r->svm_gamma,
                          prediction_buffer, r->export_format, r->scaling_method,
                          BARSVM_TRAIN_AND_PREDICT, r->extra_output);
    if (result != 0) {
        printf("run %s: Example5 returned %d\n", name, result);
        free(prediction_buffer);
        return -1;
    }
    path_make(path, sizeof path, folder, name, ".pred");
    FILE *file = fopen(path, "w");
    if (file == NULL) {
        printf("can't open file %s\n", path);
        free(prediction_buffer);
        return -1;
    }
    for (int j = 0; j < predictions; j++)
        fprintf(file, "%g\n", prediction_buffer[j]);
    free(prediction_buffer);
    return fclose(file) == 0 ? 0 : -1;
}

/* The whole file at path with every CR before an LF removed, or null. */
static char *text_read(const char *path)
{
    FILE *file = fopen(path, "rb");
    if (file == NULL)
        return NULL;
    size_t size = 0, capacity = 4096;
    char *text = malloc(capacity + 1);
    int c;
    while (text != NULL && (c = fgetc(file)) != EOF) {
        if (size == capacity) {
            char *larger = realloc(text, 2 * capacity + 1);
            if (larger == NULL) {
                free(text);
                text = NULL;
                break;
            }
            text = larger;
            capacity *= 2;
        }
        if (c == '\n' && size > 0 && text[size - 1] == '\r')
            size--;
        text[size++] = (char)c;
    }
    fclose(file);
    if (text != NULL)
        text[size] = '\0';
    return text;
}

/* The line number of offset in text. */
static int line_of(const char *text, size_t offset)
{
    int line = 1;
    for (size_t i = 0; i < offset; i++)
        line += text[i] == '\n';
    return line;
}

/* Compares the file of run with extension with that of reference_run in
   the reference folder; 0 when they hold the same text, else 1 after
   printing the first line that differs. */
static int file_compare(const char *folder, const char *run, const char *reference_folder,
                        const char *reference_run, const char *extension)
{
    char path[520], reference_path[520];
    path_make(path, sizeof path, folder, run, extension);
    path_make(reference_path, sizeof reference_path, reference_folder, reference_run, extension);
    char *text = text_read(path), *reference = text_read(reference_path);
    int differs = 0;
    if (text == NULL || reference == NULL) {
        printf("%s: can't read %s\n", run, text == NULL ? path : reference_path);
        differs = 1;
    } else {
        size_t i = 0;
        while (text[i] != '\0' && text[i] == reference[i])
            i++;
        if (text[i] != reference[i]) {
            size_t line = i;
            while (line > 0 && text[line - 1] != '\n')
                line--;
            printf("%s%s differs from the reference in line %d: \"%.*s\"\n", run, extension,
                   line_of(text, i), (int)strcspn(text + line, "\n"), text + line);
            differs = 1;
        }
    }
    free(text);
    free(reference);
    return differs;
}

int main(int argc, char **argv)
{
    int bars_count = argc == 4 || argc == 5 ? atoi(argv[1]) : 0;
    const struct platform_run *run = NULL;
    for (int r = 0; r < RUN_COUNT && argc >= 4; r++)
        if (strcmp(runs[r].name, argv[2]) == 0)
            run = &runs[r];
    if (bars_count < 100 || bars_count > WALK_BARS_MAX || run == NULL) {
        fprintf(stderr, "usage: platform_runs BARS RUN OUTPUT_FOLDER [REFERENCE_FOLDER]\n"
                        "BARS from 100 to %d; RUN standardised, training_statistics, range or "
                        "training_range\n",
                WALK_BARS_MAX);
        return 2;
    }
    const char *folder = argv[3];
    make_folder(folder);
    static struct walk_bars bars;
    walk_bars_make(&bars, bars_count, 20261222u + (unsigned)bars_count);
    char reference_name[128], name[sizeof reference_name + 16];
    snprintf(reference_name, sizeof reference_name, "b%d_%s", bars_count, run->name);

    if (argc == 4) {
        threads_set(thread_settings[THREAD_SETTINGS - 1]);
        if (run_write(&bars, run, reference_name, folder) != 0)
            return 2;
        printf("%s written, nothing to compare with\n", reference_name);
        return 0;
    }
    int differences = 0, files = 0;
    for (int t = 0; t < THREAD_SETTINGS; t++) {
        snprintf(name, sizeof name, "%s_t%s", reference_name, thread_settings[t]);
        threads_set(thread_settings[t]);
        if (run_write(&bars, run, name, folder) != 0)
            return 2;
        for (int e = 0; e < EXTENSIONS_MAX && run->extensions[e] != NULL; e++, files++)
            differences += file_compare(folder, name, argv[4], reference_name, run->extensions[e]);
    }
    printf("%d of %d files differ from the reference\n", differences, files);
    return differences != 0;
}
