/*
 * Hands the command line to barsvm_main and returns its result as the exit status.
 */
#include "commands.h"

int main(int argc, char **argv)
{
    return barsvm_main(argc, argv);
}
