// The one job runner of evaluate and tune.  Their work is a list of
// vectors of predictions, each from one model trained and run by the
// library.  With one job the vectors are computed here, one after another;
// with more, each job is a worker process: a copy of this tool started with
// the command line of this run and "--worker K/N --worker-out FILE", which
// computes the vectors k with k % N == K and writes them to FILE.
//
// Processes rather than threads, as measured on the sample and on a
// 30,000-bar walk at 1, 4 and 15 jobs: on Linux processes take the same
// time or less (the walk on 15 jobs: 3.3 s against 7.2 s on threads), and
// under Wine the DLL formats its numbers under one lock of the process, so
// that threads wait on each other (the sample on 15 jobs: 0.7 s against
// 139 s).
#ifndef BARSVM_TOOL_ENGINE_JOBS_H
#define BARSVM_TOOL_ENGINE_JOBS_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

using Predictions = std::vector<std::vector<double>>;

struct JobWork {
    size_t count = 0;
    // The command line of the run after the program, with any options that
    // the workers need beside it.
    std::vector<std::string> arguments;
    // Computes vector k with its model in base_name's files, which it
    // removes; false when a run of the library failed (it said why).
    std::function<bool(size_t k, const std::string &base_name, std::vector<double> &out)> compute;
    // What vector k is, for the line that names the step of a failed job:
    // "model 17 of 52, trained on the bars 2005-01-03 ... 2006-12-29".
    std::function<std::string(size_t k)> describe;
};

// The work on `jobs` jobs, calling progress(done) now and then; throws
// RunFailure naming the job, its step and the cause when one fails, the
// other jobs ended at once.
Predictions run_jobs(const JobWork &work, int jobs, const std::function<void(int)> &progress);

// A worker's side: computes part "K/N" of the work and writes it to `out`,
// with its models beside it.  Returns the exit status.
int run_worker(const JobWork &work, const std::string &part, const std::string &out);

// The default number of jobs: the processors that the tool may run on.
int default_jobs();

#endif
