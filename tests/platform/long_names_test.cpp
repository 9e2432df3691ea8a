// Base names from 200 characters up to 251, the longest that a run takes:
// a short stem deep in folders, whose temporary files (the folder and 28
// characters) and lock file pass the 260 characters of Windows' narrow
// calls, and a long stem.  A training and prediction run writes every file
// of the pair, the report and the exports, and a prediction run reads them
// back with the same predictions.
#include "barsvm.h"

#include "run_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

// Makes folder, which may pass 260 characters, with those above it that
// the scratch folder does not hold.
bool folder_make(const std::string &scratch, const std::string &folder)
{
    for (size_t end = scratch.size() + 1; end <= folder.size(); end++) {
        if (end < folder.size() && folder[end] != '/')
            continue;
        std::string part = folder.substr(0, end);
#ifdef _WIN32
        // The "\\?\" form of the wide call takes any length.
        std::wstring wide = L"\\\\?\\";
        for (char c : part)
            wide += c == '/' ? L'\\' : (wchar_t)(unsigned char)c;
        if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
#else
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
#endif
    }
    return true;
}

// A base name of length characters in the scratch folder: stem_length
// characters of stem after folders of at most 100 characters each.
std::string base_name_make(const ScratchDir &scratch, size_t length, size_t stem_length)
{
    std::string folder = scratch.path;
    const size_t folders = length - stem_length - 1;
    while (folder.size() < folders) {
        size_t part = std::min<size_t>(100, folders - folder.size() - 1);
        folder += "/" + std::string(part == 0 ? 1 : part, 'd');
    }
    folder.resize(folders);
    if (folder.back() == '/')
        folder.back() = 'd';
    EXPECT_TRUE(folder_make(scratch.path, folder)) << folder;
    return folder + "/" + std::string(stem_length, 'm');
}

class LongNames : public RunTest {
protected:
    LongNames() : RunTest(200, 40, 13)
    {
        args.horizon = 5;
        args.scaling_method = BARSVM_SCALE_STANDARD_SAVED;
        args.extra_output = BARSVM_OUTPUT_REPORT;
        args.export_format = BARSVM_EXPORT_SPARSE;
    }
};

TEST_F(LongNames, BaseNamesUpToTheLongestWork)
{
    for (size_t length : {200, 234, 240, 251}) {
        for (size_t stem_length : {1, 120}) {
            SCOPED_TRACE(std::to_string(length) + " characters, a stem of " +
                         std::to_string(stem_length));
            ScratchDir folder;
            args.base_name = base_name_make(folder, length, stem_length);
            ASSERT_EQ(length, args.base_name.size());
            args.run_mode = BARSVM_TRAIN_AND_PREDICT;
            testing::internal::CaptureStdout();
            int trained = run_example5(bars, args, buffer.data());
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(0, trained);
            const std::vector<double> predicted(buffer);
            args.run_mode = BARSVM_PREDICT;
            buffer.assign(buffer.size(), untouched);
            EXPECT_EQ(0, run_example5(bars, args, buffer.data()));
            EXPECT_EQ(predicted, buffer);
        }
    }
}

}  // namespace
