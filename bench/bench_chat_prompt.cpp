// Every chat question assembles its whole conversation again: for a six-hour lecture that is a transcript far past
// the window, a full summary index and a quoted passage. The cost should stay well below what a user notices
// between pressing send and the request leaving.
#include "ai/chat_service.h"
#include "core/app_identity.h"
#include "model/chat_turn.h"
#include "model/meeting_summary.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace bench_chat_prompt_detail {

// Six hours with a line every six seconds, Chinese and English lecture speech mixed as a bilingual class has it.
QList<TranscriptSegment> sixHourLecture(bool accented)
{
    const QString chinese = u"这里我们讨论热力学第二定律，熵在孤立系统中总是增加，"_s;
    const QString english = u"so the entropy of an isolated system never decreases, which we will prove next week"_s;
    QList<TranscriptSegment> segments;
    for (int i = 0; i < 3600; ++i) {
        TranscriptSegment line;
        line.id = i;
        line.start = i * 6.0;
        line.end = i * 6.0 + 5.5;
        line.speaker = u"Speaker 1"_s;
        line.text = (i % 2 ? english : chinese) + QString::number(i);
        // Accents written with combining marks need the grapheme rules.
        if (accented && i % 50 == 0)
            line.text += u" Cafe\u0301"_s;
        segments.append(line);
    }
    return segments;
}

MeetingSummary fullSummary()
{
    MeetingSummary summary;
    summary.overview = QString(2000, u'概');
    for (int s = 0; s < 12; ++s) {
        TopicSection section;
        section.title = u"Topic %1: entropy and the second law"_s.arg(s);
        for (int k = 0; k < 6; ++k)
            section.keyPoints.append(KeyPoint{u"Key point %1 of topic %2, with a worked example"_s.arg(k).arg(s), k});
        section.explanations = {u"An explanation that repeats nothing"_s,
                                u"Key point 1 of topic 0, with a worked example"_s};
        section.examples = {u"Ice melting in a warm room"_s};
        section.viewpoints = {u"Boltzmann's view"_s};
        summary.sections.append(section);
    }
    for (int a = 0; a < 8; ++a) {
        ActionItem item;
        item.task = u"Problem set %1"_s.arg(a);
        item.deadline = u"Friday"_s;
        summary.actionItems.append(item);
    }
    summary.decisions = {SourcedItem{u"The exam moves to week 12"_s, {}}};
    return summary;
}

QList<ChatTurn> earlierTurns()
{
    QList<ChatTurn> turns;
    for (int i = 0; i < 12; ++i) {
        ChatTurn turn;
        turn.role = i % 2 ? ChatTurn::Role::assistant : ChatTurn::Role::user;
        turn.content = QString(400, i % 2 ? u'答' : u'q');
        if (!(i % 2))
            turn.quote = QString(500, u'引');
        turns.append(turn);
    }
    return turns;
}

void assemble(benchmark::State &state, bool live, bool accented)
{
    ChatService::Context context;
    context.title = u"Thermodynamics, lecture 7"_s;
    context.segments = sixHourLecture(accented);
    context.isLive = live;
    const MeetingSummary summary = fullSummary();
    context.summaryOverview = summary.overview;
    const QList<ChatTurn> history = earlierTurns();
    const QString quote = QString(2000, u'熵');
    for (auto _ : state) {
        // The chat page builds the summary index with every question, so it is part of the cost.
        context.summaryNotes = ChatService::summaryNotes(&summary);
        benchmark::DoNotOptimize(
            ChatService::buildMessages(u"刚才讲的熵是什么意思？"_s, history, context, quote, 3725.0));
    }
}

// Inside the namespace: the macros paste their argument into a variable name, which a qualified name breaks.
BENCHMARK_CAPTURE(assemble, ended, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(assemble, live, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(assemble, ended_with_combining_marks, false, true)->Unit(benchmark::kMillisecond);

} // namespace bench_chat_prompt_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
