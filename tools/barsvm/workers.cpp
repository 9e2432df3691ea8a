/*
 * Spreads prediction over child processes and gathers their output through files in a temporary
 * folder. The parent starts one command per part, sums the sizes of the workers' counter files to
 * show progress, and reads the part files once the processes have ended. Each line carries its
 * vector's index, so the parent can merge the parts without knowing how the work was split.
 */
#include "workers.h"

#include "input_error.h"
#include "output_file.h"
#include "processes.h"
#include "run_failure.h"
#include "work_folder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

std::pair<int, int> worker_part(const std::string &text)
{
    int part = -1, parts = 0;
    // The part counts from 0, so 3/4 is the last of four and 4/4 is refused; 0/0 fails the same
    // test.
    if (std::sscanf(text.c_str(), "%d/%d", &part, &parts) != 2 || part < 0 || part >= parts)
        throw InputError("--worker " + text + ": not K/N");
    return {part, parts};
}

void write_worker_predictions(const std::string &path,
                              const std::vector<std::vector<double>> &flat)
{
    std::string failure = write_output_file(path, [&](FILE *file) {
        for (size_t k = 0; k < flat.size(); k++) {
            if (flat[k].empty())
                continue;
            std::fprintf(file, "%zu", k);
            // Written without decimals, so only whole-number predictions survive the trip to the
            // parent.
            for (double prediction : flat[k])
                std::fprintf(file, " %.0f", prediction);
            std::fputc('\n', file);
        }
        return std::ferror(file) == 0;
    });
    if (!failure.empty())
        throw RunFailure("cannot write " + path + ": " + failure);
}

namespace {

// Where a worker counts what it has made: one byte each.
std::string made_file(const std::string &path)
{
    return path + ".made";
}

}  // namespace

void worker_made_one(const std::string &path)
{
    // A file that cannot be opened is ignored, as only the progress figure depends on it. Closing
    // it each time makes the new size visible to the parent.
    if (FILE *file = std::fopen(made_file(path).c_str(), "ab")) {
        std::fputc('.', file);
        std::fclose(file);
    }
}

bool predict_in_workers(const std::vector<std::string> &arguments,
                        const std::vector<std::string> &extra, int workers, size_t count,
                        std::vector<std::vector<double>> &flat,
                        const std::function<void(int)> &progress)
{
    const std::string program = own_executable();
    if (program.empty())
        return false;
    // Lives until this function returns or throws, so the part files are removed either way, and
    // must be read before then.
    WorkFolder folder;
    auto part_file = [&](int part) { return folder.path + "/part-" + std::to_string(part); };
    std::vector<std::vector<std::string>> commands;
    for (int part = 0; part < workers; part++) {
        std::vector<std::string> command{program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.insert(command.end(), extra.begin(), extra.end());
        // Worker 2 of 4 gets "--worker 2/4" and its own output file, part-2, after the shared
        // arguments.
        for (const std::string &argument :
             {std::string("--worker"), std::to_string(part) + "/" + std::to_string(workers),
              std::string("--worker-out"), part_file(part)})
            command.push_back(argument);
        commands.push_back(command);
    }
    std::string failure = run_processes(commands, [&]() {
        std::uintmax_t made = 0;
        for (int part = 0; part < workers; part++) {
            std::error_code error;
            std::uintmax_t size = std::filesystem::file_size(made_file(part_file(part)), error);
            // A worker that has finished nothing yet may have no counter file; that counts as 0,
            // because the size returned with an error is a huge number.
            made += error ? 0 : size;
        }
        progress((int)made);
    });
    if (!failure.empty())
        throw RunFailure(failure + " (the line above says why)");
    flat.assign(count, {});
    for (int part = 0; part < workers; part++) {
        std::ifstream in(part_file(part));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            // Starting at count makes a blank line fail the range test below, as an index beyond
            // the list does.
            size_t k = count;
            double prediction;
            fields >> k;
            if (k < count)
                while (fields >> prediction)
                    flat[k].push_back(prediction);
        }
    }
    // An empty vector means that no worker delivered this index; stopping here keeps the gap from
    // reaching the caller.
    for (size_t k = 0; k < count; k++)
        if (flat[k].empty())
            throw RunFailure("a worker process left out its part " + std::to_string(k));
    return true;
}
