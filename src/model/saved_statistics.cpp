#include "model/saved_statistics.h"

#include "model/model_fingerprint.h"
#include "model/platform.h"
#include "scaling/matrix.h"
#include "scaling/statistics_file.h"

#include <stdio.h>
#include <stdlib.h>

/* Room for the statistics file name and the suffix of its temporary file. */
enum { TEMP_NAME_SIZE = 512 };

namespace {

/* Reads at most STATISTICS_FILE_SIZE_MAX bytes of name into a new block;
   a longer file is refused. */
int bytes_read(const char *name, char **bytes, size_t *length)
{
    FILE *file = fopen(name, "rb");
    if (file == NULL)
        return STATISTICS_FILE_REFUSED;
    char *block = (char *)array_alloc(STATISTICS_FILE_SIZE_MAX + 1, 1);
    if (block == NULL) {
        fclose(file);
        return STATISTICS_FILE_NO_MEMORY;
    }
    size_t got = fread(block, 1, STATISTICS_FILE_SIZE_MAX + 1, file);
    int failed = ferror(file) || got > STATISTICS_FILE_SIZE_MAX;
    fclose(file);
    if (failed) {
        free(block);
        return STATISTICS_FILE_REFUSED;
    }
    *bytes = block;
    *length = got;
    return 0;
}

}  // namespace

int saved_statistics_save(const char *statistics_file, const char *model_temp_name,
                          const struct scaling_statistics *statistics)
{
    unsigned long long fingerprint;
    if (model_fingerprint_of_file(model_temp_name, &fingerprint) != 0)
        return -1;
    char temp_name[TEMP_NAME_SIZE];
    if (temp_file_create(temp_name, sizeof temp_name, statistics_file) != 0)
        return -1;
    FILE *file = fopen(temp_name, "w");
    int failed = file == NULL;
    if (file != NULL) {
        failed = statistics_file_write(file, statistics, fingerprint) != 0;
        failed |= fclose(file) != 0;
    }
    if (failed || file_replace(temp_name, statistics_file) != 0) {
        remove(temp_name);
        return -1;
    }
    return 0;
}

int saved_statistics_load(const char *statistics_file, const char *model_file,
                          int scaling_method, int columns,
                          struct scaling_statistics *statistics)
{
    unsigned long long fingerprint;
    if (model_fingerprint_of_file(model_file, &fingerprint) != 0)
        return STATISTICS_FILE_REFUSED;
    char *bytes;
    size_t length;
    int result = bytes_read(statistics_file, &bytes, &length);
    if (result != 0)
        return result;
    result = statistics_file_parse(bytes, length, scaling_method, columns, fingerprint,
                                   statistics);
    free(bytes);
    return result;
}
