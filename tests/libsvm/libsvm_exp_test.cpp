// libsvm's RBF kernel inside the library computes, on either platform, the
// exp that glibc computes on Linux on this CPU: musl's fused build where
// the CPU has FMA and AVX2, its plain build elsewhere (glibc's own builds
// of the same code, tests/libsvm/exp_builds_test.cpp).  In the DLL that is
// libsvm_exp, whose build is chosen at the first call of the process, also
// when the first calls come from several threads at once.
#include "libsvm/libsvm_exp.h"
#include "libsvm/libsvm_record.h"

#include <gtest/gtest.h>
#include <svm.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

typedef libsvm_exp_function exp_function;

exp_function *build_for_this_cpu()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2"))
        return barsvm_musl_exp_fma;
    return barsvm_musl_exp_plain;
}

uint64_t bits_of(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The decision value that libsvm computes for the point 0 with a two-class
// model of one support vector at 1 (coefficient 1, rho 0): its RBF kernel
// value exp(-gamma * 1), as libsvm computes it.
double kernel_value(double gamma)
{
    struct svm_node support_vector[] = {{1, 1.0}, {-1, 0.0}};
    struct svm_node point[] = {{-1, 0.0}};
    struct svm_node *support_vectors[] = {support_vector};
    double coefficient[] = {1.0};
    double *coefficients[] = {coefficient};
    double rho[] = {0.0};
    int labels[] = {1, -1}, counts[] = {1, 0};
    struct svm_model model = {};
    model.param.svm_type = C_SVC;
    model.param.kernel_type = RBF;
    model.param.gamma = gamma;
    model.nr_class = 2;
    model.l = 1;
    model.SV = support_vectors;
    model.sv_coef = coefficients;
    model.rho = rho;
    model.label = labels;
    model.nSV = counts;
    double decision = 0.0;
    struct libsvm_record record;
    libsvm_record_begin(&record, nullptr);
    svm_predict_values(&model, point, &decision);
    libsvm_record_end(&record);
    return decision;
}

// Kernel arguments across the kernel's range, -60 to 0, the first of them
// one where mingw-w64's own exp and musl's builds differ in the last bit.
std::vector<double> kernel_arguments(int count)
{
    std::vector<double> arguments = {-0x1.1b1d8307759b9p+5};
    uint64_t state = 20261225u;
    while ((int)arguments.size() < count) {
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        arguments.push_back(-60.0 * (double)((z ^ (z >> 31)) >> 11) * 0x1p-53);
    }
    return arguments;
}

// How many of the arguments libsvm's kernel computes otherwise than
// expected.
int kernel_differences(const std::vector<double> &arguments, exp_function *expected)
{
    int differences = 0;
    for (double x : arguments)
        differences += bits_of(kernel_value(-x)) != bits_of(libsvm_exp_of(expected, x));
    return differences;
}

TEST(LibsvmExp, KernelComputesTheBuildForThisCpu)
{
    EXPECT_EQ(kernel_differences(kernel_arguments(200000), build_for_this_cpu()), 0);
}

// Each case runs in a process of its own, so these are the first calls.
TEST(LibsvmExp, FirstCallsFromSeveralThreadsAgree)
{
    const std::vector<double> arguments = kernel_arguments(20000);
    exp_function *expected = build_for_this_cpu();
    enum { THREADS = 8 };
    std::atomic<int> waiting{THREADS}, differences{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++)
        threads.emplace_back([&] {
            // All start at once, to meet in the first call.
            waiting--;
            while (waiting.load() > 0) {
            }
            differences += kernel_differences(arguments, expected);
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(differences.load(), 0);
}

}  // namespace
