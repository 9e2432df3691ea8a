// barsvm: parses the command line, runs the command, and turns every
// failure into one line on stderr and an exit code.
#include "cli/errors.h"
#include "cli/options.h"
#include "commands/commands.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {

// Whatever is not train, predict or evaluate runs as tune, so a new command needs its own test
// before the last line.
int run(CommandLine &line)
{
    if (line.train->parsed())
        return train_command(line.train_options);
    if (line.predict->parsed())
        return predict_command(line.predict_options);
    if (line.evaluate->parsed())
        return evaluate_command(line.evaluate_options);
    return tune_command(line.tune_options);
}

// Returns the exit code when the program should end here, or -1 to go on; main takes any value
// from 0 up as final.
int parse(CommandLine &line, int argc, char **argv)
{
    try {
        line.app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        // CLI11 reports help and version requests as exceptions derived from ParseError, so they
        // have to be caught before it. exit() prints their text and returns the code.
        return line.app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return line.app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return line.app.exit(e);
    } catch (const CLI::ParseError &e) {
        std::fprintf(stderr, "barsvm: %s\nRun with --help for more information.\n", e.what());
        return EXIT_BAD_INPUT;
    }
    return -1;
}

}  // namespace

int main(int argc, char **argv)
{
    // Handlers run from the specific to the general, since std::exception placed first would catch
    // the others. The last three only print and share the final return.
    try {
        std::unique_ptr<CommandLine> line = command_line(argc, argv);
        int parsed = parse(*line, argc, argv);
        return parsed >= 0 ? parsed : run(*line);
    } catch (const InputError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return EXIT_BAD_INPUT;
    } catch (const RunFailure &e) {
        std::fprintf(stderr, "barsvm: %s\n", e.what());
        return EXIT_RUN_FAILED;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "barsvm: not enough memory\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "barsvm: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "barsvm: an unknown failure\n");
    }
    return EXIT_RUN_FAILED;
}
