/*
 * Vectors and matrices of doubles.
 *
 * A dvec is a contiguous array of doubles whose count travels beside it; a
 * null pointer is a missing vector.  A dmx is an array of row pointers, one
 * separately allocated dvec per row, all rows equally wide; rows are samples
 * (bars) and columns are features.  Counts are signed 32-bit integers and a
 * count of 0 or less is an empty vector or matrix.  Everything comes from
 * the library's allocator (base/allocation.h) and a function that returns
 * a vector or matrix hands it to its caller.
 */
#ifndef BARSVM_SCALING_MATRIX_H
#define BARSVM_SCALING_MATRIX_H

#include "base/allocation.h"

typedef double *dvec;
typedef dvec *dmx;

/* A new rows x columns matrix, rows allocated one by one in row order; null
   (with everything released) when an allocation fails or a count is 0 or
   less. */
dmx dmx_alloc(int rows, int columns);

/* Releases every row and then the row-pointer array; a null matrix is
   ignored. */
void dmx_free(dmx matrix, int rows);

/* Copies count values from source to destination; nothing for a missing
   vector or a count of 0 or less. */
void dvec_copy(dvec destination, const double *source, int count);

/* A new vector holding a copy of count values; null for a missing source, a
   count of 0 or less, or a failed allocation. */
dvec dvec_clone(const double *source, int count);

/* A deep copy of every row; null after releasing what it took when an
   allocation fails.  The caller passes at least one row and a source at
   least that tall and columns wide. */
dmx dmx_clone(const double *const *source, int rows, int columns);

/* Sets count values to value; nothing for a missing vector or a count of 0
   or less. */
void fvec_set(dvec vector, int count, double value);

#endif
