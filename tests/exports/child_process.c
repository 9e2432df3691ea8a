/*
 * Starts the running program again with new arguments and reduces the way it ends to one integer,
 * with separate Windows and POSIX versions. On POSIX child_program_set must come before
 * child_start, which needs the stored path. Each started child is waited for once, as child_wait
 * releases it.
 */
#include "child_process.h"

#include <stdio.h>
#include <string.h>

enum { COMMAND_SIZE = 2048 };

#ifdef _WIN32
void child_program_set(const char *argv0)
{
    (void)argv0; /* GetModuleFileNameA names the program */
}

int child_start(child *process, const char *arguments)
{
    char program[MAX_PATH];
    char command[COMMAND_SIZE];
    DWORD length = GetModuleFileNameA(NULL, program, sizeof program);
    if (length == 0 || length >= sizeof program)
        return -1;
    snprintf(command, sizeof command, "\"%s\" %s", program, arguments);
    STARTUPINFOA startup;
    PROCESS_INFORMATION information;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &information))
        return -1;
    /* Only the process handle is kept; child_wait closes it. */
    CloseHandle(information.hThread);
    *process = information.hProcess;
    return 0;
}

int child_wait(child process)
{
    DWORD status = 1;
    WaitForSingleObject(process, INFINITE);
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return (int)status;
}
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

/* Holds the caller's pointer, not a copy. */
static const char *program_name;

void child_program_set(const char *argv0)
{
    program_name = argv0;
}

int child_start(child *process, const char *arguments)
{
    char copy[COMMAND_SIZE];
    char *argv[10];
    int count = 0;
    snprintf(copy, sizeof copy, "%s", arguments);
    argv[count++] = (char *)program_name;
    /* strtok writes into its input, hence the copy. At most eight words follow the program name,
       leaving argv[9] for the closing NULL. */
    for (char *word = strtok(copy, " "); word != NULL && count < 9; word = strtok(NULL, " "))
        argv[count++] = word;
    argv[count] = NULL;
    return posix_spawn(process, program_name, NULL, NULL, argv, environ) == 0 ? 0 : -1;
}

int child_wait(child process)
{
    int status;
    if (waitpid(process, &status, 0) != process)
        return 1;
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGKILL ? CHILD_KILLED : 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
#endif
