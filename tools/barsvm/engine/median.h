// The median of a set of numbers.
#ifndef BARSVM_TOOL_ENGINE_MEDIAN_H
#define BARSVM_TOOL_ENGINE_MEDIAN_H

#include <vector>

// The middle value, or the mean of the two middle ones; 0 for none.
double median(std::vector<double> values);

#endif
