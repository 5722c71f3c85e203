// A question about whole course folders ranks every class against the question and builds the context on the
// main thread when the user presses send: two folders of a full term (60 classes each) with long search texts
// and full summaries, half of them edited into documents.
#include "ai/chat_service.h"
#include "core/app_identity.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "processing/minutes_markdown.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace bench_chat_cross_context_detail {

MeetingSummary classSummary(int number)
{
    MeetingSummary summary;
    summary.overview = u"Lecture %1 covers the second law, entropy and heat engines.\n"_s.arg(number).repeated(8);
    for (int s = 0; s < 10; ++s) {
        TopicSection section;
        section.title = u"Topic %1 of class %2"_s.arg(s).arg(number);
        for (int k = 0; k < 6; ++k)
            section.keyPoints.append(KeyPoint{u"Key point %1: 熵在孤立系统中总是增加, with a worked example"_s.arg(k), k});
        section.explanations = {u"An explanation of the Carnot cycle"_s};
        summary.sections.append(section);
    }
    return summary;
}

struct Term {
    std::vector<std::unique_ptr<CourseCategory>> folders;
    std::vector<std::unique_ptr<MeetingProject>> classes;
    QList<ChatService::CourseClasses> courses;
    QList<const MeetingProject *> candidates;

    Term()
    {
        // About two hours of speech per class, searched as the library keeps it: lower-cased in one text.
        const QString speech = u"so the entropy of an isolated system never decreases 我们讨论热力学第二定律 "_s.repeated(300);
        for (int f = 0; f < 2; ++f) {
            folders.push_back(std::make_unique<CourseCategory>(u"Physics %1"_s.arg(f + 1), f));
            ChatService::CourseClasses course{folders.back().get(), {}};
            for (int c = 0; c < 60; ++c) {
                auto project = std::make_unique<MeetingProject>(u"Class %1"_s.arg(c + 1), SourceKind::recording);
                project->setCreatedAt(Date::fromUnixSeconds(1741910400.0 + (f * 60 + c) * 86400.0));
                const MeetingSummary summary = classSummary(c);
                project->setSummary(summary);
                if (c % 2)
                    project->setSummaryDocument(SummaryDocument::fromSummary(summary, {}, SummaryStyle::standard));
                project->setSearchText((speech + u" carnot"_s.repeated(c % 7)).toLower());
                course.recordings.append(project.get());
                candidates.append(project.get());
                classes.push_back(std::move(project));
            }
            courses.append(course);
        }
    }
};

const Term &term()
{
    static const Term instance;
    return instance;
}

void rank(benchmark::State &state)
{
    const Term &library = term();
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatService::relevantClasses(library.candidates, u"卡诺循环的 Carnot efficiency 是什么？"_s));
}

void buildContext(benchmark::State &state)
{
    const Term &library = term();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ChatService::crossRecordingContext({library.candidates.first()}, library.courses, u"Carnot efficiency"_s));
}

// Inside the namespace: the macros paste their argument into a variable name, which a qualified name breaks.
BENCHMARK(rank)->Unit(benchmark::kMillisecond);
BENCHMARK(buildContext)->Unit(benchmark::kMillisecond);

} // namespace bench_chat_cross_context_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    ChatService::setMinutesWriter([](const MeetingProject &project, const MeetingSummary &summary) {
        return minutesMarkdown(project, summary, {});
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
