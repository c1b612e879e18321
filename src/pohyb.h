#pragma once

#include <cstdint>
#include <vector>

// The record of one straight-line motion: its initial state and the samples
// taken along it. Sample i is cas[i], x[i] and v[i] together; the derived
// motion models fill the samples, info() prints them as a table.
class pohyb {
public:
    double x_0 = 0;           // initial position: height above the ground, upward positive
    double v_0 = 0;           // initial velocity, upward positive
    std::int32_t pocet = 0;   // number of samples recorded; info() walks this many
    std::vector<double> x;    // position of each sample
    std::vector<double> cas;  // time of each sample
    std::vector<double> v;    // velocity of each sample

    // Writes one row per sample to standard output, " cas:<t>\t x: <x>\t v: <v>",
    // each row followed by an empty line, and one more empty line after the
    // table. Every line end is flushed; numbers use the stream's default format.
    void info();
};
