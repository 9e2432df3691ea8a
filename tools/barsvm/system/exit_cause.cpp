/*
 * Words a child's exit status for an error message, adding a hint for the statuses it knows.
 */
#include "system/processes.h"

#include "cli/errors.h"

std::string exit_cause(int status)
{
    std::string cause = "exited with status " + std::to_string(status);
    if (status == EXIT_RUN_FAILED || status == EXIT_BAD_INPUT)
        return cause + " (the line above says why)";
    return status == 127 ? cause + " (it could not be started)" : cause;
}
