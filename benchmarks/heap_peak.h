// The heap's high-water mark: the benchmark is linked with malloc, calloc,
// realloc and free wrapped, which count the bytes that the library and
// libsvm hold at each moment; new and delete go through them as well, for
// libsvm alone's arrays.
#ifndef BARSVM_BENCHMARKS_HEAP_PEAK_H
#define BARSVM_BENCHMARKS_HEAP_PEAK_H

#include <cstddef>

// Starts a measurement: the mark is set to what is held now.
void heap_peak_start();

// The most bytes held at once since heap_peak_start, less what was held
// then.
size_t heap_peak_bytes();

#endif
