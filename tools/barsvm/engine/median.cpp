/*
 * Finds the median by partial selection, on its own copy of the values.
 */
#include "engine/median.h"

#include <algorithm>
#include <cstddef>

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + (std::ptrdiff_t)middle, values.end());
    double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    // nth_element leaves nothing larger before the middle, so the maximum there is the lower
    // middle value: 4, 1, 3, 2 gives (3 + 2) / 2 = 2.5.
    return (upper + *std::max_element(values.begin(), values.begin() + (std::ptrdiff_t)middle)) /
           2.0;
}
