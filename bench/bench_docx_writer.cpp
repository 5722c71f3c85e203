// A six-hour transcript with translations (5,000 lines) is the largest text a Word export meets; it is parsed and
// written while the user waits, so the whole conversion should stay well under the blink of a toast (150 ms).
#include "export/docx_writer.h"
#include "export/export_markdown_parser.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace bench_docx_writer_detail {

QString transcriptMarkdown(int lines)
{
    QString text = u"# Six-hour lecture\n\n*2026-12-17 09:00 · 06:00:00*\n\n## Transcript\n\n"_s;
    for (int i = 0; i < lines; ++i) {
        const int seconds = i * 4;
        text += u"**%1:%2:%3**\u3000Speaker %4：So the entropy of the system, **as we saw**, grows with `dS >= 0` "
                "whenever heat flows from hot to cold.\n\n*所以系统的熵，正如我们看到的，随着热量从热流向冷而增加。*\n\n"_s
                    .arg(seconds / 3600, 2, 10, u'0')
                    .arg(seconds / 60 % 60, 2, 10, u'0')
                    .arg(seconds % 60, 2, 10, u'0')
                    .arg(i % 3 + 1);
    }
    return text;
}

void wordDocument(benchmark::State &state)
{
    const QString markdown = transcriptMarkdown(int(state.range(0)));
    for (auto _ : state) {
        const auto bytes = DocxWriter::document(ExportMarkdownParser::parse(markdown), u"Six-hour lecture"_s);
        benchmark::DoNotOptimize(bytes);
    }
}

void wordWriterOnly(benchmark::State &state)
{
    const QList<ExportBlock> blocks = ExportMarkdownParser::parse(transcriptMarkdown(int(state.range(0))));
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
