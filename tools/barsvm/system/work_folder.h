// A private folder for the models of a run, removed with everything in it
// at the end, and on an interruption (system/interruption.h).  The models
// are deleted as soon as they have predicted, so on Linux the folder is
// made in memory, in /dev/shm, where there is one: there the library's
// flush of each model to the disk costs nothing.  Elsewhere it is made in
// the system's temporary folder.
#ifndef BARSVM_TOOL_SYSTEM_WORK_FOLDER_H
#define BARSVM_TOOL_SYSTEM_WORK_FOLDER_H

#include <string>

struct WorkFolder {
    // Throws RunFailure when none can be made.
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    std::string path;
};

#endif
