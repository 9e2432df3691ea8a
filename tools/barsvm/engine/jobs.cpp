/*
 * Computes a list of prediction vectors either in this process or in several worker processes.
 * run_jobs starts the workers on one shared work folder; each runs run_worker, which logs its
 * steps in a status file and writes its vectors to a part file at the end. The parent reads the
 * status files for progress and for the message about a failed job, and the part files only after
 * all workers have succeeded. The file names and both text formats are therefore a contract
 * between the two sides.
 */
#include "engine/jobs.h"

#include "cli/errors.h"
#include "output/output_file.h"
#include "system/paths.h"
#include "system/processes.h"
#include "system/work_folder.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The name carries the vector's number, so workers sharing the folder do not overwrite each
// other's models.
std::string model_base(const std::string &folder, size_t k)
{
    return folder + "/model-" + std::to_string(k);
}

// A worker's status file beside its results: "start K" before vector k,
// "done K" after it, so that the parent can count and name them.
std::string status_file(const std::string &out)
{
    return out + ".status";
}

struct WorkerStatus {
    int done = 0;
    long under_way = -1;  // the vector started and not done, or -1
};

// A file that does not exist yet reads as nothing done and nothing under way.
WorkerStatus read_status(const std::string &out)
{
    WorkerStatus status;
    std::ifstream in(path_of(status_file(out)));
    std::string word;
    size_t k;
    while (in >> word >> k) {
        status.done += word == "done";
        // The last line decides: "start 3", "done 3", "start 7" gives one done and 7 under way.
        status.under_way = word == "start" ? (long)k : -1;
    }
    return status;
}

std::string part_file(const std::string &folder, int part)
{
    return folder + "/part-" + std::to_string(part);
}

Predictions run_here(const JobWork &work, const std::function<void(int)> &progress)
{
    WorkFolder folder;
    Predictions predictions(work.count);
    for (size_t k = 0; k < work.count; k++) {
        // The first failure ends the whole run, and no partial predictions are returned.
        if (!work.compute(k, model_base(folder.path, k), predictions[k]))
            throw RunFailure("a run of the library failed at " + work.describe(k) +
                             " (the line above says why)");
        progress((int)k + 1);
    }
    return predictions;
}

std::vector<std::string> worker_command(const JobWork &work, const std::string &program,
                                        const std::string &folder, int part, int parts)
{
    // The run's own arguments come before the worker options, ending for example in "--worker 1/4
    // --worker-out FOLDER/part-1".
    std::vector<std::string> command{program};
    command.insert(command.end(), work.arguments.begin(), work.arguments.end());
    for (const std::string &argument :
         {std::string("--worker"), std::to_string(part) + "/" + std::to_string(parts),
          std::string("--worker-out"), part_file(folder, part)})
        command.push_back(argument);
    return command;
}

std::string job_failure(const JobWork &work, const std::string &folder, int parts,
                        const ProcessFailure &failure)
{
    const WorkerStatus status = read_status(part_file(folder, failure.index));
    // A start without its done names the vector at fault. Otherwise the count tells a failure
    // after some models from one before the first.
    std::string step = status.under_way >= 0 ? "at " + work.describe((size_t)status.under_way)
                       : status.done > 0     ? "after its models"
                                             : "before its first model";
    return "job " + std::to_string(failure.index + 1) + " of " + std::to_string(parts) +
           " failed " + step + ": it " + failure.cause;
}

// Puts the vectors back in order by the number that starts each line, so it does not matter which
// worker computed them.
Predictions read_parts(const std::string &folder, int parts, size_t count)
{
    Predictions flat(count);
    for (int part = 0; part < parts; part++) {
        std::ifstream in(path_of(part_file(folder, part)));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            // An empty line leaves k at count, so it is skipped, as is a number out of range.
            size_t k = count;
            double prediction;
            fields >> k;
            if (k < count)
                while (fields >> prediction)
                    flat[k].push_back(prediction);
        }
    }
    // An empty vector counts as missing, so compute must give at least one prediction for each k.
    for (size_t k = 0; k < count; k++)
        if (flat[k].empty())
            throw RunFailure("a worker process left out its part " + std::to_string(k));
    return flat;
}

void write_part(const std::string &out, const Predictions &flat)
{
    std::string failure = write_output_file(out, [&](FILE *file) {
        for (size_t k = 0; k < flat.size(); k++) {
            // Vectors of other parts stay empty here, and leaving them out keeps them apart from
            // computed ones.
            if (flat[k].empty())
                continue;
            std::fprintf(file, "%zu", k);
            // Written without decimals, so only whole-number predictions come back unchanged in
            // the parent.
            for (double prediction : flat[k])
                std::fprintf(file, " %.0f", prediction);
            std::fputc('\n', file);
        }
        return std::ferror(file) == 0;
    });
    if (!failure.empty())
        throw RunFailure("cannot write " + out + ": " + failure);
}

}  // namespace

int default_jobs()
{
    return usable_processors();
}

Predictions run_jobs(const JobWork &work, int jobs, const std::function<void(int)> &progress)
{
    if (jobs <= 1 || work.count <= 1)
        return run_here(work, progress);
    // No more workers than vectors: 15 jobs for 4 vectors start 4, so each has something to
    // compute.
    const int parts = (int)std::min((size_t)jobs, work.count);
    const std::string program = own_executable();
    if (program.empty())
        throw RunFailure("cannot find this tool's own executable to start its jobs; --jobs 1 "
                         "runs without them");
    WorkFolder folder;
    std::vector<std::vector<std::string>> commands;
    for (int part = 0; part < parts; part++)
        commands.push_back(worker_command(work, program, folder.path, part, parts));
    // The callback adds up the done lines of all workers, so progress counts finished vectors and
    // not finished processes.
    ProcessFailure failure = run_processes(commands, [&]() {
        int done = 0;
        for (int part = 0; part < parts; part++)
            done += read_status(part_file(folder.path, part)).done;
        progress(done);
    });
    // Must come before read_parts, since a worker that fails in compute leaves no part file. A
    // negative index means that no process failed.
    if (failure.index >= 0)
        throw RunFailure(job_failure(work, folder.path, parts, failure));
    return read_parts(folder.path, parts, work.count);
}

int run_worker(const JobWork &work, const std::string &part_text, const std::string &out)
{
    int part = -1, parts = 0;
    if (std::sscanf(part_text.c_str(), "%d/%d", &part, &parts) != 2 || part < 0 || part >= parts)
        throw InputError("--worker " + part_text + ": not K/N");
    // The models go into the folder of the part file, which is the parent's work folder.
    const std::string folder = text_of(path_of(out).parent_path());
    FILE *status = std::fopen(status_file(out).c_str(), "ab");
    if (status == nullptr)
        throw RunFailure("cannot write " + status_file(out));
    Predictions flat(work.count);
    // Takes every parts-th vector: part 1 of 2 with 5 vectors computes 1 and 3.
    for (size_t k = (size_t)part; k < work.count; k += (size_t)parts) {
        std::fprintf(status, "start %zu\n", k);
        // Flushed at each step so that the parent sees it at once, and so that the line is already
        // in the file if the library ends the process.
        std::fflush(status);
        // Returning without a "done" line leaves this vector as the one under way, which
        // job_failure then names.
        if (!work.compute(k, model_base(folder, k), flat[k])) {
            std::fclose(status);
            return EXIT_RUN_FAILED;
        }
        std::fprintf(status, "done %zu\n", k);
        std::fflush(status);
    }
    std::fclose(status);
    write_part(out, flat);
    return EXIT_DONE;
}
