// Example5 with the arguments and bars of the fuzz input (see
// example5_input.h), host arrays sized exactly to the counts passed.  It
// must return 0 or -1, never read or write past those arrays, and a run
// that predicts and returns 0 must leave a label in every element of
// prediction_buffer.  A model trained at start-up stands at the run's model
// name before each call, so that prediction runs have one to load.
#include "example5_input.h"
#include "fuzz_folder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::string base_name, model_name, seed_model;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    base_name = fuzz_folder() + "/stem";
    model_name = base_name + ".mod";
    // 120 bars, horizon 10, stop and target 20 points: three classes.
    const uint8_t training[INPUT_PREFIX] = {1, 122, 32, 12, 36, 36, 6, 0, 0, 0, 0, 1, 0, 255, 7};
    Example5Input in;
    example5_input_decode(&in, training, sizeof training);
    if (example5_input_run(in, base_name) != 0) {
        std::fputs("the start-up training failed\n", stderr);
        std::abort();
    }
    seed_model = read_bytes(model_name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Example5Input in;
    example5_input_decode(&in, data, size);
    {
        std::ofstream model(model_name, std::ios::binary | std::ios::trunc);
        model << seed_model;
    }
    int result = example5_input_run(in, base_name);
    if (result != 0 && result != -1) {
        std::fprintf(stderr, "Example5 returned %d\n", result);
        std::abort();
    }
    int predicts = in.run_mode == BARSVM_PREDICT || in.run_mode == BARSVM_TRAIN_AND_PREDICT;
    if (result == 0 && predicts)
        for (size_t i = 0; i < in.prediction_rows; i++) {
            double p = in.prediction_buffer[i];
            if (p != BARSVM_BUY && p != BARSVM_SELL && p != BARSVM_NONE) {
                std::fprintf(stderr, "prediction %zu is %g, not a label\n", i, p);
                std::abort();
            }
        }
    return 0;
}
