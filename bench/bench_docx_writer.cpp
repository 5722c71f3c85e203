// A six-hour transcript with translations (5,000 lines) is the largest text a Word export meets; it is parsed and
// written while the user waits, so the whole conversion should stay well under the blink of a toast (150 ms).
#include "export/docx_writer.h"
#include "export/export_markdown_parser.h"
#include "export_bench_text.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace bench_docx_writer_detail {

void wordDocument(benchmark::State &state)
{
    const QString markdown = pelko::bench::transcriptMarkdown(int(state.range(0)));
    for (auto _ : state) {
        const auto bytes = DocxWriter::document(ExportMarkdownParser::parse(markdown), u"Six-hour lecture"_s);
        benchmark::DoNotOptimize(bytes);
    }
}

void wordWriterOnly(benchmark::State &state)
{
    const QList<ExportBlock> blocks = ExportMarkdownParser::parse(pelko::bench::transcriptMarkdown(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(DocxWriter::document(blocks, u"Six-hour lecture"_s));
}

// Inside the namespace: the macros paste their argument into a variable name, which a qualified name breaks.
BENCHMARK(wordDocument)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(wordWriterOnly)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace bench_docx_writer_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
