/*
 * Joins file, line and column into the message's prefix, dropping a column given without a line.
 */
#include "cli/errors.h"

InputError input_error(const std::string &file, long line, long column, const std::string &message)
{
    std::string where = file;
    if (line > 0)
        where += ":" + std::to_string(line);
    if (line > 0 && column > 0)
        where += ":" + std::to_string(column);
    return InputError(where + ": " + message);
}
