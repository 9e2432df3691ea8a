/*
 * The two builds of musl's exp that the DLL carries (cmake/musl.cmake),
 * bit for bit, on four million arguments of the RBF kernel's range (-60 to
 * 0: three million spread evenly, one million of small size, where kernel
 * values lie near 1) and on the edges of exp's own ranges.
 *
 *   exp_builds_test glibc fma|plain
 *       Linux: the build named against glibc's exp.  glibc picks its own
 *       build when the process starts, by the same rule as the DLL: its
 *       fused build on CPUs with FMA and AVX2, its plain one otherwise
 *       (or when GLIBC_TUNABLES turns those features off, as the test of
 *       the plain build does).  The fused build is skipped (77) on a CPU
 *       without FMA or AVX2.  Prints how many arguments differ from glibc
 *       for each build that the CPU runs.
 *   exp_builds_test write FILE
 *   exp_builds_test compare FILE
 *       A digest of each build's results, written on Linux and compared on
 *       Windows with Linux's, so that the 32-bit builds are shown to
 *       compute what the 64-bit ones compute; compare also prints how many
 *       arguments the C runtime's own exp computes differently.
 *
 * Returns 0 when all agree, 1 when some differ, 2 when it could not run,
 * 77 when skipped.
 */
#include "libsvm/libsvm_exp.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { EVEN_ARGUMENTS = 3000000, SMALL_ARGUMENTS = 1000000 };

static const double edges[] = {
    0.0, -0.0, -0x1p-54, -0x1p-55, -0x1p-1022, 0x1p-1022, -0x1p-1074, -60.0, -512.0,
    -708.3964185322641, -708.4, -745.1332191019411, -745.2, -746.0, -1000.0, -1e308,
    1.0, 512.0, 709.782712893384, 709.79, 1000.0, INFINITY, -INFINITY, NAN,
};

static uint64_t bits_of(double x)
{
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    return bits;
}

/* The next number of a fixed sequence (splitmix64). */
static uint64_t sequence_next(uint64_t *state)
{
    uint64_t z = (*state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

/* The arguments, one at a time: *at counts them; 0 after the last. */
static int argument_next(long *at, uint64_t *state, double *x)
{
    const long edge_count = (long)(sizeof edges / sizeof edges[0]);
    long i = (*at)++;
    if (i < edge_count) {
        *x = edges[i];
        return 1;
    }
    i -= edge_count;
    /* A number in [0, 1) with all 53 bits random. */
    double u = (double)(sequence_next(state) >> 11) * 0x1p-53;
    if (i < EVEN_ARGUMENTS)
        *x = -60.0 * u;
    else if (i < EVEN_ARGUMENTS + SMALL_ARGUMENTS)
        *x = -ldexp(1.0 + u, -(int)(sequence_next(state) % 40)); /* 2^-39 to 2 */
    else
        return 0;
    return 1;
}

static int results_equal(double a, double b)
{
    return bits_of(a) == bits_of(b) || (isnan(a) && isnan(b));
}

static int cpu_has_fma(void)
{
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
#else
    return 0;
#endif
}

typedef libsvm_exp_function exp_function;

static const struct exp_build {
    const char *name;
    exp_function *exp;
    int needs_fma;
} builds[] = {
    {"fma", barsvm_musl_exp_fma, 1},
    {"plain", barsvm_musl_exp_plain, 0},
};
enum { BUILD_COUNT = sizeof builds / sizeof builds[0] };

/* How many arguments build b computes differently from the C runtime's exp
   (glibc's on Linux), the first of them printed. */
static long runtime_differences(const struct exp_build *b)
{
    long at = 0, differences = 0;
    uint64_t state = 20261225u;
    double x;
    while (argument_next(&at, &state, &x)) {
        double expected = exp(x), found = libsvm_exp_of(b->exp, x);
        if (!results_equal(expected, found) && differences++ == 0)
            printf("%s build: exp(%a) is %a, the C runtime's %a\n", b->name, x, found, expected);
    }
    printf("%s build: %ld of %ld arguments differ from the C runtime's exp\n", b->name,
           differences, at - 1);
    return differences;
}

static int check_against_glibc(const char *name)
{
    const struct exp_build *checked = NULL;
    for (int b = 0; b < BUILD_COUNT; b++)
        if (strcmp(builds[b].name, name) == 0)
            checked = &builds[b];
    if (checked == NULL) {
        fprintf(stderr, "exp_builds_test: no build %s\n", name);
        return 2;
    }
    int fma = cpu_has_fma();
    printf("this CPU %s FMA and AVX2\n", fma ? "has" : "lacks");
    if (checked->needs_fma && !fma) {
        printf("%s build skipped: this CPU cannot run it\n", name);
        return 77;
    }
    long differences = 0;
    /* Both builds that the CPU runs are counted; the one named must agree. */
    for (int b = 0; b < BUILD_COUNT; b++)
        if (!builds[b].needs_fma || fma) {
            long count = runtime_differences(&builds[b]);
            if (&builds[b] == checked)
                differences = count;
        }
    return differences != 0;
}

/* FNV-1a over the bits of every result of build b (a NaN as 0). */
static uint64_t results_digest(const struct exp_build *b)
{
    long at = 0;
    uint64_t state = 20261225u, digest = 0xcbf29ce484222325u;
    double x;
    while (argument_next(&at, &state, &x)) {
        double y = libsvm_exp_of(b->exp, x);
        uint64_t bits = isnan(y) ? 0 : bits_of(y);
        for (int byte = 0; byte < 8; byte++)
            digest = (digest ^ ((bits >> (8 * byte)) & 0xff)) * 0x100000001b3u;
    }
    return digest;
}

enum { DIGESTS_SIZE = 128 };

/* One line a build into text: its name and its digest, or "-" where the
   CPU cannot run it. */
static void digests_make(char text[DIGESTS_SIZE])
{
    int fma = cpu_has_fma();
    size_t length = 0;
    text[0] = '\0';
    for (int b = 0; b < BUILD_COUNT; b++) {
        if (builds[b].needs_fma && !fma)
            snprintf(text + length, DIGESTS_SIZE - length, "%s -\n", builds[b].name);
        else
            snprintf(text + length, DIGESTS_SIZE - length, "%s %016llx\n", builds[b].name,
                     (unsigned long long)results_digest(&builds[b]));
        length = strlen(text);
    }
}

static int digests_write(const char *path)
{
    char text[DIGESTS_SIZE];
    digests_make(text);
    FILE *file = fopen(path, "w");
    if (file == NULL) {
        fprintf(stderr, "exp_builds_test: can't open file %s\n", path);
        return 2;
    }
    fputs(text, file);
    return fclose(file) == 0 ? 0 : 2;
}

static int digests_compare(const char *path)
{
    char expected[DIGESTS_SIZE], found[DIGESTS_SIZE];
    FILE *file = fopen(path, "r");
    if (file == NULL) {
        fprintf(stderr, "exp_builds_test: can't open file %s\n", path);
        return 2;
    }
    size_t length = fread(expected, 1, sizeof expected - 1, file);
    fclose(file);
    expected[length] = '\0';
    digests_make(found);
    printf("here:\n%sthe reference:\n%s", found, expected);
    /* For the record: how far this C runtime's own exp is from them. */
    int fma = cpu_has_fma();
    for (int b = 0; b < BUILD_COUNT; b++)
        if (!builds[b].needs_fma || fma)
            runtime_differences(&builds[b]);
    return strcmp(found, expected) != 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "glibc") == 0)
        return check_against_glibc(argv[2]);
    if (argc == 3 && strcmp(argv[1], "write") == 0)
        return digests_write(argv[2]);
    if (argc == 3 && strcmp(argv[1], "compare") == 0)
        return digests_compare(argv[2]);
    fprintf(stderr, "usage: exp_builds_test glibc fma|plain\n"
                    "       exp_builds_test write|compare FILE\n");
    return 2;
}
