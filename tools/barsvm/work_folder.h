// A private folder for the models of a run, removed with everything in it
// at the end.
#ifndef BARSVM_TOOL_WORK_FOLDER_H
#define BARSVM_TOOL_WORK_FOLDER_H

#include <string>

struct WorkFolder {
    // A new folder of a random name in the system's temporary folder;
    // throws RunFailure when none can be made.
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    std::string path;
};

#endif
