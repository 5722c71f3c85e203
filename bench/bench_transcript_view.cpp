// The transcript tab with long recordings: building the find-in-page matches of a three-hour lecture (two
// speakers, a translation per line, a full summary) for a query typed letter by letter, and opening the tab on
// 1,000 and 10,000 lines of a bilingual transcript, each line with its translation shown under it (the row memo,
// the rows' estimates, measuring the rows near the view and painting the first screen), each size on its own and
// the two in turn for their growth. Each opening starts with no wrap kept from the one before (the program keeps
// the wraps of a few screens), on lines of every length, as a recording opened for the first time is.
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "ui/transcript/highlighted_text.h"
#include "ui/transcript/page_search_match.h"
#include "ui/transcript/transcript_view.h"

#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <random>
#include <vector>
#include <benchmark/benchmark.h>
#include "widget_bench_main.h"

namespace bench_transcript_view {

// One line every 4 seconds, speakers taking turns every five lines: every line matches the find-in-page query.
QList<pelko::TranscriptSegment> lecture(int lines)
{
    QList<pelko::TranscriptSegment> result;
    result.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        pelko::TranscriptSegment segment;
        segment.id = i;
        segment.start = i * 4.0;
        segment.end = i * 4.0 + 3.5;
        segment.speaker = (i / 5) % 2 ? QStringLiteral("Speaker 2") : QStringLiteral("Speaker 1");
        segment.text = QStringLiteral("Line %1: the enzyme binds its substrate, and the Café study measured how "
                                      "quickly the reaction ran at body temperature.")
                           .arg(i);
        result.append(segment);
    }
    return result;
}

QHash<qint64, pelko::TranslationSegment> translations(const QList<pelko::TranscriptSegment> &lines)
{
    QHash<qint64, pelko::TranslationSegment> result;
    for (const pelko::TranscriptSegment &line : lines) {
        pelko::TranslationSegment translation;
        translation.segmentID = line.id;
        translation.language = QStringLiteral("zh-Hans");
        translation.text = QStringLiteral("第 %1 行：酶与底物结合，咖啡馆研究测量了反应在体温下的速度。").arg(line.id);
        result.insert(line.id, translation);
    }
    return result;
}

// Words of a lecture, and of its translation, that a line is made of: lines as long as speech gives them.
constexpr const char *kWords[] = {"the", "enzyme", "binds", "its", "substrate", "and", "Café", "study", "measured",
                                  "how", "quickly", "reaction", "ran", "at", "body", "temperature", "so", "we",
                                  "see", "that", "rate", "depends", "on", "concentration", "of", "catalyst",
                                  "which", "lowers", "activation", "energy", "barrier", "for", "molecules"};
constexpr const char *kPhrases[] = {"酶", "与底物结合", "咖啡馆研究", "测量了", "反应", "在体温下的速度", "所以",
                                    "我们看到", "速率取决于", "浓度", "催化剂", "降低了活化能", "分子"};

// A recording as speech gives it: one line every 4 seconds, speakers taking turns every five lines; lines of 3 to 40 words (and their
// translations of 1 to 14 phrases), no two alike.
QList<pelko::TranscriptSegment> spokenLecture(int lines)
{
    QList<pelko::TranscriptSegment> result;
    result.reserve(lines);
    std::mt19937 random(lines);
    std::uniform_int_distribution<int> length(3, 40);
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    for (int i = 0; i < lines; ++i) {
        pelko::TranscriptSegment segment;
        segment.id = i;
        segment.start = i * 4.0;
        segment.end = i * 4.0 + 3.5;
        segment.speaker = (i / 5) % 2 ? QStringLiteral("Speaker 2") : QStringLiteral("Speaker 1");
        segment.text = QStringLiteral("Line %1:").arg(i);
        for (int n = length(random); n > 0; --n)
            segment.text += u' ' + QString::fromUtf8(kWords[word(random)]);
        segment.text += u'.';
        result.append(segment);
    }
    return result;
}

QHash<qint64, pelko::TranslationSegment> spokenTranslations(const QList<pelko::TranscriptSegment> &lines)
{
    QHash<qint64, pelko::TranslationSegment> result;
    std::mt19937 random(int(lines.size()) + 1);
    std::uniform_int_distribution<int> length(1, 14);
    std::uniform_int_distribution<int> phrase(0, int(std::size(kPhrases)) - 1);
    for (const pelko::TranscriptSegment &line : lines) {
        pelko::TranslationSegment translation;
        translation.segmentID = line.id;
        translation.language = QStringLiteral("zh-Hans");
        translation.text = QStringLiteral("第 %1 行：").arg(line.id);
        for (int n = length(random); n > 0; --n)
            translation.text += QString::fromUtf8(kPhrases[phrase(random)]);
        translation.text += u'。';
        result.insert(line.id, translation);
    }
    return result;
}

pelko::MeetingSummary summary()
{
    pelko::MeetingSummary summary;
    summary.overview = QStringLiteral("A lecture on enzyme kinetics.");
    for (int i = 0; i < 12; ++i) {
        pelko::TopicSection section;
        section.title = QStringLiteral("Section %1").arg(i);
        for (int j = 0; j < 6; ++j)
            section.keyPoints.append({QStringLiteral("Key point %1 about reaction rates").arg(j), {}});
        section.examples = {QStringLiteral("An example with a catalyst")};
        summary.sections.append(section);
    }
    for (int k = 0; k < 40; ++k)
        summary.terms.append({QStringLiteral("enzyme %1").arg(k), QStringLiteral("酶 %1").arg(k),
                              QStringLiteral("A protein that speeds up a reaction")});
    return summary;
}

void BM_PageSearchMatches(benchmark::State &state)
{
    // Three hours at one line every four seconds.
    const QList<pelko::TranscriptSegment> lines = lecture(2700);
    const QHash<qint64, pelko::TranslationSegment> translated = translations(lines);
    const std::optional<pelko::MeetingSummary> structured = summary();
    const QString query = QStringLiteral("cafe stud");
    for (auto _ : state) {
        for (qsizetype n = 1; n <= query.size(); ++n)
            benchmark::DoNotOptimize(
                pelko::pageSearchMatches(query.left(n), structured, lines, translated, std::nullopt).size());
    }
    state.SetLabel("one keystroke each for the 9 letters of \"cafe stud\"");
}
BENCHMARK(BM_PageSearchMatches)->Unit(benchmark::kMillisecond);

// A bilingual recording of `lines` lines, the tab opened on it and its first screen painted.
struct BilingualLecture {
    explicit BilingualLecture(int count) : lines(spokenLecture(count))
    {
        project.setTranslations(spokenTranslations(lines).values());
        project.setTranslationLanguageRaw(QStringLiteral("zh-Hans"));
        project.setTranslationEnabled(true);
    }
    // Opens the tab as on a recording not shown before in this run: no line is wrapped yet.
    void open(QPixmap &screen)
    {
        pelko::TranscriptView view(project, nullptr);
        view.resize(900, 700);
        view.setSegments(lines);
        view.viewport()->render(&screen);
        benchmark::DoNotOptimize(view.shownLines().size());
    }
    QList<pelko::TranscriptSegment> lines;
    pelko::MeetingProject project{QStringLiteral("Lecture"), pelko::SourceKind::recording};
};

void BM_OpenTranscriptTab(benchmark::State &state)
{
    BilingualLecture lecture(int(state.range(0)));
    QPixmap screen(900, 700);
    for (auto _ : state) {
        state.PauseTiming();
        pelko::HighlightedText::forgetWraps();
        state.ResumeTiming();
        lecture.open(screen);
    }
    state.SetLabel("one translation a line, no line wrapped before");
}
BENCHMARK(BM_OpenTranscriptTab)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The growth from 1,000 to 10,000 lines, the two opened in turn (their order alternating) so that a busy spell of
// the machine falls on both alike: the medians of each and "growth", the one over the other. The rows above time
// each size in a run of its own, a second or so apart.
void BM_OpenTranscriptTabGrowth(benchmark::State &state)
{
    BilingualLecture small(1000);
    BilingualLecture large(10000);
    QPixmap screen(900, 700);
    std::vector<double> smallMs;
    std::vector<double> largeMs;
    const auto timed = [&screen](BilingualLecture &lecture) {
        pelko::HighlightedText::forgetWraps();
        const auto start = std::chrono::steady_clock::now();
        lecture.open(screen);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        const bool smallFirst = smallMs.size() % 2 == 0;
        const double first = timed(smallFirst ? small : large);
        const double second = timed(smallFirst ? large : small);
        smallMs.push_back(smallFirst ? first : second);
        largeMs.push_back(smallFirst ? second : first);
        state.SetIterationTime((first + second) / 1000);
    }
    state.counters["ms_1000"] = median(smallMs);
    state.counters["ms_10000"] = median(largeMs);
    state.counters["growth"] = median(largeMs) / median(smallMs);
    state.SetLabel("one translation a line, 1,000 and 10,000 lines in turn");
}
BENCHMARK(BM_OpenTranscriptTabGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace bench_transcript_view

PELKO_WIDGET_BENCHMARK_MAIN()
