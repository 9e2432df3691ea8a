// Worker processes: copies of this tool started with the parent's command
// line and "--worker K/N --worker-out FILE", each with its own library and
// so its own lock on model files (the library saves and loads the models
// of one process one at a time).  A worker computes its part K of N of a
// flat list of prediction vectors and writes them as lines
// "INDEX P0 P1 ...".
#ifndef BARSVM_TOOL_WORKERS_H
#define BARSVM_TOOL_WORKERS_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Reads "K/N"; throws InputError for anything else.
std::pair<int, int> worker_part(const std::string &text);

// A worker's vectors (the empty ones left out) into `path`; throws
// RunFailure when it cannot be written.
void write_worker_predictions(const std::string &path,
                              const std::vector<std::vector<double>> &flat);

// A worker's note that it has computed one more vector, for the parent's
// progress line.
void worker_made_one(const std::string &path);

// Runs `workers` workers with `arguments` (the command line after the
// program) and `extra`, and gathers the `count` vectors that they compute
// together, calling progress(done) now and then meanwhile; throws
// RunFailure when one fails or leaves one out.  Returns false when the
// tool cannot find its own executable: the caller then works on threads.
bool predict_in_workers(const std::vector<std::string> &arguments,
                        const std::vector<std::string> &extra, int workers, size_t count,
                        std::vector<std::vector<double>> &flat,
                        const std::function<void(int)> &progress);

#endif
