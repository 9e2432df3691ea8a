/*
 * Writes and reads the statistics that accompany a model, tied to it by the model's fingerprint.
 * Saving hashes the file at model_temp_name and writes that value with the statistics; loading
 * hands the caller's fingerprint, scaling method and column count to the parser.
 */
#include "model/saved_statistics.h"

#include "base/file_writer.h"
#include "base/file_read.h"
#include "model/model_fingerprint.h"
#include "scaling/statistics_file.h"

#include <stdlib.h>

int saved_statistics_save(const char *statistics_file, const char *model_temp_name,
                          const struct scaling_statistics *statistics)
{
    struct file_writer writer;
    if (file_writer_begin(&writer, statistics_file, statistics_file) != 0)
        return -1;
    unsigned long long fingerprint;
    // The writer has begun by now, so a failed hash must leave through file_writer_fail.
    if (model_fingerprint_of_file(model_temp_name, &fingerprint) != 0)
        return file_writer_fail(&writer);
    statistics_file_write(&writer, statistics, fingerprint);
    return file_writer_commit(&writer);
}

int saved_statistics_load(const char *statistics_file, unsigned long long model_fingerprint,
                          int scaling_method, int columns,
                          struct scaling_statistics *statistics)
{
    char *bytes;
    size_t length;
    int read = file_read_all(statistics_file, &bytes, &length);
    if (read != 0)
        return read == FILE_READ_NO_MEMORY ? STATISTICS_FILE_NO_MEMORY : STATISTICS_FILE_REFUSED;
    // This result stands for a file over the size limit, which is freed without being parsed.
    int result = STATISTICS_FILE_REFUSED;
    if (length <= STATISTICS_FILE_SIZE_MAX)
        result = statistics_file_parse(bytes, length, scaling_method, columns, model_fingerprint,
                                       statistics);
    free(bytes);
    return result;
}
