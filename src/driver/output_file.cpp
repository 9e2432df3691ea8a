/*
 * Builds the file name and begins its writer, reporting a failure of either step under the same
 * shown name.
 */
#include "driver/output_file.h"

#include "base/failure.h"
#include "driver/file_name.h"

int output_file_begin(struct file_writer *writer, char *file_name, const char *base_name,
                      const char *extension, const char *shown_name)
{
    if (file_name_make(file_name, base_name, extension) != 0) {
        file_name[0] = '\0';
        return failure_report_about(FAILURE_CANNOT_OPEN,
                                    shown_name != NULL ? shown_name : file_name);
    }
    // Without a shown_name the writer keeps a pointer to file_name, so the caller's buffer must
    // outlive the writer.
    return file_writer_begin(writer, file_name, shown_name != NULL ? shown_name : file_name);
}
