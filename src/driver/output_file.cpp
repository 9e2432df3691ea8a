#include "driver/output_file.h"

#include "driver/file_name.h"

FILE *output_file_open(char *file_name, const char *base_name, const char *extension)
{
    if (file_name_make(file_name, base_name, extension) != 0) {
        file_name[0] = '\0';
        return NULL;
    }
    return fopen(file_name, "w");
}

int output_file_refused(const char *name)
{
    fprintf(stderr, "can't open file %s\n", name);
    return -1;
}
