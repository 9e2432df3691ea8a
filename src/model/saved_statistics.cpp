/*
 * Saves scaling statistics through a temporary file and reads them back as raw bytes. A save
 * writes, closes, parses the result with the same reader that a load uses, and commits only if
 * that succeeds. The reader turns file errors into the statistics file's own codes, which the
 * check then maps to a reported failure.
 */
#include "model/saved_statistics.h"

#include "base/allocation.h"
#include "base/failure.h"
#include "base/file_read.h"
#include "base/file_writer.h"
#include "scaling/statistics_file.h"

namespace {

/* The check that a load makes, on the file just written: 0 when a load
   would accept it. */
int written_file_check(const char *temp_name, const char *statistics_file,
                       unsigned long long model_fingerprint,
                       const struct scaling_statistics *statistics)
{
    char *bytes;
    size_t length;
    int result = saved_statistics_read(temp_name, &bytes, &length);
    if (result == 0) {
        struct scaling_statistics read;
        result = statistics_file_parse(bytes, length, statistics->scaling_method,
                                       statistics->columns, model_fingerprint, &read);
        // Runs whatever the parse returned, so a failed parse must also leave read fit to be
        // freed.
        scaling_statistics_free(&read);
        block_free(bytes);
    }
    if (result == STATISTICS_FILE_NO_MEMORY)
        return failure_report(FAILURE_NO_MEMORY);
    // Names the target, since the caller does not know the temporary name.
    if (result != 0)
        return failure_report_about(FAILURE_MODEL_WOULD_NOT_LOAD, statistics_file);
    return 0;
}

}  // namespace

int saved_statistics_save(const char *statistics_file, unsigned long long model_fingerprint,
                          const struct scaling_statistics *statistics, const char *previous,
                          size_t previous_length)
{
    struct file_writer writer;
    if (file_writer_begin(&writer, statistics_file, statistics_file) != 0)
        return -1;
    statistics_file_write(&writer, statistics, model_fingerprint, previous, previous_length);
    if (file_writer_close(&writer) != 0)
        return -1;
    // Comes after the close, because the check opens the file by name and needs its complete
    // contents.
    if (written_file_check(writer.temp_name, statistics_file, model_fingerprint, statistics) !=
        0) {
        file_writer_abort(&writer);
        return -1;
    }
    return file_writer_commit(&writer);
}

int saved_statistics_read(const char *statistics_file, char **bytes, size_t *length)
{
    int read = file_read_all(statistics_file, bytes, length);
    if (read != 0)
        return read == FILE_READ_NO_MEMORY ? STATISTICS_FILE_NO_MEMORY : STATISTICS_FILE_REFUSED;
    // A file of exactly the maximum size passes; a longer one is freed here, as callers free bytes
    // only after a 0.
    if (*length > STATISTICS_FILE_SIZE_MAX) {
        block_free(*bytes);
        return STATISTICS_FILE_REFUSED;
    }
    return 0;
}
