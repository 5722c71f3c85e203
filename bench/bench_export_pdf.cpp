// The PDF export lays out and draws the whole document while the user waits: a six-hour transcript with
// translations (about 5,000 lines, 150 pages) should take under 3 s, a 20-page summary under 300 ms. The keep
// sweeps and the frames they shrank are reported beside the time.
#include "export/export_markdown_parser.h"
#include "export_bench_text.h"
#include "export/export_typesetter.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace bench_export_pdf_detail {

QString summary(int sections)
{
    QString text = u"# Thermodynamics\n\n*December 17, 2026 at 09:00 · 1 hr 30 min*\n\n"_s;
    for (int s = 0; s < sections; ++s) {
        text += u"## Section %1\n\nThe second law says that the entropy of a closed system never decreases; "
                "order costs energy, and **every engine** loses some of its heat.\n\n"
                "- Heat flows from hot to cold\n  - unless work is done\n- Entropy is a state function\n\n"
                "1. Measure the heat\n2. Divide by the temperature\n\n"
                "| Term | 中文 | Note |\n| --- | --- | --- |\n| Entropy | 熵 | disorder |\n\n"
                "> A quote from the lecture, set apart.\n\n"_s.arg(s + 1);
    }
    return text;
}

void writePdf(benchmark::State &state, const QString &markdown)
{
    QTemporaryDir dir;
    const ExportTypesetter::StyledText text = ExportTypesetter::attributedText(ExportMarkdownParser::parse(markdown));
    ExportTypesetter::Stats stats;
    for (auto _ : state) {
        const auto written = ExportTypesetter::writePDF(text, u"Lecture"_s, dir.filePath(u"out.pdf"_s));
        if (!written) {
            state.SkipWithError("the PDF was not written");
            return;
        }
        stats = *written;
    }
    state.counters["pages"] = stats.pages;
    state.counters["sweeps"] = stats.sweeps;
    state.counters["shrinks"] = stats.shrinks;
    state.counters["fontRanges"] = stats.fontRanges;
    state.counters["shaped"] = stats.mostShaped;
}

void transcriptPdf(benchmark::State &state) { writePdf(state, pelko::bench::transcriptMarkdown(int(state.range(0)))); }
void summaryPdf(benchmark::State &state) { writePdf(state, summary(int(state.range(0)))); }

// Inside the namespace: the macros paste their argument into a variable name, which a qualified name breaks.
BENCHMARK(transcriptPdf)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(summaryPdf)->Arg(30)->Unit(benchmark::kMillisecond);

} // namespace bench_export_pdf_detail

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
