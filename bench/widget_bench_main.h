/*
 * Supplies a whole main() as one macro, so a benchmark program expands it once, in a single source
 * file, and links without Google Benchmark's own main.
 */
#pragma once
// The main() of a benchmark that drives widgets: an offscreen application around Google Benchmark's run.
#include <QApplication>
#include <benchmark/benchmark.h>

// The platform variable has to be set before QApplication is constructed, since Qt loads its
// platform plugin there. QApplication takes its own options out of argc and argv first, and
// Initialize reads what is left.
#define PELKO_WIDGET_BENCHMARK_MAIN()                                                                                  \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                       \
        QApplication app(argc, argv);                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
