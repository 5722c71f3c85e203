// The document editor with long documents: loading a document of N blocks into the text view (conversion and
// the whole-text restyle), and one keystroke typed into the middle of it. The restyle's share of a keystroke
// must not grow with N.
#include "model/document/summary_document.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_document.h"
#include "ui/editor/doc_text_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include "widget_bench_main.h"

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

// The styler's share of a keystroke: a character put into the middle of the text and taken out again, each
// followed by the clipped restyle the view runs after an edit. No layout is involved.
void BM_KeystrokeRestyle(benchmark::State &state)
{
    QTextDocument document;
    pelko::DocTextDocument::load(&document, longDocument(int(state.range(0))));
    pelko::DocStyle::apply(&document, 0, document.characterCount(), false);
    const int position = document.findBlockByNumber(document.blockCount() / 2).position() + 5;
    QTextCursor cursor(&document);
    for (auto _ : state) {
        cursor.setPosition(position);
        cursor.insertText(QStringLiteral("x"));
        pelko::DocStyle::apply(&document, position, 1, true);
        cursor.deletePreviousChar();
        pelko::DocStyle::apply(&document, position, 0, true);
    }
}
BENCHMARK(BM_KeystrokeRestyle)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The whole keystroke in a shown view, layout included. The editor's layout lays out the edited paragraph only
// and moves the ones below only when its height changed, so this must not grow with the text below the caret.
void BM_KeystrokeInView(benchmark::State &state)
{
    pelko::DocTextView view;
    view.resize(900, 700);
    view.loadDocument(longDocument(int(state.range(0))));
    view.show();
    QCoreApplication::processEvents();
    const QTextBlock middle = view.document()->findBlockByNumber(view.document()->blockCount() / 2);
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(middle.position() + 5);
    view.setTextCursor(cursor);
    // A character typed and taken back, so the paragraph stays the same size from one iteration to the next.
    QKeyEvent type(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    for (auto _ : state) {
        QCoreApplication::sendEvent(&view, &type);
        QCoreApplication::sendEvent(&view, &erase);
        benchmark::DoNotOptimize(view.textCursor().position());
    }
}
BENCHMARK(BM_KeystrokeInView)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()
