/*
 * Takes a benchmark's measurements and prints them: memory and load come from /proc, times from
 * the system's clocks. For a memory figure, a caller resets the peak, takes residentBytes() as its
 * base, does the work and subtracts the base from peakResidentBytes(). Repeated times go through
 * spreadOf(), whose median reportSpread() holds against a target. A /proc file that cannot be read
 * gives zeros, not an error.
 */
#include "benchfigures.h"

#include <QByteArray>
#include <QtGlobal>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

long long residentBytes()
{
    // Heap memory freed by an earlier run would otherwise raise the base and hide part of what the
    // next run needs.
    malloc_trim(0);
    return residentBytesAsIs();
}

long long residentBytesAsIs()
{
    long long size = 0;
    long long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld %lld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    // statm counts pages: 2560 pages of 4096 bytes make 10485760 bytes.
    return resident * sysconf(_SC_PAGESIZE);
}

long long peakResidentBytes()
{
    long long peak = 0;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            // The kernel gives this figure in kB: "VmHWM:  5120 kB" becomes 5120 * 1024 = 5242880
            // bytes, as atoll skips the blanks and stops at the unit.
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                peak = std::atoll(line + 6) * 1024;
        }
        std::fclose(status);
    }
    return peak;
}

void resetPeakResident()
{
    // Writing 5 to clear_refs starts the peak again from what is resident now.
    if (FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
}

namespace {

long long nanoseconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

void Stopwatch::start()
{
    // Setting the system's date does not move this clock, so a difference cannot jump.
    wallStart = nanoseconds(CLOCK_MONOTONIC);
    threadStart = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
}

double Stopwatch::wallSeconds() const
{
    return double(nanoseconds(CLOCK_MONOTONIC) - wallStart) / 1e9;
}

double Stopwatch::threadSeconds() const
{
    return double(nanoseconds(CLOCK_THREAD_CPUTIME_ID) - threadStart) / 1e9;
}

Spread spreadOf(std::vector<double> values)
{
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count has no middle value: 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5.
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.low = values.front();
    spread.high = values.back();
    spread.runs = int(n);
    return spread;
}

void report(const char *figure, double value, const char *unit, double target, bool atLeast)
{
    const bool met = atLeast ? value >= target : value <= target;
    // 300 ms against at most 250 prints ratio 1.20 and MISSED; with atLeast, 1.20 would be met.
    std::printf("%-60s %10.3f %-5s target %s%8.3f %-5s ratio %5.2f %s\n", figure, value, unit,
                atLeast ? ">=" : "<=", target, unit, value / target, met ? "met" : "MISSED");
}

void reportSpread(const char *figure, const Spread &spread, const char *unit, double target)
{
    report(figure, spread.median, unit, target);
    std::printf("%-60s %10s       (%d runs, %.3f to %.3f)\n", "", "", spread.runs, spread.low,
                spread.high);
}

void noteSpread(const char *figure, const Spread &spread, const char *unit)
{
    std::printf("%-60s %10.3f %-5s median of %d runs, %.3f to %.3f\n", figure, spread.median, unit,
                spread.runs, spread.low, spread.high);
}

void note(const char *figure, double value, const char *unit)
{
    std::printf("%-60s %10.3f %s\n", figure, value, unit);
}

void printLoad(const char *when)
{
    double one = 0;
    double five = 0;
    double fifteen = 0;
    if (FILE *load = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(load, "%lf %lf %lf", &one, &five, &fifteen) != 3)
            one = five = fifteen = 0;
        std::fclose(load);
    }
    std::printf("load average %s: %.2f %.2f %.2f on %ld processors\n", when, one, five, fifteen,
                sysconf(_SC_NPROCESSORS_ONLN));
    // Output to a pipe or a file waits in a buffer; this lets out all that was printed so far.
    std::fflush(stdout);
}

void useOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
