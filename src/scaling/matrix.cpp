/*
 * Builds, copies and frees matrices made of a row-pointer array and one block per row. Both clones
 * fill their new memory through dvec_copy. The caller keeps the row count, which dmx_free learns
 * only from its argument.
 */
#include "scaling/matrix.h"

dmx dmx_alloc(int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return NULL;
    dmx matrix = (dmx)array_alloc((size_t)rows, sizeof(dvec));
    if (matrix == NULL)
        return NULL;
    for (int i = 0; i < rows; i++) {
        matrix[i] = (dvec)array_alloc((size_t)columns, sizeof(double));
        if (matrix[i] == NULL) {
            // Rows 0 to i - 1 exist, so i is the count to free: a failure at row 2 releases rows 0
            // and 1, then the pointer array.
            dmx_free(matrix, i);
            return NULL;
        }
    }
    return matrix;
}

void dmx_free(dmx matrix, int rows)
{
    if (matrix == NULL)
        return;
    for (int i = 0; i < rows; i++)
        block_free(matrix[i]);
    block_free(matrix);
}

void dvec_copy(dvec destination, const double *source, int count)
{
    if (destination == NULL || source == NULL || count <= 0)
        return;
    for (int i = 0; i < count; i++)
        destination[i] = source[i];
}

dvec dvec_clone(const double *source, int count)
{
    if (source == NULL || count <= 0)
        return NULL;
    dvec copy = (dvec)array_alloc((size_t)count, sizeof(double));
    // A failed allocation needs no check here, since dvec_copy ignores a null destination and the
    // null is then returned.
    dvec_copy(copy, source, count);
    return copy;
}

dmx dmx_clone(const double *const *source, int rows, int columns)
{
    dmx copy = dmx_alloc(rows, columns);
    if (copy == NULL)
        return NULL;
    for (int i = 0; i < rows; i++)
        dvec_copy(copy[i], source[i], columns);
    return copy;
}

void fvec_set(dvec vector, int count, double value)
{
    if (vector == NULL || count <= 0)
        return;
    for (int i = 0; i < count; i++)
        vector[i] = value;
}
