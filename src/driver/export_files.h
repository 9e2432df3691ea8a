/* The export files of a training run: its data set as comma-separated text
   or in libsvm's sparse text format. */
#ifndef BARSVM_DRIVER_EXPORT_FILES_H
#define BARSVM_DRIVER_EXPORT_FILES_H

#include "driver/run_data.h"
#include "driver/run_options.h"

/* Writes the files that options->export_format selects (BARSVM_EXPORT_*
   of barsvm.h): for BARSVM_EXPORT_CSV_RAW base_name.csv with bar, row,
   stamp, prices, label and the raw series; for BARSVM_EXPORT_CSV_SCALED the
   same with the scaled features; for BARSVM_EXPORT_SPARSE base_name.trn
   and .tst, the label and 27 "n:value" pairs.  They are written from the
   labels and scaled rows in data and the host's bars; training row j
   belongs to bar horizon + j and prediction row j to bar j.  The .tst file
   gets one line per prediction row, none when the run built none.  Every
   line ends with "\n"; there is no header.  Each name is
   options->base_name followed by its extension, and each file is replaced
   only once it is complete.  Returns 0, or -1 after one line on stderr:
   "can't open file" naming base_name for the .csv file and the full file
   name for .trn and .tst, or "can't write file" with the full file name;
   the failed file keeps its earlier contents, and a .tst failure leaves a
   complete .trn file. */
int export_files_write(struct run_data *data, const struct run_options *options);

#endif
