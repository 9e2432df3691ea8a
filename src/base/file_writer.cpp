#include "base/file_writer.h"

#include "base/failure.h"
#include "base/number_text.h"

#include <errno.h>
#include <stdarg.h>

namespace {

int refused(const struct file_writer *writer)
{
    return failure_report_about(FAILURE_CANNOT_OPEN, writer->shown_name);
}

/* The target and the temporary file of a writer; no stream yet. */
int prepare(struct file_writer *writer, const char *file_name, const char *shown_name)
{
    writer->stream = NULL;
    writer->failed = 0;
    writer->shown_name = shown_name;
    if (replace_target_find(writer->target, sizeof writer->target, file_name) != 0 ||
        temp_file_create(writer->temp_name, sizeof writer->temp_name, writer->target) != 0)
        return refused(writer);
    return 0;
}

}  // namespace

int file_writer_begin(struct file_writer *writer, const char *file_name, const char *shown_name)
{
    if (prepare(writer, file_name, shown_name) != 0)
        return -1;
    errno = 0;
    writer->stream = file_stream_open(writer->temp_name, "w");
    if (writer->stream == NULL) {
        int error = errno;
        file_remove(writer->temp_name);
        return failure_report_file(FAILURE_CANNOT_OPEN, writer->shown_name, error);
    }
    return 0;
}

int file_writer_begin_by_name(struct file_writer *writer, const char *file_name,
                              const char *shown_name)
{
    return prepare(writer, file_name, shown_name);
}

void file_writer_printf(struct file_writer *writer, const char *format, ...)
{
    if (writer->failed)
        return;
    va_list arguments;
    va_start(arguments, format);
    if (text_vprint(writer->stream, format, arguments) < 0)
        writer->failed = 1;
    va_end(arguments);
}

void file_writer_puts(struct file_writer *writer, const char *text)
{
    if (!writer->failed && fputs(text, writer->stream) == EOF)
        writer->failed = 1;
}

int file_writer_close(struct file_writer *writer)
{
    if (writer->stream == NULL)
        return 0;
    /* A buffered write can fail as late as the flush that fclose makes,
       and ferror keeps any failure that a write did not return. */
    int failed = writer->failed || fflush(writer->stream) != 0 || ferror(writer->stream);
    // Not short-circuited: the stream must be closed even when a write or the flush has already
    // failed.
    failed |= fclose(writer->stream) != 0;
    // The pointer is invalid after fclose; null keeps abort, reached through fail, from closing it
    // twice.
    writer->stream = NULL;
    return failed ? file_writer_fail(writer) : 0;
}

int file_writer_commit(struct file_writer *writer)
{
    if (file_writer_close(writer) != 0)
        return -1;
    if (file_replace(writer->temp_name, writer->target) != 0)
        return file_writer_fail(writer);
    return 0;
}

int file_writer_fail(struct file_writer *writer)
{
    // Taken before abort, whose fclose and remove may overwrite the cause to be reported.
    int error = errno;
    file_writer_abort(writer);
    return failure_report_file(FAILURE_CANNOT_WRITE, writer->shown_name, error);
}

void file_writer_abort(struct file_writer *writer)
{
    if (writer->stream != NULL) {
        fclose(writer->stream);
        writer->stream = NULL;
    }
    file_remove(writer->temp_name);
}
