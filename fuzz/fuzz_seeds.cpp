// Writes the seed corpora of the fuzz targets:
//   fuzz_seeds EXAMPLE5_FOLDER MODEL_FOLDER
// EXAMPLE5_FOLDER gets inputs for the Example5 target (see
// example5_input.h) that make complete runs in every run mode, export
// format, scaling method and extra output, and two runs that stop at a
// value of their rows; MODEL_FOLDER gets the model
// files that the training runs among them write, and one of them with
// "\r\n" line ends as a Windows build writes it.
#include "example5_input.h"
#include "fuzz_folder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Seed {
    uint8_t run_mode, history_bars, horizon, c, gamma, export_format, scaling_method,
        extra_output, seed;
};

void write_bytes(const std::string &name, const std::string &bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        std::fprintf(stderr, "can't write %s\n", name.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: fuzz_seeds EXAMPLE5_FOLDER MODEL_FOLDER\n", stderr);
        return 2;
    }
    const std::string example5_folder = argv[1], model_folder = argv[2];
    // History bars and horizon as the input stores them (count + 2, horizon
    // + 2); the selectors of C and gamma index their tables.
    const Seed seeds[] = {
        {1, 122, 12, 0, 0, 0, 1, 0, 7},   {1, 202, 22, 2, 2, 3, 2, 2, 11},
        {1, 82, 7, 3, 3, 1, 3, 2, 5},     {1, 152, 2, 0, 0, 2, 4, 0, 9},
        {1, 102, 12, 4, 4, 0, 0, 0, 13},  {3, 122, 12, 0, 0, 3, 1, 1, 7},
        {3, 82, 17, 2, 3, 1, 2, 2, 3},    {3, 62, 42, 0, 2, 2, 3, 1, 17},
        {2, 122, 12, 0, 0, 0, 1, 1, 7},   {2, 122, 12, 0, 0, 0, 4, 2, 19},
    };
    const std::string scratch = fuzz_folder();
    int written = 0, models = 0;
    for (const Seed &s : seeds) {
        uint8_t bytes[INPUT_PREFIX] = {s.run_mode, s.history_bars, 32, s.horizon, 36, 36, 6,
                                       0, s.c, s.gamma, s.export_format, s.scaling_method,
                                       s.extra_output, 255, s.seed};
        std::string input((const char *)bytes, sizeof bytes);
        write_bytes(example5_folder + "/seed-" + std::to_string(written++), input);
        if (s.run_mode == BARSVM_PREDICT)
            continue;
        // The same arguments as a training run make a model seed.
        bytes[0] = BARSVM_TRAIN;
        Example5Input in;
        example5_input_decode(&in, bytes, sizeof bytes);
        const std::string base_name = scratch + "/model";
        if (example5_input_run(in, base_name) != 0) {
            std::fputs("a seed training failed\n", stderr);
            return 1;
        }
        std::string model = read_bytes(base_name + ".mod");
        write_bytes(model_folder + "/model-" + std::to_string(models++), model);
        if (models == 1) {
            std::string crlf;
            for (char c : model)
                crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            write_bytes(model_folder + "/model-crlf", crlf);
        }
    }
    // Runs that stop at their rows: a NaN in series2_a at bar 50, and with
    // scaling method 0 a series1_a value that makes features near 1e154.
    const struct {
        uint8_t scaling_method, array;
        double value;
    } stopped[] = {{1, 7, std::nan("")}, {0, 4, 1e150}};
    for (const auto &s : stopped) {
        uint8_t bytes[INPUT_PREFIX + INPUT_EDIT] = {1, 122, 32, 12, 36, 36, 6, 0, 0, 0, 0,
                                                    s.scaling_method, 0, 255, 7};
        bytes[INPUT_PREFIX] = s.array;
        bytes[INPUT_PREFIX + 1] = 50;
        std::memcpy(&bytes[INPUT_PREFIX + 3], &s.value, sizeof s.value);
        write_bytes(example5_folder + "/seed-" + std::to_string(written++),
                    std::string((const char *)bytes, sizeof bytes));
    }
    std::printf("%d Example5 inputs, %d models\n", written, models + 1);
    return 0;
}
