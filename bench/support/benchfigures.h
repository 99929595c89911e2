#pragma once

#include <vector>

// Figures the benchmarks share: memory of this process, the spread of repeated runs, and lines
// that print a figure beside its target.

// Without a display to show windows on (and no platform asked for), the benchmark draws
// offscreen. Call it before the application object exists.
void useOffscreenWithoutDisplay();

// Resident memory now, after handing freed heap memory back to the system.
long long residentBytes();
// Resident memory now, freed heap memory included, without changing anything.
long long residentBytesAsIs();
// The most resident memory this process has had since the last reset.
long long peakResidentBytes();
void resetPeakResident();

// Wall time, and the processor time of the thread that started it: on a busy machine the one
// grows with the load, the other far less.
class Stopwatch
{
public:
    Stopwatch() { start(); }
    void start();
    double wallSeconds() const;
    double threadSeconds() const; // call it on the thread that started the watch

private:
    long long wallStart = 0;
    long long threadStart = 0;
};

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
