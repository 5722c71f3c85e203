// The document editor with long documents: loading a document of N blocks into the text view (conversion and
// the whole-text restyle), and one keystroke typed into the middle of it (the guard, the insertion and the
// clipped restyle of the edited characters). The keystroke's cost must not grow with N.
#include "model/document/summary_document.h"
#include "ui/editor/doc_text_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <benchmark/benchmark.h>

namespace {

pelko::SummaryDocument longDocument(int blocks)
{
    using Kind = pelko::DocBlock::Kind;
    const Kind kinds[] = {Kind::h2, Kind::text, Kind::bullet, Kind::bullet, Kind::numbered, Kind::text, Kind::quote, Kind::todo};
    pelko::SummaryDocument document;
    for (int i = 0; i < blocks; ++i) {
        pelko::DocBlock block;
        block.kind = kinds[i % 8];
        block.runs.push_back({.text = QStringLiteral("Paragraph %1 of a long meeting summary with a few words, ").arg(i)});
        block.runs.push_back({.text = QStringLiteral("some bold"), .bold = true});
        block.runs.push_back({.text = QStringLiteral(" and a citation "), .italic = true});
        block.runs.push_back({.text = QStringLiteral("3:2%1").arg(i % 10), .segment = i});
        document.blocks.push_back(std::move(block));
    }
    return document;
}

void BM_LoadDocument(benchmark::State &state)
{
    const pelko::SummaryDocument document = longDocument(int(state.range(0)));
    pelko::DocTextView view;
    view.resize(900, 700);
    for (auto _ : state) {
        view.loadDocument(document);
        benchmark::DoNotOptimize(view.document()->blockCount());
    }
}
BENCHMARK(BM_LoadDocument)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_KeystrokeRestyle(benchmark::State &state)
{
    pelko::DocTextView view;
    view.resize(900, 700);
    view.loadDocument(longDocument(int(state.range(0))));
    const QTextBlock middle = view.document()->findBlockByNumber(view.document()->blockCount() / 2);
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(middle.position() + 5);
    view.setTextCursor(cursor);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    for (auto _ : state) {
        QCoreApplication::sendEvent(&view, &press);
        benchmark::DoNotOptimize(view.textCursor().position());
    }
}
BENCHMARK(BM_KeystrokeRestyle)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
