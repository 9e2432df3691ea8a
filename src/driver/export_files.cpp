/*
 * Writes a run's rows as text in the layout that export_format selects; a value without a case
 * writes nothing and counts as success. Both writers take the same path: output_file_begin, one
 * line per row, then commit. Their loops test no write, because the file_writer keeps a failure
 * until the commit. Raw values are read again from the host's series, since the training matrix
 * has been scaled by then.
 */
#include "driver/export_files.h"

#include "barsvm.h"
#include "driver/output_file.h"

namespace {

/* One .csv line: bar, row, stamp, entry, low, high and label, then 27 values. */
void write_csv_line(struct file_writer *file, const struct host_bars *bars, int bar, int row,
                    double label, const double *values)
{
    // The stamp loses its fraction and is padded with spaces to at least ten characters. "%g"
    // keeps six significant digits, so 1.234567 is written as 1.23457.
    file_writer_printf(file, "%d,%d,%10.0f,%g,%g,%g,%g", bar, row, bars->bar_stamp[bar],
                       bars->entry_price[bar], bars->low_price[bar], bars->high_price[bar], label);
    for (int n = 0; n < FEATURE_COUNT; n++)
        file_writer_printf(file, ",%g", values[n]);
    file_writer_puts(file, "\n");
}

/* The nine series at bars bar, bar + 1 and bar + 2, in the order of the
   feature rows' bar offsets. */
void raw_series(double *values, const struct host_bars *bars, int bar)
{
    // The bar offset picks a block of nine: series 4 at offset 2 lands in values[22], and the last
    // value in values[26].
    for (int offset = 0; offset < 3; offset++)
        for (int s = 0; s < SERIES_COUNT; s++)
            values[SERIES_COUNT * offset + s] = bars->series[s][bar + offset];
}

int write_csv(struct run_data *data, const struct run_options *options)
{
    struct file_writer file;
    char file_name[FILE_NAME_SIZE];
    if (output_file_begin(&file, file_name, options->base_name, ".csv", options->base_name) != 0)
        return -1;
    int raw_export = options->export_format == BARSVM_EXPORT_CSV_RAW;
    for (int j = 0; j < data->training_rows; j++) {
        // With 100 history bars and horizon 5 there are 93 rows: row 0 is bar 5 and row 92 is bar
        // 97, whose raw series reach bar 99, the last one.
        int bar = options->horizon + j;
        double raw[FEATURE_COUNT];
        if (raw_export)
            raw_series(raw, &data->bars, bar);
        const double *values = raw_export ? raw : data->training_matrix[j];
        write_csv_line(&file, &data->bars, bar, j, data->label_vector[j], values);
    }
    return file_writer_commit(&file);
}

/* rows lines of libsvm's sparse format, all 27 features, zeros included;
   labels null writes the label field 0. */
int write_sparse(const double *labels, const double *const *matrix, int rows,
                 const char *base_name, const char *extension)
{
    struct file_writer file;
    char file_name[FILE_NAME_SIZE];
    if (output_file_begin(&file, file_name, base_name, extension, NULL) != 0)
        return -1;
    for (int j = 0; j < rows; j++) {
        file_writer_printf(&file, "%g", labels != NULL ? labels[j] : 0.0);
        // Feature numbers in this format start at 1, so matrix column 0 is written as "1:" and
        // column 26 as "27:".
        for (int n = 0; n < FEATURE_COUNT; n++)
            file_writer_printf(&file, " %d:%g", n + 1, matrix[j][n]);
        file_writer_puts(&file, "\n");
    }
    return file_writer_commit(&file);
}

}  // namespace

int export_files_write(struct run_data *data, const struct run_options *options)
{
    switch (options->export_format) {
    case BARSVM_EXPORT_CSV_RAW:
    case BARSVM_EXPORT_CSV_SCALED:
        return write_csv(data, options);
    case BARSVM_EXPORT_SPARSE:
        if (write_sparse(data->label_vector, data->training_matrix, data->training_rows,
                         options->base_name, ".trn") != 0)
            return -1;
        // In a run that only trains, prediction_rows is still 0, so the matrix is never read and
        // an empty .tst file replaces an earlier one.
        return write_sparse(NULL, data->prediction_matrix, data->prediction_rows,
                            options->base_name, ".tst");
    default:
        return 0;
    }
}
