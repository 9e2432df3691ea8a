/*
 * Turns three bars of series values into differences counted in points; point_size must not be
 * zero.
 */
#include "driver/features.h"

void feature_row(dvec row, const struct host_bars *bars, int bar, double point_size)
{
    for (int d = 0; d < 3; d++) {
        for (int g = 0; g < 3; g++) {
            double a = bars->series[3 * g][bar + d];
            double b = bars->series[3 * g + 1][bar + d];
            double c = bars->series[3 * g + 2][bar + d];
            // Offset 2 and group 1 start at row[21]; the last triple fills row[24] to row[26].
            dvec feature = row + 9 * d + 3 * g;
            feature[0] = (a - b) / point_size;
            feature[1] = (b - c) / point_size;
            feature[2] = (a - c) / point_size;
        }
    }
}
