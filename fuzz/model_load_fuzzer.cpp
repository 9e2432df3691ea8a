// Model files as a prediction run reads them.  The fuzz input is the file;
// whatever the check accepts must load in libsvm, predict nothing but the
// labels 1, -1 and -2, and, saved again, pass the check that a save makes
// before its rename.  What the check refuses must not load.
#include "fuzz_folder.h"

#include "barsvm.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "model/prediction.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

enum { COLUMNS = 27, ROWS = 4 };

std::string input_name, saved_name;
double rows[ROWS][COLUMNS];

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

int checked(const std::string &name)
{
    std::ifstream file(name, std::ios::binary);
    if (!file)
        fail("the model file cannot be opened");
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return model_check(bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    input_name = fuzz_folder() + "/input.mod";
    saved_name = fuzz_folder() + "/saved.mod";
    // Rows of zeros, of small and of large values, some indices missing
    // from a model's SV lines and some present.
    for (int j = 0; j < COLUMNS; j++) {
        rows[1][j] = (j % 5) * 0.25 - 0.5;
        rows[2][j] = j % 2 ? 3.0 : -7.5;
        rows[3][j] = j % 3 ? 1e150 : -1e-300;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        std::ofstream file(input_name, std::ios::binary | std::ios::trunc);
        file.write((const char *)data, (std::streamsize)size);
    }
    int sound = checked(input_name);
    struct svm_model *model;
    int loaded = model_file_load(input_name.c_str(), &model);
    if (!sound) {
        if (loaded == 0)
            fail("a model that the check refuses was loaded");
        return 0;
    }
    if (loaded != 0)
        fail("a model that the check accepts did not load");
    const double *row_pointers[ROWS];
    for (int i = 0; i < ROWS; i++)
        row_pointers[i] = rows[i];
    double predictions[ROWS];
    if (predict1(ROWS, COLUMNS, predictions, row_pointers, model) != 0)
        fail("the prediction failed");
    for (double p : predictions)
        if (p != BARSVM_BUY && p != BARSVM_SELL && p != BARSVM_NONE)
            fail("a prediction is not a label");
    if (model_file_save(saved_name.c_str(), model) != 0)
        fail("a model that loaded was not saved");
    svm_free_and_destroy_model(&model);
    return 0;
}
