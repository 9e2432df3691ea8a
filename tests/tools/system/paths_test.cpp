// Every path the system can name: file names that are not UTF-8 on Linux,
// Latin, Greek and Cyrillic folders on Windows, the tool's own included.
#include "test_support.h"
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

nlohmann::json read_json(const std::string &path)
{
    return nlohmann::json::parse(read_file(path));
}

#ifndef _WIN32
// Latin-1 bytes, as an older system names files: the JSON gets U+FFFD in
// their place, and the pair of model and settings stays whole.
TEST(Paths, NamesThatAreNotUtf8ReachTheJsonReplaced)
{
    ScratchDir dir;
    const std::string folder = dir.file("Z\xfc" "rich");
    fs::create_directory(folder);
    const std::string csv = folder + "/b\xe4rs.csv";
    fs::copy_file(fixture("bars.csv"), csv);
    const std::string model = " --model " + quoted(folder + "/m");
    ToolRun train = run_tool("train " + quoted(csv) + " --horizon 5 --stop 100" + model +
                                 " --json " + quoted(folder + "/t.json"),
                             dir.path);
    ASSERT_EQ(train.status, 0) << train.err;
    const std::string replaced = dir.file("Z\xef\xbf\xbdrich/b\xef\xbf\xbdrs.csv");
    EXPECT_EQ(read_json(folder + "/m.settings.json")["trained_on"]["file"], replaced);
    EXPECT_EQ(read_json(folder + "/t.json")["input"]["file"], replaced);
    ToolRun predict = run_tool("predict " + quoted(csv) + model, dir.path);
    EXPECT_EQ(predict.status, 0) << predict.err;
    ToolRun evaluate = run_tool("evaluate " + quoted(csv) + " --history 40 --step 7 --json " +
                                    quoted(folder + "/e.json"),
                                dir.path);
    ASSERT_EQ(evaluate.status, 0) << evaluate.err;
    EXPECT_EQ(read_json(folder + "/e.json")["input"]["file"], replaced);
}
#else
// The tool copied into a Greek folder, its bars in a Latin one and its
// model in a Cyrillic one; evaluate starts its workers from there too.
TEST(Paths, LatinGreekAndCyrillicFoldersWithTheToolInOne)
{
    ScratchDir dir;
    const std::string greek = dir.file(u8"Αθήνα"), latin = dir.file(u8"Zürich"),
                      cyrillic = dir.file(u8"Москва");
    for (const std::string &folder : {greek, latin, cyrillic})
        fs::create_directory(fs::u8path(folder));
    const fs::path tool = fs::path(BARSVM_TOOL_PATH);
    for (const char *file : {"barsvm.exe", "barsvm.dll"})
        fs::copy_file(tool.parent_path() / file, fs::u8path(greek + "/" + file));
    const std::string program = greek + "/barsvm.exe", csv = latin + u8"/bärs.csv";
    fs::copy_file(fixture("bars.csv"), fs::u8path(csv));
    const std::vector<std::string> label = {"--horizon", "5", "--stop", "100"};
    auto run = [&](std::vector<std::string> arguments) {
        RunningTool running = start_tool(program, arguments, dir.path);
        return finish_tool(running);
    };
    std::vector<std::string> train = {"train", csv, "--model", cyrillic + "/m"};
    train.insert(train.end(), label.begin(), label.end());
    ToolRun trained = run(train);
    ASSERT_EQ(trained.status, 0) << trained.err;
    EXPECT_TRUE(fs::exists(fs::u8path(cyrillic + "/m.mod")));
    ToolRun predicted = run({"predict", csv, "--model", cyrillic + "/m"});
    EXPECT_EQ(predicted.status, 0) << predicted.err;
    std::vector<std::string> evaluate = {"evaluate", csv,      "--history", "40",    "--step", "7",
                                         "--jobs",   "2",      "--json",    cyrillic + "/e.json"};
    evaluate.insert(evaluate.end(), label.begin(), label.end());
    ToolRun evaluated = run(evaluate);
    ASSERT_EQ(evaluated.status, 0) << evaluated.err;
    EXPECT_NE(evaluated.out.find("walk-forward on 2 jobs"), std::string::npos) << evaluated.out;
    std::ifstream json(fs::u8path(cyrillic + "/e.json"));
    std::string text((std::istreambuf_iterator<char>(json)), std::istreambuf_iterator<char>());
    EXPECT_EQ(nlohmann::json::parse(text)["input"]["file"], csv);
}
#endif

}  // namespace
