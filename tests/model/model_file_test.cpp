// Model files: what the load refuses before libsvm reads it, and what it
// accepts.
#include "barsvm.h"
#include "model/model_file.h"

#include "model/prediction.h"
#include "model_test_data.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Holds the lines of a model file or, in sv_edited, the space-separated tokens of one line.
typedef std::vector<std::string> Lines;

// Empty parts are kept when splitting at line ends, so join can rebuild the text line for line,
// and dropped for other separators. getline yields no part after a final separator: "0.5 0.5 1:1 "
// gives three tokens, not four.
Lines split(const std::string &text, char separator)
{
    Lines parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        if (!part.empty() || separator == '\n')
            parts.push_back(part);
    return parts;
}

// The loop puts a separator after every part, and the resize takes the last one off again so that
// `end` can stand in its place. Parts "a" and "b" with " " and " " give "a b "; no parts at all
// give just `end`.
std::string join(const Lines &parts, const char *separator, const char *end)
{
    std::string text;
    for (const std::string &part : parts)
        text += part + separator;
    if (!parts.empty())
        text.resize(text.size() - std::string(separator).size());
    return text + end;
}

// Matches the whole line or the key followed by a space at the start of the line, so "SV" finds
// the bare SV line and not one that merely contains those letters. A missing key fails the test
// but still returns 0, a usable index as long as there are lines, so the caller goes on with the
// first line.
size_t line_of(const Lines &lines, const std::string &key)
{
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i] == key || lines[i].rfind(key + " ", 0) == 0)
            return i;
    ADD_FAILURE() << "no line " << key;
    return 0;
}

// The model text with `edit` applied to its lines.
std::string edited(const std::string &model, const std::function<void(Lines &)> &edit)
{
    Lines lines = split(model, '\n');
    edit(lines);
    // With an edit that does nothing, a text that ends in a line end comes back unchanged, so a
    // refused case differs from the good model by its edit alone.
    return join(lines, "\n", "\n");
}

// The model text with `edit` applied to the tokens of its first SV line,
// two coefficients (three classes) and then index:value nodes.
std::string sv_edited(const std::string &model, const std::function<void(Lines &)> &edit)
{
    return edited(model, [&](Lines &lines) {
        // A reference into the vector: the assignment at the end changes the line in place. Tokens
        // 0 and 1 are the coefficients, token 2 the first node, which is what the edits in the
        // tests below index.
        std::string &line = lines[line_of(lines, "SV") + 1];
        Lines tokens = split(line, ' ');
        edit(tokens);
        // libsvm writes a space after the last node too, hence the " " as the end.
        line = join(tokens, " ", " ");
    });
}

// Replaces the whole line, so the new text has to repeat the key, as in "gamma 0".
void set_line(Lines &lines, const std::string &key, const std::string &line)
{
    lines[line_of(lines, key)] = line;
}

void erase_line(Lines &lines, const std::string &key)
{
    // The cast keeps the iterator arithmetic in a signed type.
    lines.erase(lines.begin() + (long)line_of(lines, key));
}

// Trains a three-class model for each test and keeps its text in `model`, from which the cases are
// derived. The file itself is scratch space: loads() overwrites it, so a test that needs the good
// file afterwards has to write it again. `scratch` must be declared before `model_file`, whose
// initializer uses it.
class ModelFile : public testing::Test {
protected:
    ScratchDir scratch;
    std::string model_file = scratch.file("m.mod");
    Samples samples = three_class_samples(50, 9);
    std::string model;

    void SetUp() override
    {
        train_model_file(samples, model_file);
        model = read_text_file(model_file);
        // sv_edited counts on two coefficients per SV line, which is nr_class - 1 for three
        // classes.
        ASSERT_NE(std::string::npos, model.find("\nnr_class 3\n"));
    }

    bool loads(const std::string &text)
    {
        write_file(model_file, text);
        // Left unset on purpose of the check below: the load has to set the pointer itself, to
        // null when it fails and to a model when it succeeds. svm_free_and_destroy_model does
        // nothing for a null model, so both outcomes can share it.
        struct svm_model *loaded;
        bool result = model_file_load(model_file.c_str(), &loaded) == 0;
        EXPECT_EQ(result, loaded != nullptr);
        svm_free_and_destroy_model(&loaded);
        return result;
    }
};

TEST_F(ModelFile, RefusesEveryMalformedModel)
{
    const std::string &m = model;
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"header only", m.substr(0, m.find("SV\n"))},
        {"ends after SV", m.substr(0, m.find("SV\n") + 3)},
        {"one SV line too few", edited(m, [](Lines &l) { l.pop_back(); })},
        {"last line end missing", m.substr(0, m.size() - 1)},
        {"a line after the SV lines", m + "0.5 0.5 1:1 \n"},
        {"SV line short of a coefficient",
         sv_edited(m, [](Lines &t) { t.erase(t.begin()); })},
        {"nr_sv not adding up to total_sv", edited(m, [](Lines &l) {
             // Lowers total_sv by one and drops one SV line, so these two still agree with each
             // other and only nr_sv's sum is one too high. With 30 support vectors the file would
             // say 29 and hold 29 lines, while nr_sv adds up to 30.
             Lines total = split(l[line_of(l, "total_sv")], ' ');
             set_line(l, "total_sv", "total_sv " + std::to_string(std::stoi(total[1]) - 1));
             l.pop_back();
         })},
        {"nr_class missing", edited(m, [](Lines &l) { erase_line(l, "nr_class"); })},
        {"total_sv missing", edited(m, [](Lines &l) { erase_line(l, "total_sv"); })},
        {"rho missing", edited(m, [](Lines &l) { erase_line(l, "rho"); })},
        {"label missing", edited(m, [](Lines &l) { erase_line(l, "label"); })},
        {"nr_sv missing", edited(m, [](Lines &l) { erase_line(l, "nr_sv"); })},
        {"gamma missing", edited(m, [](Lines &l) { erase_line(l, "gamma"); })},
        {"huge nr_class", edited(m, [](Lines &l) { set_line(l, "nr_class", "nr_class 1000000"); })},
        {"huge total_sv",
         edited(m, [](Lines &l) { set_line(l, "total_sv", "total_sv 2147483647"); })},
        {"negative total_sv", edited(m, [](Lines &l) { set_line(l, "total_sv", "total_sv -1"); })},
        {"nr_class after rho", edited(m, [](Lines &l) {
             // The line is copied before it is erased, then put right after rho, so no key is
             // missing and the order alone is wrong.
             std::string line = l[line_of(l, "nr_class")];
             erase_line(l, "nr_class");
             l.insert(l.begin() + (long)line_of(l, "rho") + 1, line);
         })},
        {"a key twice", edited(m, [](Lines &l) {
             // Inserting an element of the vector into the same vector is allowed; the standard
             // library copes with the overlap.
             l.insert(l.begin() + (long)line_of(l, "rho"), l[line_of(l, "rho")]);
         })},
        {"an unknown key", edited(m, [](Lines &l) { l.insert(l.begin() + 2, "weight 1"); })},
        {"unknown svm_type", edited(m, [](Lines &l) { set_line(l, "svm_type", "svm_type x"); })},
        {"precomputed kernel", edited(m, [](Lines &l) {
             // libsvm's own loader knows this kernel name, so the refusal has to come from the
             // check made before it.
             set_line(l, "kernel_type", "kernel_type precomputed");
         })},
        {"index 0", sv_edited(m, [](Lines &t) { t[2] = "0" + t[2].substr(t[2].find(':')); })},
        {"negative index",
         sv_edited(m, [](Lines &t) { t[2] = "-3" + t[2].substr(t[2].find(':')); })},
        {"indices out of order", sv_edited(m, [](Lines &t) { std::swap(t[2], t[3]); })},
        {"an index twice", sv_edited(m, [](Lines &t) { t[3] = t[2]; })},
        {"coefficient not a number", sv_edited(m, [](Lines &t) { t[0] = "x"; })},
        {"coefficient NaN", sv_edited(m, [](Lines &t) { t[0] = "nan"; })},
        {"node value missing",
         sv_edited(m, [](Lines &t) { t[2] = t[2].substr(0, t[2].find(':') + 1); })},
        {"a zero byte", sv_edited(m, [](Lines &t) { t[2][1] = '\0'; })},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(loads(c.text)) << c.name << ":\n" << c.text;
    // The control for the cases above: were the unedited model refused as well, their refusals
    // would prove nothing.
    EXPECT_TRUE(loads(model)) << "the model as written";
}

TEST_F(ModelFile, RefusesModelsWhosePredictionsAreNotLabels)
{
    // Each would load in libsvm, yet predict values other than 1, -1 and -2,
    // or compute its kernel from a value that is not a finite number.
    const std::string &m = model;
    auto line = [&](const std::string &key, const std::string &text) {
        return edited(m, [&](Lines &l) { set_line(l, key, text); });
    };
    // A one-decision model as svm_save_model writes one-class and
    // regression models: no labels, one coefficient per SV line.
    auto one_decision = [](const std::string &type) {
        // The text is complete for the one-class and regression types. Under c_svc the same text
        // lacks label and nr_sv, which makes it the case of a classification model without labels.
        return "svm_type " + type +
               "\nkernel_type rbf\ngamma 0.5\nnr_class 2\ntotal_sv 1\nrho 0.5\nSV\n1 1:0.5 \n";
    };
    // 1e999 lies beyond the largest double, about 1.8e308, so converting it gives infinity: the
    // text looks like an ordinary number and the value has to be checked after conversion. rho has
    // three values here, one for each pair of three classes (3 * 2 / 2).
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"one-class type", one_decision("one_class")},
        {"epsilon regression type", one_decision("epsilon_svr")},
        {"nu regression type", one_decision("nu_svr")},
        {"classification type without labels", one_decision("c_svc")},
        {"label 7", line("label", "label 7 -1 -2")},
        {"label 400", line("label", "label 1 400 -2")},
        {"label INT_MIN", line("label", "label 1 -1 -2147483648")},
        {"label 1e999", line("label", "label 1e999 -1 -2")},
        {"label 0", line("label", "label 1 -1 0")},
        {"a label twice", line("label", "label 1 -1 1")},
        {"four classes", edited(m, [](Lines &l) { set_line(l, "nr_class", "nr_class 4"); })},
        {"rho inf", line("rho", "rho inf 0.5 0.5")},
        {"rho 1e999", line("rho", "rho 0.5 1e999 0.5")},
        {"rho -nan", line("rho", "rho 0.5 0.5 -nan")},
        {"coefficient 1e999", sv_edited(m, [](Lines &t) { t[0] = "1e999"; })},
        {"coefficient -inf", sv_edited(m, [](Lines &t) { t[1] = "-inf"; })},
        {"node value -1e999",
         sv_edited(m, [](Lines &t) { t[2] = t[2].substr(0, t[2].find(':') + 1) + "-1e999"; })},
        {"gamma 0", line("gamma", "gamma 0")},
        {"gamma -0", line("gamma", "gamma -0")},
        {"gamma negative", line("gamma", "gamma -0.5")},
        {"gamma inf", line("gamma", "gamma inf")},
        {"gamma 1e999", line("gamma", "gamma 1e999")},
        {"gamma nan", line("gamma", "gamma nan")},
        {"probA 1e999", edited(m, [](Lines &l) {
             // probA takes one value per pair of classes, so three here, as rho does.
             l.insert(l.begin() + (long)line_of(l, "label"), "probA 1e999 0 0");
         })},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(loads(c.text)) << c.name << ":\n" << c.text;
}

// The counterpart of the two tests above: it keeps the checks from growing so strict that usable
// models are refused.
TEST_F(ModelFile, AcceptsOtherClassificationModelsAPredictionCanUse)
{
    const std::string &m = model;
    auto line = [&](const std::string &key, const std::string &text) {
        return edited(m, [&](Lines &l) { set_line(l, key, text); });
    };
    // The denormal gamma is still greater than 0, and 1e-999 becomes a finite 0. A conversion such
    // as strtod may report a range error for either, so that report alone must not lead to a
    // refusal, while 1e999 must be refused.
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"nu_svc", line("svm_type", "svm_type nu_svc")},
        {"labels in another order, with a sign", line("label", "label -2 +1 -1")},
        {"linear kernel without gamma", edited(m, [](Lines &l) {
             // A linear kernel does not use gamma, so neither a missing gamma nor a 0 matters,
             // though both are refused for the RBF kernel.
             set_line(l, "kernel_type", "kernel_type linear");
             erase_line(l, "gamma");
         })},
        {"linear kernel with an unused gamma 0", edited(m, [](Lines &l) {
             set_line(l, "kernel_type", "kernel_type linear");
             set_line(l, "gamma", "gamma 0");
         })},
        {"a tiny positive gamma", line("gamma", "gamma 4.9406564584124654e-324")},
        {"a value that underflows to 0", sv_edited(m, [](Lines &t) { t[0] = "1e-999"; })},
        {"probability values", edited(m, [](Lines &l) {
             l.insert(l.begin() + (long)line_of(l, "label"), "probA -1.5 2 0.25");
             // Goes in directly before label again, hence after the probA line just inserted: the
             // order becomes probA, probB, label.
             l.insert(l.begin() + (long)line_of(l, "label"), "probB 0 0.5 -3");
         })},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(loads(c.text)) << c.name << ":\n" << c.text;
}

TEST_F(ModelFile, AModelThatWouldNotLoadIsNotSaved)
{
    struct svm_model *loaded;
    ASSERT_EQ(0, model_file_load(model_file.c_str(), &loaded));
    const double nan_value = std::nan(""), infinity = HUGE_VAL;
    // The pointers reach into the loaded model, so a case can spoil one number and put it back.
    // They need at least four support vectors, for sv_coef[0][3], and a node in the third.
    const struct {
        const char *name;
        double *value;
        double poison;
    } cases[] = {{"rho NaN", &loaded->rho[1], nan_value},
                 {"coefficient infinite", &loaded->sv_coef[0][3], -infinity},
                 {"node value NaN", &loaded->SV[2][0].value, nan_value}};
    for (const auto &c : cases) {
        // Put back at the end of the round, so that each case has a single bad value and the final
        // save sees the model as it was loaded.
        double kept = *c.value;
        *c.value = c.poison;
        testing::internal::CaptureStderr();
        // Saves over the good file, which is what lets the comparison below show that a refused
        // save leaves the old contents alone.
        EXPECT_EQ(-1, model_file_save(model_file.c_str(), loaded)) << c.name;
        EXPECT_EQ("the trained model would not load; " + model_file + " left as it was\n",
                  testing::internal::GetCapturedStderr())
            << c.name;
        // Example5Failure gives the same message as stderr, without the line end.
        char line[512];
        Example5Failure(line, sizeof line);
        EXPECT_EQ("the trained model would not load; " + model_file + " left as it was",
                  std::string(line))
            << c.name;
        EXPECT_EQ(model, read_text_file(model_file)) << c.name;
        *c.value = kept;
    }
    EXPECT_EQ(0, model_file_save(model_file.c_str(), loaded));
    svm_free_and_destroy_model(&loaded);
    // Loading and saving again reproduces the text exactly, so no number lost digits on the way.
    EXPECT_EQ(model, read_text_file(model_file));
    // Neither failure left its temporary file.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(scratch.path),
                               std::filesystem::directory_iterator()));
}

TEST_F(ModelFile, AcceptsWindowsLineEnds)
{
    std::string crlf;
    for (char c : model)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(loads(crlf));
}

TEST_F(ModelFile, ASingleClassModelLoadsAndPredictsItsClass)
{
    // libsvm writes no SV for training data in one class (horizon 0 gives it).
    Samples single = samples;
    // Changes the copy; the fixture's own samples keep their three classes.
    for (double &label : single.labels)
        label = -2.0;
    train_model_file(single, model_file);
    EXPECT_NE(std::string::npos, read_text_file(model_file).find("\nnr_class 1\ntotal_sv 0\n"));
    struct svm_model *loaded;
    ASSERT_EQ(0, model_file_load(model_file.c_str(), &loaded));
    std::vector<const double *> rows = single.row_pointers();
    // 0 is not a label, so a row left without a prediction would show in the comparison with -2.
    std::vector<double> predictions(single.rows(), 0.0);
    EXPECT_EQ(0, predict1(single.rows(), SAMPLE_COLUMNS, predictions.data(), rows.data(), loaded));
    EXPECT_EQ(single.labels, predictions);
    svm_free_and_destroy_model(&loaded);
}

// Each model name has a lock of its own, so loads of different models run
// at once, and libsvm's loader must keep nothing between threads.
TEST_F(ModelFile, LoadsOfDifferentModelsOnEightThreadsAtOnceEachReadTheirOwn)
{
    // Makes 320 loads in total, 40 of each file.
    const int threads = 8, loads = 40;
    std::vector<std::string> files;
    std::vector<std::vector<double>> expected;
    std::vector<const double *> rows = samples.row_pointers();
    // Trains the models and takes the expected predictions one after the other, before a second
    // thread exists, so the threaded loads are measured against undisturbed ones.
    for (int t = 0; t < threads; t++) {
        files.push_back(scratch.file("model" + std::to_string(t) + ".mod"));
        train_model_file(three_class_samples(40 + 3 * t, 100 + t), files.back());
        struct svm_model *read;
        ASSERT_EQ(0, model_file_load(files.back().c_str(), &read));
        expected.emplace_back(samples.rows());
        predict1(samples.rows(), SAMPLE_COLUMNS, expected.back().data(), rows.data(), read);
        svm_free_and_destroy_model(&read);
    }
    // One int per thread: different elements may be written at the same time without a lock, which
    // would not hold for std::vector<bool>.
    std::vector<int> wrong(threads, 0);
    std::vector<std::thread> loaders;
    // t is captured by value because the loop changes it while the threads run. The rest is
    // captured by reference and outlives the threads, which are joined below.
    for (int t = 0; t < threads; t++)
        loaders.emplace_back([&, t] {
            for (int i = 0; i < loads; i++) {
                struct svm_model *read;
                if (model_file_load(files[(size_t)t].c_str(), &read) != 0) {
                    wrong[(size_t)t]++;
                    continue;
                }
                std::vector<double> predictions(samples.rows());
                predict1(samples.rows(), SAMPLE_COLUMNS, predictions.data(), rows.data(), read);
                // Compares exactly, without a tolerance: the same file and the same rows have to
                // give the same doubles.
                wrong[(size_t)t] += predictions != expected[(size_t)t];
                svm_free_and_destroy_model(&read);
            }
        });
    for (std::thread &loader : loaders)
        loader.join();
    // Comparing whole vectors shows in the failure message which thread went wrong and how often.
    EXPECT_EQ(std::vector<int>(threads, 0), wrong);
}

TEST_F(ModelFile, ALoadSeesOneVersionOfAFileThatIsReplacedMeanwhile)
{
    // Another writer puts a refused file and the good model in place by
    // turns; each load must check and read one of them whole.  Reading the
    // file again after its check let libsvm read a refused file.
    std::vector<const double *> rows = samples.row_pointers();
    std::vector<double> expected(samples.rows());
    struct svm_model *good;
    ASSERT_EQ(0, model_file_load(model_file.c_str(), &good));
    ASSERT_EQ(0, predict1(samples.rows(), SAMPLE_COLUMNS, expected.data(), rows.data(), good));
    svm_free_and_destroy_model(&good);
    const struct {
        const char *name;
        std::string text;
    } refused[] = {
        {"one SV line too few", edited(model, [](Lines &l) { l.pop_back(); })},
        {"huge total_sv",
         edited(model, [](Lines &l) { set_line(l, "total_sv", "total_sv 2147483647"); })},
    };
    for (const auto &bad : refused) {
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            // The new text is written under another name in the same folder and then renamed over
            // the model file, so a reader finds the old file or the new one, not a half-written
            // one.
            std::string bad_file = scratch.file("bad.tmp"), good_file = scratch.file("good.tmp");
            // On Windows a rename fails while a load holds the file open.
            std::error_code ignored;
            while (!stop) {
                write_file(bad_file, bad.text);
                std::filesystem::rename(bad_file, model_file, ignored);
                write_file(good_file, model);
                std::filesystem::rename(good_file, model_file, ignored);
            }
        });
        int loaded = 0, refusals = 0, wrong = 0;
        for (int i = 0; i < 300; i++) {
            struct svm_model *read;
            int result = model_file_load(model_file.c_str(), &read);
            if (result != 0) {
                // Another kind of failure is not counted, so it leaves the sum below 300 and fails
                // the check after the loop.
                refusals += result == MODEL_FILE_REFUSED;
                continue;
            }
            loaded++;
            std::vector<double> predictions(samples.rows());
            predict1(samples.rows(), SAMPLE_COLUMNS, predictions.data(), rows.data(), read);
            // A load that succeeds must have read the good model, so predictions other than the
            // expected ones mean that it mixed the two files or took the refused one.
            wrong += predictions != expected;
            svm_free_and_destroy_model(&read);
        }
        // The writer looks at the flag only between turns, so it finishes the current pair of
        // renames before join returns.
        stop = true;
        writer.join();
        // Does not ask for a minimum of either outcome, since the timing of the two threads
        // decides how many of each occur.
        EXPECT_EQ(300, loaded + refusals) << bad.name;
        EXPECT_EQ(0, wrong) << bad.name;
        // Starts the next case from the good model even if the writer's last rename failed.
        write_file(model_file, model);
    }
}

#ifndef _WIN32
TEST_F(ModelFile, ALoadRefusesWhatIsNoRegularFileWithoutWaiting)
{
    // Opening a FIFO for reading normally blocks until a writer opens it, so a plain open would
    // hang here.
    const std::string fifo = scratch.file("fifo.mod"), folder = scratch.file("folder.mod");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::filesystem::create_directory(folder);
    for (const std::string &name : {fifo, folder}) {
        // Runs on another thread so that the test can give up waiting. Capturing name by reference
        // is fine, because load.get() below ends the call before the loop moves on.
        std::future<int> load = std::async(std::launch::async, [&] {
            struct svm_model *read;
            return model_file_load(name.c_str(), &read);
        });
        // Without this way out a blocked load would hang the test for good: get() waits for the
        // result, and so does the destructor of a future from std::async.
        if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << name << ": the load waits for a writer";
            // A writer lets the load's open go on.
            close(open(name.c_str(), O_WRONLY));
        }
        EXPECT_EQ(MODEL_FILE_REFUSED, load.get()) << name;
    }
}
#endif

}  // namespace
