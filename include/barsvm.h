/*
 * barsvm: bar labelling, feature rows and a support vector machine for a
 * host trading application, plus a small family of file functions.
 *
 * This header is the host author's manual.  It says what every export
 * reads, writes and returns, and what is left behind when it fails; nothing
 * in the sources is needed to call the library.
 *
 * Conventions
 * -----------
 * Every array is indexed by bar: index 0 is the newest bar and higher
 * indices are older bars, so bar i - 1 follows bar i in time.  All exports
 * use the stdcall convention on 32-bit Windows, where each is exported
 * under its plain name and its decorated one, the name followed by "@" and
 * the bytes of its arguments (Example5@124, Example5Version@0), and the
 * platform's C convention elsewhere.  Every int is 32 bits.  Between calls
 * the library keeps nothing but the files it wrote, the gFile handles that
 * the host holds, each reading thread's gFileRead buffer and each thread's
 * last failure line (Example5Failure); an unload of the library gives back
 * all of them but the files (see "Loading and unloading" below).
 *
 * The Linux library and the DLL compute the same: given the same bars and
 * arguments on the same machine, their model files, ".scl" files, range
 * files, exports and predictions are identical but for the line ends, on
 * Windows and under Wine alike.  Their one difference in arithmetic, the
 * RBF kernel's exp, is settled by the DLL carrying glibc's exp (musl's
 * build of the same code), in glibc's two builds for x86: the fused one on
 * CPUs with FMA and AVX2, the plain one on the others.  glibc has a third,
 * for AMD's processors with FMA4 and without AVX2 (2011 to 2014): there the
 * last digits of a model's numbers may differ.  So may those of a model
 * trained on a CPU with FMA and one trained on a CPU without, on either
 * platform, as svm-train's do.
 *
 * Prices and points
 * -----------------
 * point_size is the price of one point (0.0001 for a EUR/USD quote, 0.01
 * for a share priced in cents) and must be a positive finite number.  The
 * distances stop_points, target_points and spread_points are counted in
 * points; the library turns them into prices as distance * point_size.  The
 * features are price differences divided by point_size, so they are
 * distances in points as well.  bar_stamp holds any number of the host's
 * own (a time, a bar count): the library only copies it into the ".csv"
 * export.
 *
 * Labels: what the model learns
 * -----------------------------
 * A training run labels bar i (horizon <= i <= history_bars - 3) by what a
 * buy and a sell entered at entry_price[i] would have met in the bar's
 * window: the bars i, i - 1, ..., i - horizon + 1, that is the labelled bar
 * itself and then the horizon - 1 bars that follow it.  The window never
 * reaches bar 0.  With spread = spread_points * point_size, stop =
 * stop_points * point_size and target = target_points * point_size:
 *
 *     buy level  = entry_price[i] + spread     (a buy pays the spread)
 *     sell level = entry_price[i]
 *
 * Both directions start open and the label starts as none (-2).  For each
 * bar b of the window, in time order, four tests run in this order:
 *
 *     1. buy stop     low_price[b]           <= buy level  - stop:   the buy closes
 *     2. sell stop    high_price[b] + spread >= sell level + stop:   the sell closes
 *     3. buy target   the buy is open and
 *                     high_price[b]          >= buy level  + target: label 1, done
 *     4. sell target  the sell is open and
 *                     low_price[b] + spread  <= sell level - target: label -1, done
 *
 * So a bar that reaches both the stop and the target of one direction
 * closes that direction; a closed direction stays closed, while the other
 * may still win in a later bar; when both targets are reached in one bar
 * with both directions open, the buy wins; a price exactly on a level
 * counts; a comparison with a NaN price is false.  A window that ends
 * without a target, or horizon 0 (an empty window), leaves -2.
 *
 * Worked example: point_size 0.0001, spread_points 2, stop_points 10,
 * target_points 20, horizon 3, entry_price[i] 1.3000.  The buy level is
 * 1.3002: a low of 1.2992 or below stops it, a high of 1.3022 or above is
 * its target.  The sell level is 1.3000: a high of 1.3008 or above stops it
 * (1.3008 + spread >= 1.3010), a low of 1.2978 or below is its target.
 *
 *     bar     low     high    effect
 *     i       1.2995  1.3004  nothing
 *     i - 1   1.3001  1.3015  the sell is stopped
 *     i - 2   1.3010  1.3030  the buy reaches its target: label 1
 *
 * Had bar i - 1 a low of 1.2990 and a high of 1.3030, both directions would
 * be stopped in it (the buy's target in that bar does not count) and the
 * label would be -2.
 *
 * What to pass so that a label sees nothing before its entry: the window
 * of bar i starts with bar i itself, so entry_price[i] should be a price
 * from before bar i's range, its open, and the series at bar i should be
 * known at that moment, computed from the bars completed before bar i
 * opened (a moving average up to bar i + 1).  With the close as
 * entry_price[i], the labels test bar i's own high and low, which came
 * before that close: the model learns from, and a simulation of its
 * trades counts, exits that no trade entered at the close could have had.
 *
 * Features: what the model sees
 * -----------------------------
 * Every row holds 27 features of one bar i, built from bar i and the two
 * older bars i + 1 and i + 2 out of three groups of three series
 * (series1_a, series1_b, series1_c; series2_*; series3_*).  Each feature is
 * the difference of two members of one group at one bar, divided by
 * point_size:
 *
 *                     series1_*         series2_*         series3_*
 *     bar             a-b  b-c  a-c     a-b  b-c  a-c     a-b  b-c  a-c
 *     i                 1    2    3       4    5    6       7    8    9
 *     i + 1            10   11   12      13   14   15      16   17   18
 *     i + 2            19   20   21      22   23   24      25   26   27
 *
 * For example feature 14 is (series2_b[i + 1] - series2_c[i + 1]) /
 * point_size.  Feature n is element n - 1 of a row and index n in libsvm's
 * nodes and in the ".trn" and ".tst" lines.  Training row j belongs to bar
 * horizon + j, prediction row j to bar j; the two oldest bars given only
 * serve as the older bars of other rows.  The feature columns are then
 * scaled as scaling_method says (see Example5).
 */
#ifndef BARSVM_H
#define BARSVM_H

/* The release of this header and of the library it came with.  A new
   major number marks a release that a host built for an older one may not
   be able to call. */
#define BARSVM_VERSION "1.0.0"
#define BARSVM_VERSION_MAJOR 1
#define BARSVM_VERSION_MINOR 0
#define BARSVM_VERSION_PATCH 0

#if defined(_WIN32) && !defined(_WIN64)
#define BARSVM_CALL __stdcall
#else
#define BARSVM_CALL
#endif

#if defined(_WIN32)
#define BARSVM_API
#else
#define BARSVM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Run modes of Example5. */
#define BARSVM_TRAIN 1
#define BARSVM_PREDICT 2
#define BARSVM_TRAIN_AND_PREDICT 3

/* Class labels held in the label vector and the predictions. */
#define BARSVM_BUY 1.0
#define BARSVM_SELL (-1.0)
#define BARSVM_NONE (-2.0)

/* Scaling methods of Example5 (scaling_method); any other value scales
   nothing. */
#define BARSVM_SCALE_NONE 0
#define BARSVM_SCALE_STANDARD 1       /* standardised by each call's own rows */
#define BARSVM_SCALE_STANDARD_SAVED 2 /* by the training rows, saved in ".scl" */
#define BARSVM_SCALE_RANGE 3          /* onto -1 ... 1 by each call's own rows */
#define BARSVM_SCALE_RANGE_SAVED 4    /* by the training rows, saved in ".scl" */

/* Export files of a training run (export_format); any other value exports
   nothing. */
#define BARSVM_EXPORT_NONE 0
#define BARSVM_EXPORT_CSV_RAW 1    /* ".csv" with the unscaled series */
#define BARSVM_EXPORT_CSV_SCALED 2 /* ".csv" with the scaled features */
#define BARSVM_EXPORT_SPARSE 3     /* ".trn" and ".tst" in libsvm's format */

/* Extra files of a run (extra_output); any other value writes none. */
#define BARSVM_OUTPUT_NONE 0
#define BARSVM_OUTPUT_REPORT 1 /* the report ".out" of a prediction run */
#define BARSVM_OUTPUT_RANGES 2 /* the range files ".rg1" and ".rg2" */

/*
 * Example5: one complete run
 * --------------------------
 * run_mode 1 (BARSVM_TRAIN) labels and builds the training rows, scales
 * them, trains a C-SVC with the RBF kernel exp(-gamma * |u - v|^2) and
 * stores it in base_name + ".mod".  run_mode 2 (BARSVM_PREDICT) builds the
 * prediction rows, scales them, loads that model and writes one label per
 * row into prediction_buffer.  run_mode 3 does both in one call and
 * predicts from the model that it has just written and read back.  Any
 * other run_mode reads nothing, writes nothing and returns 0.
 *
 * Rows.  training_rows = history_bars - horizon - 2; row j belongs to bar
 * horizon + j (bars horizon ... history_bars - 3, newest first).
 * prediction_rows = predict_bars - 2; row j belongs to bar j (bars
 * 0 ... predict_bars - 3), and element j of prediction_buffer receives the
 * prediction for bar j, element 0 the newest bar.
 *
 * Arrays.  How many elements each array must hold in each run mode (in
 * brackets the indices that are read); a run refuses a null array that it
 * needs with "NAME is null", NAME the parameter's name, and reads nothing
 * of an array marked "may be null":
 *
 *     array              run mode 1                run mode 2        run mode 3
 *     the nine series    history_bars              predict_bars      the larger
 *                        (indices horizon ...      (indices          of the two
 *                        history_bars - 1)         0 ... predict_bars - 1)
 *     entry_price        history_bars - 2          may be null       as mode 1
 *                        (indices horizon ... history_bars - 3)
 *     low_price,         history_bars - 2          may be null       as mode 1
 *     high_price         (indices 1 ... history_bars - 3 for the labels,
 *                        horizon ... history_bars - 3 for the ".csv")
 *     bar_stamp          history_bars - 2 under    may be null       as mode 1
 *                        export_format 1 or 2,
 *                        else may be null
 *     prediction_buffer  may be null               predict_bars - 2  predict_bars - 2
 *                                                  (written)         (written)
 *
 * The library cannot see an array's length: one that is shorter is read
 * past its end.  prediction_buffer is the only host memory written, and
 * only its first predict_bars - 2 elements.  Every series value that a row
 * reads must be a finite number: the first that is not stops the run before
 * anything is scaled, with "bar 1016: series2_a is not a finite number"
 * (the newest bar first, the series in parameter order).  A NaN price only
 * makes its label tests false.
 *
 * Counts.  horizon must be 0 or more in a training run.  A training run
 * needs history_bars >= horizon + 3, so that there is a training row:
 * history_bars = horizon + 2 stops with "no training rows", fewer bars with
 * "Not enough memory".  A prediction run needs predict_bars >= 2 (fewer
 * stop with "Not enough memory"); with 2 it predicts nothing and leaves
 * prediction_buffer as it was.  A prediction-only run (mode 2) reads none
 * of history_bars, horizon, the distances, svm_c, svm_gamma and
 * export_format.
 *
 * svm_c and svm_gamma.  svm_c is the cost C, a finite number above 0.
 * svm_gamma is the kernel's gamma, a finite number above 0, or 0 (also
 * -0.0) for 1/27 = 0.037037037037037035.  A C or gamma that libsvm refuses
 * stops the run with libsvm's own line, such as "C <= 0" or "gamma < 0".
 *
 * scaling_method.  Before training and before prediction every feature
 * column is scaled:
 *
 *     1  (BARSVM_SCALE_STANDARD) the training rows, and separately the
 *        prediction rows, are each standardised, (x - mean) / standard
 *        deviation, by the statistics of the rows of that call (the sample
 *        standard deviation, divided by rows - 1, and 0 for a single row):
 *        a bar's prediction depends on the other bars predicted with it,
 *        so on predict_bars.
 *     2  (BARSVM_SCALE_STANDARD_SAVED) the training rows as under 1; the
 *        prediction rows with the mean and standard deviation of the
 *        unscaled training rows, which a training run saves beside its
 *        model in base_name + ".scl": a bar's prediction depends on the
 *        model and its ".scl" alone.
 *     3  (BARSVM_SCALE_RANGE) as 1, but mapped onto -1 ... 1 by the
 *        mid-range and half the range, (x - (max + min) / 2) / ((max -
 *        min) / 2); a prediction row may fall outside -1 ... 1 under 4.
 *     4  (BARSVM_SCALE_RANGE_SAVED) as 3, with the training rows'
 *        statistics saved in ".scl", as 2.
 *     any other value scales nothing, and a bar's prediction depends on
 *        the model alone.
 *
 * A column whose standard deviation or range is 0 is only shifted.  Every
 * statistic is checked before it scales anything: one that is not a finite
 * number (a deviation or range that overflows, from features near 1e154
 * or 1e308, a tiny point_size) stops the run with "feature N: the standard
 * deviation of the training rows is not a finite number" (or the mean,
 * range, mid-range; of the prediction rows), and a range so small that its
 * half is 0 with "feature N: the range of the training rows is too small
 * to scale by".  A prediction-only run under 2 or 4 needs the ".scl" of the
 * training run that wrote its ".mod": it stops with "can't open file
 * NAME.scl" when that file is missing, damaged, or written for another
 * method or another model.  Methods 1 and 3 neither write nor read a
 * ".scl", and a stale one changes nothing.
 *
 * extra_output 1 (BARSVM_OUTPUT_REPORT) makes a prediction run (modes 2
 * and 3) write the report ".out"; 2 (BARSVM_OUTPUT_RANGES) makes a run
 * write the statistics that it applied to the range files ".rg1" (training
 * rows) and ".rg2" (prediction rows).  export_format 1 or 2
 * (BARSVM_EXPORT_CSV_RAW, BARSVM_EXPORT_CSV_SCALED) makes a training run
 * (modes 1 and 3) write ".csv", 3 (BARSVM_EXPORT_SPARSE) ".trn" and ".tst";
 * any other value nothing.  The files are described
 * below.
 *
 * Stages, and what is left after a failure.  A run goes through these
 * stages in this order and stops at the first failure; the stages before
 * it keep their effects and none after it runs:
 *
 *     1. the arguments and counts are checked        (nothing is written)
 *     2. the training and prediction rows are built and their series and
 *        features checked
 *     3. under scaling 1 and 3: the prediction rows are scaled and checked
 *        (".rg2")
 *     4. the training rows are scaled and checked (".rg1"), the model is
 *        trained, checked and saved (".scl", then ".mod")
 *     5. the model is loaded (under 2 and 4 with its ".scl", which then
 *        scales the prediction rows; in mode 3 the model read back from
 *        the bytes that stage 4 saved, with the statistics saved beside
 *        it), the rows are checked (".rg2"), they are predicted and
 *        prediction_buffer is filled
 *     6. the report ".out"
 *     7. the export files: ".csv", or ".trn" and then ".tst"
 *
 * So prediction_buffer is untouched by a run that fails before stage 5 has
 * finished, and a run in mode 3 whose export fails returns -1 with
 * prediction_buffer filled and the model and the report written.  A range
 * file is written only once its statistics and the rows they scaled passed
 * their checks; one that cannot be written prints its line, and the run
 * goes on.
 *
 * Files are replaced whole.  Every file is written to a temporary file in
 * its own folder (".barsvm-<16 hexadecimal digits>.tmp") and renamed into
 * place only when every write and the close succeeded: a reader finds the
 * old file or the new one, never part of one, and a file whose writing
 * fails keeps its old contents.  The temporary file is flushed to the disk
 * before its rename (fsync; FlushFileBuffers), and on POSIX the folder
 * after it, so that a power loss leaves the old file or the new one whole;
 * this costs a training run a few milliseconds.  Only a process killed in
 * the middle of a write leaves a temporary file behind; its first eight
 * digits name the file it was to replace, and the next run that writes
 * that file removes those older than an hour.  The model replaces the old
 * one only when it passes the check that a prediction run makes: otherwise
 * "the trained model would not load; NAME left as it was".  A name held by
 * a directory, FIFO, device or read-only file is refused with "can't open
 * file NAME" and left as it is; a symbolic link stays a link, and the file
 * it points at is replaced.  Each name is base_name followed directly by
 * its four-character extension, so base_name carries any folder and stem;
 * it may be at most 251 characters long, on Windows too, where a name that
 * passes the 260 characters of the narrow file calls with its folder (or,
 * for a relative name, the current folder), as a temporary file's name
 * does in a deep folder, is opened through the wide calls in the "\\?\"
 * form of its full path.  A write that fails, as on a full disk, closes
 * and removes its temporary file: a failed run leaves no descriptor, handle
 * or temporary file behind, and the next run succeeds once there is room.
 *
 * Result.  0 when the run finished, -1 when it stopped, after one of these
 * lines on stderr, which Example5Failure then gives the calling thread:
 *
 *     Not enough memory            an allocation failed, libsvm's and the
 *                                  C runtime's own (an fopen) included
 *                                  (every block of the run is released and
 *                                  the earlier model stays as it was), or
 *                                  too few bars for a row
 *     can't open file NAME         a file that cannot be created, a refused
 *                                  name, a ".mod" or ".scl" that is missing
 *                                  or fails its check, a base_name that is
 *                                  too long (or null: NAME is then empty);
 *                                  for ".csv" NAME is base_name itself
 *     can't write file NAME        a write, flush, close or rename that
 *                                  failed after the file was created, as on
 *                                  a full disk; the old file stays
 *     another process holds the lock of BASE_NAME
 *                                  under scaling 2 and 4, the ".lck" held
 *                                  by another process for 5 s (below)
 *     no training rows             history_bars = horizon + 2
 *     NAME is null                 an array that the run needs
 *     point_size must be a positive finite number
 *     horizon must be 0 or more
 *     svm_c must be a finite number
 *     svm_gamma must be a finite number
 *     bar N: SERIES is not a finite number
 *     bar N: feature F is not a finite number
 *                                  finite series whose difference, divided
 *                                  by point_size, overflows
 *     feature N: the STATISTIC of the training rows is not a finite number
 *     feature N: the range of the training rows is too small to scale by
 *                                  (of the prediction rows: under 1 and 3)
 *     bar N: the scaled features are too large for the RBF kernel
 *                                  a training or prediction row whose
 *                                  squared length would overflow the
 *                                  kernel (unscaled features near 1e154, a
 *                                  tiny point_size), which would give a
 *                                  prediction row the label that the
 *                                  model's offsets alone decide
 *     the trained model would not load; NAME left as it was
 *     libsvm's refusal of C or gamma, such as "C <= 0"
 *
 * Models.  The ".mod" is libsvm's text model, byte for byte what libsvm's
 * own svm-train writes for the same rows, C and gamma.  A prediction run
 * reads the file once, checks those bytes and loads the very bytes it
 * checked.  It accepts a complete classification model (C-SVC or nu-SVC,
 * with any kernel but a precomputed one, as svm-train also makes from the
 * ".trn" export) whose labels are 1, -1 and -2 and whose numbers are all
 * finite, and refuses anything else with "can't open file NAME.mod".
 *
 * The files of a run, each base_name followed by its extension.  All are
 * text files (CR LF line ends on Windows).  Numbers are written with the
 * ISO C conversion "%g" unless said otherwise: six significant digits, so
 * -2.0 is written -2 and 1.2911534 as 1.29115.  The range and export files
 * are for people and other programs; they do not hold the exact values
 * (the ".scl" does):
 *
 *   ".mod"  the model: written by modes 1 and 3, read by modes 2 and 3.
 *   ".scl"  the statistics of the unscaled training rows under scaling 2
 *           and 4, written with the model and read by prediction runs.  It
 *           reads the same in every locale and on both platforms, but for
 *           the line ends, either of which is accepted:
 *               barsvm scaling statistics
 *               scaling_method 2
 *               columns 27
 *               model 5f2c0a9e3b7d4411      the fingerprint of its ".mod"
 *               0x1.8000000000000p+0<TAB>0x1.0000000000000p-3
 *               ...                         one line per feature column
 *           each column's line holding the fields of its range-file line
 *           as exact hexadecimal floating-point numbers.  The same lines
 *           from "scaling_method" on follow for the model that the new
 *           one replaced, when the file before held them, so that the
 *           old model still finds its own statistics in the moment
 *           between the two renames.  Files of one section, as release
 *           1.0.0 wrote them, are read as before; release 1.0.0 refuses a
 *           file of two.
 *   ".lck"  an empty file beside the model under scaling 2 and 4, made by
 *           the first run that saves or loads that pair: the lock between
 *           processes (below).  It stays, and may be deleted when no run
 *           uses the base name.
 *   ".rg1", ".rg2"  the statistics applied to the training rows and to the
 *           prediction rows (extra_output 2), one line per feature column:
 *           "%g\t%g\n" (mean, standard deviation) under scaling 1 and 2,
 *           "%g\t%g\t%g\t%g\n" (minimum, maximum, range, mid-range) under
 *           3 and 4.  Under 2 and 4 ".rg2" holds the saved statistics.
 *   ".out"  the report (extra_output 1): every prediction as "%g " on the
 *           first line, then "\nbuy=%d\nsell=%d\nno=%d", with no line break
 *           after the last count.  A prediction other than 1, -1 and -2 is
 *           written and counted nowhere.
 *   ".csv"  export_format 1 or 2: one line per training row j, at bar
 *           i = horizon + j, of 34 fields separated by commas, no header:
 *               1  i ("%d")        2  j ("%d")     3  bar_stamp[i] ("%10.0f")
 *               4  entry_price[i]  5  low_price[i] 6  high_price[i]  ("%g")
 *               7  the label of the row: 1, -1 or -2
 *               8 ... 34  format 1: the raw series1_a, series1_b, ...
 *                         series3_c at bar i, then the same nine at bar
 *                         i + 1, then at bar i + 2;
 *                         format 2: features 1 ... 27 of the row as scaled
 *   ".trn", ".tst"  export_format 3: libsvm's sparse text format with all
 *           27 features written, zeros included, "LABEL 1:F1 2:F2 ... 27:F27":
 *           ".trn" one line per training row with its label, ".tst" one
 *           per prediction row with the label 0, bar 0 first (empty in run
 *           mode 1).  Both hold the rows as scaled.
 *
 * What a call does to the process:
 *   - libsvm prints its training progress on stdout in its own words
 *     (lines such as "*", "optimization finished, #iter = 312",
 *     "nSV = 100, nBSV = 80" and, for rows of one class only, a warning
 *     that points to libsvm's README); the library writes nothing else
 *     there, and a failure is one line on stderr.
 *   - Numbers are written and read by the library's own conversions, with
 *     the bytes that ISO C's printf writes in the "C" locale and the
 *     values that its strtod reads.  They read no locale, so "." is the
 *     decimal point whatever locale the process or the calling thread
 *     uses, and they take no lock (the C runtime's conversions of
 *     floating-point numbers, which the library does not use, take one
 *     of the whole process in the DLL).  Nothing in the library changes
 *     a locale.
 *   - Floating-point state: a call computes in one state whatever the host
 *     left on its thread (rounding toward zero or upward, the x87 unit at
 *     24-bit precision as graphics libraries set it, denormals flushed to
 *     zero, exceptions unmasked): at its start it saves the calling
 *     thread's state and sets rounding to nearest, every exception masked,
 *     no flush to zero and no denormals as zero, and on x86 the x87 unit
 *     at 53-bit precision on Windows (64-bit on Linux, as each system sets
 *     it); every thread that the call starts computes in that state, and
 *     the host's state, its exception flags included, is put back before
 *     the call returns, whether it finished or failed.  So the model and
 *     range files, the ".scl", the predictions and the report are the same,
 *     byte for byte, whatever state the host left and at any thread count,
 *     and no input traps when the host has unmasked exceptions.  The
 *     pinning costs a call a few instructions, nothing beside its work.
 *     The gFile functions compute nothing in floating point and leave the
 *     state alone.
 *   - Saving and loading a model and its ".scl" file hold a lock of the
 *     model's name in the process, so that its threads always see a model
 *     with its own statistics, while calls on other base names save and
 *     load at the same time.  The name is the base name as given: two
 *     spellings of one file ("a", "./a") are two names.  A lock on the
 *     ".lck" file (an open-file-description lock on Linux, LockFileEx on
 *     Windows) orders processes, and those two spellings as well: a
 *     training replaces the ".scl" and the ".mod" and a prediction reads
 *     the two while holding it.  So, under scaling 2 and 4, a prediction in
 *     any process predicts with the old model or the new one and that
 *     model's own statistics, two trainings at once leave one matching
 *     pair, and a training killed at any point leaves a pair that predicts
 *     (the old one, or the new one).  The system releases the lock of a
 *     killed process.  A call waits for another process's lock for 5 s at
 *     most (a save or a read holds it for milliseconds): then it stops
 *     with "another process holds the lock of BASE_NAME" and -1, the
 *     model and its ".scl" as they were and prediction_buffer untouched,
 *     so a training stopped or stuck inside the lock costs the others 5 s
 *     a call.  Training and prediction run outside both locks.  Run mode
 *     3 reads its model back from the bytes that it saved, before they
 *     replace the old file, and loads them under the same hold of the
 *     name's lock: it predicts with its own model (and, under 2 and 4,
 *     the statistics saved beside it) even while another training of the
 *     name replaces the file.  On Windows a model is read with read,
 *     write and delete sharing, and a replace that meets a reader is
 *     retried for up to 2 s, so a training in one process and a
 *     prediction in another do not make each other fail.
 *   - Calls on different threads share nothing but the files whose names
 *     they share, and the processors: calls on different base names save,
 *     load, write and read their files at the same time, as many at once
 *     as there are processors (below).
 *   - Threads: a long training or prediction runs on several threads
 *     that start inside the call and are joined before it returns; none
 *     is left after a call, so the library may be unloaded between
 *     calls.  Inside a call a worker that has finished its piece of work
 *     spins for up to about 100 microseconds on the next one before it
 *     sleeps, and the calling thread waits for the last pieces the same
 *     way: a training's solver hands its threads work twice in each of
 *     its up to millions of steps, a few microseconds apart, and waking
 *     a sleeping thread would cost more than the work.  Between calls no
 *     thread is left to spin or sleep.  So a call on several threads
 *     costs CPU time beyond the work itself, in return for less wall
 *     time: most in a large training on 4 threads, whose solver hands out
 *     work in every step, little in a prediction, whose rows are shared
 *     out once.  The models and predictions are the same, byte for byte,
 *     at any thread count.  The environment variable BARSVM_THREADS
 *     (1 ... 64) sets the threads of a call; 1 keeps every call on its
 *     calling thread, with no thread started and no CPU spent beyond the
 *     work, for a host that wants no extra CPU or runs its own calls side
 *     by side.  Without it a call uses the processors the process may run
 *     on (its affinity mask, on Windows as on Linux), at most 4.  Short
 *     runs (training below 4,000 rows, small prediction batches) stay on
 *     the calling thread, and so does a training's solver once fewer than
 *     4,000 of its rows are active.  When the host calls from several
 *     threads at once, the calling threads at work and the extra threads
 *     of all calls together never outnumber the processors (or
 *     BARSVM_THREADS, when larger): a call that finds no extra thread
 *     free runs on its calling thread alone, with the same results, and a
 *     call that arrives while as many calls are at work waits, asleep,
 *     until one returns; waiting calls go on in the order they came, before
 *     any call gets an extra thread.  So a host with more charts than
 *     processors gets each call done at the processors' pace rather than
 *     every thread contending at once.  Do not call Example5 from DllMain.
 *   - Loading and unloading: a host may load and unload the library any
 *     number of times in one process (LoadLibrary and FreeLibrary, dlopen
 *     and dlclose), as one that loads it when a script starts and frees it
 *     when the script is removed or recompiled.  An unload gives back what
 *     the load took: its per-thread slots (TLS and FLS slots on Windows,
 *     thread-specific keys on POSIX), the gFileRead buffers and the last
 *     failure lines of the threads that live on, the files still open
 *     through gFile handles, which it closes, and on Windows the private
 *     heaps that the DLL takes its memory from (the C runtime's one heap
 *     makes calls on many threads wait for each other under Wine), which
 *     it destroys; thousands of cycles, with calls or without, leave
 *     neither a slot nor memory behind.  The DLL's C++ runtime (libgcc's
 *     list of exception tables) leaves one semaphore handle per load,
 *     which the DLL cannot reach.  Unload the library
 *     only when none of its calls is running; on POSIX a thread that has
 *     read through gFileRead or failed a call frees its block in the
 *     library's code as it exits, so a thread should not be exiting while
 *     the library is unloaded either.
 *   - Time: a training normally takes well under a second for a few
 *     thousand rows, but libsvm's solver stops only after 10,000,000
 *     iterations for each pair of labels (100 per row when that is more),
 *     which a huge svm_c on rows that cannot be told apart (identical rows
 *     with different labels) or a gamma near 0 reaches: such a call runs
 *     for tens of seconds on a few hundred bars and for minutes on a few
 *     thousand.  The library keeps libsvm's limit: a lower one would also
 *     cut short long but sound trainings of many rows and change their
 *     models, and no bound on svm_c tells a harmful C from a large sound
 *     one.
 */
BARSVM_API int BARSVM_CALL Example5(
    const double *bar_stamp, const double *entry_price,
    const double *low_price, const double *high_price,
    const double *series1_a, const double *series1_b, const double *series1_c,
    const double *series2_a, const double *series2_b, const double *series2_c,
    const double *series3_a, const double *series3_b, const double *series3_c,
    int history_bars, int predict_bars, int horizon,
    int stop_points, int target_points, double point_size, int spread_points,
    const char *base_name, double svm_c, double svm_gamma,
    double *prediction_buffer,
    int export_format, int scaling_method, int run_mode, int extra_output);

/*
 * Example5Failure and Example5Version: why a call failed, which release
 * ----------------------------------------------------------------------
 * A host that never sees stderr, as a trading platform's scripts do not,
 * reads why its last call failed:
 *
 *     char why[512];
 *     if (Example5(...) != 0 && Example5Failure(why, sizeof why) > 0)
 *         printf("barsvm: %s\n", why);
 *
 * Example5Failure(text, size) copies the calling thread's last failure line
 * into text, cut to fit size characters with its terminating zero, and
 * returns the whole line's length, the zero not counted: a size one larger
 * holds it all, and size 0 writes nothing and only asks for the length.
 * It returns 0, with text empty, when the thread's last call of Example5
 * or of a gFile function succeeded, or when the thread has made none; and
 * -1, writing nothing, for a negative size or a null text with a size
 * above 0.  Example5's line is the one that it wrote to stderr (see
 * "Result" above) without its line end; a run that finishes leaves none,
 * not even the line of a range file that could not be written.  The gFile
 * functions print nothing; a failed one leaves one of these lines:
 *
 *     mode must be 1, 2 or 3                gFileOpen
 *     4096 handles are open                 gFileOpen
 *     this load of the library has given out all its handles
 *                                           gFileOpen
 *     can't open file PATH                  gFileOpen
 *     handle N is not open                  any function given a handle
 *     can't write to handle N               gFileWrite
 *     can't read from handle N              gFileRead, as from a handle
 *                                           opened for writing alone
 *     origin must be 0, 1 or 2              gFileSeek
 *     can't move handle N before the start or to 4 GiB or beyond
 *                                           gFileSeek
 *     can't read the size of handle N       gFileSize
 *     can't close handle N                  gFileClose, whose handle is
 *                                           gone all the same
 *     can't delete file PATH                gFileDelete
 *     Not enough memory                     gFileRead without its buffer
 *
 * A thread's line is its own: each thread reads the failure of its own
 * last call, whatever the others do meanwhile.  Example5Failure and
 * Example5Version leave the line as it is.  Example5Failure allocates
 * nothing, so it answers when memory has run out: a thread's line is kept
 * in a block of about 1 KB that its first failure allocates and that goes
 * when the thread exits or the library is unloaded, and a thread whose
 * block cannot be allocated reads "Not enough memory", the reason why its
 * own line could not be kept.  A line longer than 1023 characters, which
 * only a file name that long makes, is kept as its first 1023.
 *
 * Example5Version() returns the release of the library as loaded, 10000 *
 * major + 100 * minor + patch (10000 for 1.0.0), the numbers that
 * BARSVM_VERSION_MAJOR, _MINOR and _PATCH had in the header that it was
 * built with.  A host built with this header may check that
 * Example5Version() / 10000 == BARSVM_VERSION_MAJOR before its first call.
 */
BARSVM_API int BARSVM_CALL Example5Failure(char *text, int size);
BARSVM_API int BARSVM_CALL Example5Version(void);

/*
 * Host file access
 * ----------------
 * Seven functions through which the host opens, reads, writes, positions,
 * measures, closes and deletes files by name.  They pass bytes through
 * unchanged (no line-end or character conversion), print nothing (a
 * failure leaves its line for Example5Failure), and are independent of
 * Example5, which never calls them.
 *
 * Handles are the library's own numbers, 4096 or more, not the system's
 * descriptors or HANDLEs.  A handle that gFileOpen did not return (0, 1,
 * 2, another library's descriptor) or that was closed gets the failure
 * result of each function and never reaches a file, not even one opened
 * after it.  At most 4096 handles are open at once.  One load of the
 * library gives out its numbers one after another, none twice, some two
 * thousand million of them, after which its gFileOpen fails.  A handle
 * lives until gFileClose or until the library is unloaded, which closes
 * the files still open; a later load of the library refuses the handles
 * of the earlier ones, open or closed: each load starts its numbers at the
 * process's monotonic clock in microseconds (at its first gFileOpen), and
 * an unload waits, if it must, until that clock has passed the last number
 * it gave out, which it has unless the load opened more than a file a
 * microsecond.  The numbers come round after 2^31 microseconds, so a
 * handle kept across loads for more than 35 minutes may, rarely, name a
 * file of a later load.
 *
 * gFileOpen(path, mode) opens the file, or creates it empty when it is
 * missing (in every mode, mode 1 too), for reading (mode 1), writing (2) or
 * both (3); it never truncates, and the new handle's position is 0, so a
 * write overwrites from the first byte and appending needs a seek to the
 * end first.  While a handle is open other openers may only read the file
 * and nobody may delete it; while a handle that writes is open, nobody else
 * may open it.  Only regular files are opened: a folder, device (NUL,
 * /dev/null) or FIFO is refused at once, without waiting for a peer.
 * Returns the handle, or -1 (another mode, a file that can be neither
 * opened nor created, a file that is not regular, 4096 handles open); an
 * open refused because 4096 handles are open creates no file.
 *
 * gFileClose(handle) releases the handle.  Returns nonzero, or 0 for a
 * handle that is not open.
 *
 * gFileWrite(handle, text) writes the bytes of text, without its
 * terminating zero, at the position and moves the position past them.
 * Returns nonzero, or 0 on failure.
 *
 * gFileRead(handle, count) reads up to count bytes (at most 1023; a larger
 * or negative count reads 1023) from the position and moves the position
 * past them.  Returns a buffer of the calling thread that holds exactly the
 * bytes read and a terminating zero: empty at the end of the file, for a
 * count of 0 and on failure, and seen by a C host only up to the file's
 * first zero byte.  The buffer stays valid until the same thread's next
 * gFileRead.  It is allocated by the thread's first gFileRead and freed
 * when the thread exits or the library is unloaded; when it cannot be
 * allocated, nothing is read and an empty text is returned, as for any
 * failure.
 *
 * gFileSeek(handle, distance, origin) moves the position by distance from
 * the start (origin 0), the position (1) or the end (2).  Returns the new
 * position from the start, or 0xFFFFFFFF (-1 to a signed reader) for a
 * handle that is not open, another origin, or a position before the start
 * or at 0xFFFFFFFF or beyond (which the result could not tell from a
 * failure), which leaves the position as it was.
 *
 * gFileSize(handle) returns the file's size without moving the position,
 * or 0xFFFFFFFF on failure.  Positions and sizes are the low 32 bits: files
 * of 4 GiB or more are not supported.
 *
 * gFileDelete(path) removes the file.  Returns 1, or 0 when it could not be
 * removed (missing, open through a handle).
 */
BARSVM_API int BARSVM_CALL gFileOpen(const char *path, int mode);
BARSVM_API int BARSVM_CALL gFileClose(int handle);
BARSVM_API int BARSVM_CALL gFileWrite(int handle, const char *text);
BARSVM_API const char *BARSVM_CALL gFileRead(int handle, int count);
BARSVM_API unsigned int BARSVM_CALL gFileSeek(int handle, int distance, int origin);
BARSVM_API int BARSVM_CALL gFileDelete(const char *path);
BARSVM_API unsigned int BARSVM_CALL gFileSize(int handle);

#ifdef __cplusplus
}
#endif

#endif /* BARSVM_H */
