#include "model/saved_statistics.h"

#include "base/file_writer.h"
#include "model/model_fingerprint.h"
#include "scaling/matrix.h"
#include "scaling/statistics_file.h"

#include <stdio.h>
#include <stdlib.h>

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
    struct file_writer writer;
    if (file_writer_begin(&writer, statistics_file, statistics_file) != 0)
        return -1;
    unsigned long long fingerprint;
    if (model_fingerprint_of_file(model_temp_name, &fingerprint) != 0)
        return file_writer_fail(&writer);
    statistics_file_write(writer.stream, statistics, fingerprint);
    return file_writer_commit(&writer);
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
