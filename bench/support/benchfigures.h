#pragma once

#include <vector>

// Figures the benchmarks share: memory of this process, the spread of repeated runs, and lines
// that print a figure beside its target.

// Resident memory now, after handing freed heap memory back to the system.
long long residentBytes();
// The most resident memory this process has had since the last reset.
long long peakResidentBytes();
void resetPeakResident();

struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
    int runs = 0;
};
Spread spreadOf(std::vector<double> values);

// "figure  value unit  target t  ratio r met"; met when value <= target, or >= for atLeast.
void report(const char *figure, double value, const char *unit, double target,
            bool atLeast = false);
// The median with its spread, and a target for the median.
void reportSpread(const char *figure, const Spread &spread, const char *unit, double target);
void noteSpread(const char *figure, const Spread &spread, const char *unit);
void note(const char *figure, double value, const char *unit);
// The machine's load average, so that every figure says under what load it was taken.
void printLoad(const char *when);
