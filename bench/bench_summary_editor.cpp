// The hosted summary editor with a long summary: one keystroke as the user feels it (the key event processed — the
// text view's edit and restyle, the coordinator's paragraph restyle, the save scheduled again on the clock — and
// the event loop run until the view has repainted), and the flush that turns the whole text back into a document
// for the save handler.
#include "core/clock.h"
#include "model/document/summary_document.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_coordinator.h"
#include "ui/editor/summary_editor_view.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <benchmark/benchmark.h>
#include "widget_bench_main.h"

namespace bench_summary_editor {

pelko::SummaryDocument longSummary(int blocks)
{
    using Kind = pelko::DocBlock::Kind;
    const Kind kinds[] = {Kind::h2, Kind::text, Kind::bullet, Kind::bullet, Kind::text, Kind::quote};
    pelko::SummaryDocument document;
    for (int i = 0; i < blocks; ++i) {
        pelko::DocBlock block;
        block.kind = kinds[i % 6];
        block.runs.push_back({.text = QStringLiteral("Point %1 of a long lecture summary, with a few words, ").arg(i)});
        block.runs.push_back({.text = QStringLiteral("some bold"), .bold = true});
        block.runs.push_back({.text = QStringLiteral("12:0%1").arg(i % 10), .segment = i});
        document.blocks.push_back(std::move(block));
    }
    return document;
}

// Counts the paints of the text view's viewport, so a keystroke is timed until the screen shows it.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A shown summary editor on a manual clock, the caret in the middle of the text.
struct Editor {
    std::shared_ptr<pelko::ManualClock> clock = std::make_shared<pelko::ManualClock>();
    int saves = 0;
    std::unique_ptr<pelko::SummaryEditorView> view;

    explicit Editor(int blocks)
    {
        pelko::Clock::setShared(clock);
        pelko::SummaryEditorView::Params params;
        params.docKey = QStringLiteral("bench");
        params.document = longSummary(blocks);
        params.onSave = [this](const pelko::SummaryDocument &) { ++saves; };
        view = std::make_unique<pelko::SummaryEditorView>(std::move(params));
        view->resize(900, 700);
        view->show();
        QCoreApplication::processEvents();
        pelko::DocTextView *text = view->textView();
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(text->document()->findBlockByNumber(blocks / 2).position() + 5);
        text->setTextCursor(cursor);
    }
    ~Editor()
    {
        view.reset();
        pelko::Clock::setShared(nullptr);
    }
};

// One key: sent to the text view, then the event loop turned until the viewport has painted what it changed.
void press(Editor &editor, PaintCounter &counter, QKeyEvent &key)
{
    const int before = counter.paints;
    QCoreApplication::sendEvent(editor.view->textView(), &key);
    for (int turn = 0; turn < 100 && counter.paints == before; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_TypeIntoSummary(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    PaintCounter counter;
    editor.view->textView()->viewport()->installEventFilter(&counter);
    QKeyEvent type(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // Whatever the first show left to paint is painted before the first key.
    QCoreApplication::processEvents();
    const int paintsBefore = counter.paints;
    for (auto _ : state) {
        press(editor, counter, type);
        press(editor, counter, erase);
        benchmark::DoNotOptimize(editor.view->coordinator().hasPendingSave());
    }
    state.SetItemsProcessed(state.iterations() * 2);
    // A keystroke that never reached the screen would be timed short: the figure says how many did.
    state.counters["paints_per_key"] = double(counter.paints - paintsBefore) / double(state.iterations() * 2);
}
BENCHMARK(BM_TypeIntoSummary)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

void BM_FlushSummary(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    QKeyEvent type(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::sendEvent(editor.view->textView(), &type);
        state.ResumeTiming();
        editor.view->coordinator().flush();
    }
    benchmark::DoNotOptimize(editor.saves);
}
BENCHMARK(BM_FlushSummary)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace bench_summary_editor

PELKO_WIDGET_BENCHMARK_MAIN()
