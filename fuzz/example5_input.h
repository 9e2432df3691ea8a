// The Example5 call that a fuzz input describes, shared by the Example5
// fuzz target and the seed writer.
//
// An input is a fixed prefix followed by edits:
//   byte 0        run_mode, byte % 5
//   bytes 1, 2    history_bars and predict_bars, byte - 2
//   byte 3        horizon, byte % 64 - 2
//   bytes 4, 5    stop_points and target_points, byte - 16
//   byte 6        spread_points, byte % 32 - 4
//   bytes 7 ... 9 point_size, svm_c and svm_gamma: byte % 8 picks a value of
//                 a table, the last entry being the raw double of bytes
//                 19 ... 26, 27 ... 34 and 35 ... 42 respectively; a raw C
//                 above 1e4 counts as 1e4, since libsvm's solver may take
//                 its ten million iterations on such a C, a run of
//                 seconds that finds nothing

//   bytes 10 ... 12 export_format % 5, scaling_method % 6, extra_output % 4
//   byte 13       below 14: that array is null (the 13 host arrays in
//                 parameter order, then prediction_buffer)
//   bytes 14 ... 17 the seed of the generated bars (a random walk whose
//                 nine series are moving averages of closes, highs and lows)
//   byte 18       unused
//   then edits of 11 bytes each: array (byte % 13), bar (two bytes, modulo
//   the bar count), the raw double that replaces that value.
// Missing bytes read as 0.  Every host array holds exactly the bars that the
// run mode reads (history_bars for training, predict_bars for prediction,
// the larger in mode 3, none for a negative count), and prediction_buffer
// exactly predict_bars - 2 values, so any read or write past a count that
// the host passes is out of bounds.
#ifndef BARSVM_FUZZ_EXAMPLE5_INPUT_H
#define BARSVM_FUZZ_EXAMPLE5_INPUT_H

#include "barsvm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

enum { HOST_ARRAYS = 13, INPUT_PREFIX = 43, INPUT_EDIT = 11 };

struct Example5Input {
    int run_mode, history_bars, predict_bars, horizon, stop_points, target_points,
        spread_points;
    double point_size, svm_c, svm_gamma;
    int export_format, scaling_method, extra_output;
    int null_array;
    size_t bars;
    // new[] of exactly `bars` values, so that ASan bounds every array
    std::unique_ptr<double[]> arrays[HOST_ARRAYS];
    size_t prediction_rows;
    std::unique_ptr<double[]> prediction_buffer;
};

class InputBytes {
public:
    InputBytes(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t byte(size_t at) const { return at < size_ ? data_[at] : 0; }
    double raw_double(size_t at) const
    {
        uint8_t bytes[8];
        for (size_t i = 0; i < 8; i++)
            bytes[i] = byte(at + i);
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    size_t size() const { return size_; }

private:
    const uint8_t *data_;
    size_t size_;
};

// A small generator of the bars, the same on every platform.
inline double walk_step(uint32_t *state)
{
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return ((double)(*state % 2001) - 1000.0) * 1e-6;
}

inline void generate_bars(Example5Input *in, uint32_t seed)
{
    const size_t n = in->bars;
    uint32_t state = seed | 1u;
    std::vector<double> close(n), high(n), low(n);
    double price = 1.3;
    for (size_t k = 0; k < n; k++) {
        size_t i = n - 1 - k;  // from the oldest bar to the newest
        double open = price;
        price += walk_step(&state);
        close[i] = price;
        high[i] = std::max(open, price) + std::abs(walk_step(&state));
        low[i] = std::min(open, price) - std::abs(walk_step(&state));
        in->arrays[0][i] = 1.7e9 + 60.0 * (double)k;
        in->arrays[1][i] = price;
        in->arrays[2][i] = low[i];
        in->arrays[3][i] = high[i];
    }
    static const size_t lengths[3] = {1, 4, 11};
    const std::vector<double> *sources[3] = {&close, &high, &low};
    for (int g = 0; g < 3; g++)
        for (int m = 0; m < 3; m++) {
            double *series = in->arrays[4 + 3 * g + m].get();
            for (size_t i = 0; i < n; i++) {
                double sum = 0.0;
                size_t count = 0;
                for (size_t k = i; k < n && count < lengths[m]; k++, count++)
                    sum += (*sources[g])[k];
                series[i] = sum / (double)count;
            }
        }
}

inline double pick(const InputBytes &bytes, size_t selector, size_t raw_at,
                   const double (&table)[7])
{
    size_t choice = bytes.byte(selector) % 8;
    return choice < 7 ? table[choice] : bytes.raw_double(raw_at);
}

inline void example5_input_decode(Example5Input *in, const uint8_t *data, size_t size)
{
    InputBytes bytes(data, size);
    static const double point_sizes[7] = {1e-4, 1e-4, 1e-2, 1.0, 1e-300, 1e300, 0.0};
    static const double costs[7] = {1.0, 1.0, 10.0, 0.1, 1000.0, 0.0, -1.0};
    static const double gammas[7] = {0.0, 0.0, 0.5, 0.01, 10.0, -1.0, 1e-300};
    in->run_mode = bytes.byte(0) % 5;
    in->history_bars = bytes.byte(1) - 2;
    in->predict_bars = bytes.byte(2) - 2;
    in->horizon = bytes.byte(3) % 64 - 2;
    in->stop_points = bytes.byte(4) - 16;
    in->target_points = bytes.byte(5) - 16;
    in->spread_points = bytes.byte(6) % 32 - 4;
    in->point_size = pick(bytes, 7, 19, point_sizes);
    in->svm_c = pick(bytes, 8, 27, costs);
    if (in->svm_c > 1e4 && in->svm_c != HUGE_VAL)
        in->svm_c = 1e4;
    in->svm_gamma = pick(bytes, 9, 35, gammas);
    in->export_format = bytes.byte(10) % 5;
    in->scaling_method = bytes.byte(11) % 6;
    in->extra_output = bytes.byte(12) % 4;
    in->null_array = bytes.byte(13) < HOST_ARRAYS + 1 ? bytes.byte(13) : -1;

    int trains = in->run_mode == BARSVM_TRAIN || in->run_mode == BARSVM_TRAIN_AND_PREDICT;
    int predicts = in->run_mode == BARSVM_PREDICT || in->run_mode == BARSVM_TRAIN_AND_PREDICT;
    int bars = 0;
    if (trains)
        bars = std::max(bars, in->history_bars);
    if (predicts)
        bars = std::max(bars, in->predict_bars);
    in->bars = (size_t)bars;
    for (auto &array : in->arrays)
        array.reset(new double[in->bars]);
    uint32_t seed = (uint32_t)bytes.byte(14) | (uint32_t)bytes.byte(15) << 8 |
                    (uint32_t)bytes.byte(16) << 16 | (uint32_t)bytes.byte(17) << 24;
    generate_bars(in, seed);
    if (in->bars > 0)
        for (size_t at = INPUT_PREFIX; at + INPUT_EDIT <= bytes.size(); at += INPUT_EDIT) {
            size_t array = bytes.byte(at) % HOST_ARRAYS;
            size_t bar = ((size_t)bytes.byte(at + 1) | (size_t)bytes.byte(at + 2) << 8) % in->bars;
            in->arrays[array][bar] = bytes.raw_double(at + 3);
        }
    in->prediction_rows = in->predict_bars > 2 ? (size_t)in->predict_bars - 2 : 0;
    in->prediction_buffer.reset(new double[in->prediction_rows]);
}

// Calls Example5 with the decoded input; the files land under base_name.
inline int example5_input_run(const Example5Input &in, const std::string &base_name)
{
    const double *a[HOST_ARRAYS];
    for (int i = 0; i < HOST_ARRAYS; i++)
        a[i] = in.null_array == i ? nullptr : in.arrays[i].get();
    double *buffer = in.null_array == HOST_ARRAYS ? nullptr : in.prediction_buffer.get();
    return Example5(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11],
                    a[12], in.history_bars, in.predict_bars, in.horizon, in.stop_points,
                    in.target_points, in.point_size, in.spread_points, base_name.c_str(),
                    in.svm_c, in.svm_gamma, buffer, in.export_format, in.scaling_method,
                    in.run_mode, in.extra_output);
}

#endif
