#pragma once
// Shared by the review request, source and job tests: the fake maker's server as the API root, a signed-in
// session in in-memory key storage, the review store and the user defaults in temporary folders, a SQLite library
// with recordings and courses, the manual clock, and a driver that runs a generation to its end, moving the clock
// only while no transfer is in flight.
#include "ai/review_generator.h"
#include "core/app_language.h"
#include "core/detached_task.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "platform/api_base_url.h"
#include "platform/network_policy.h"
#include "processing/minutes_markdown.h"
#include "review/review_store_fixture.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>

namespace pelko::test {

struct RecordingSpec {
    QString title = QStringLiteral("Lecture");
    std::optional<QString> documentText;
    QStringList sectionTitles; // an AI summary with these sections; none when empty
    CourseCategory *category = nullptr;
    bool inBin = false;
};

class ReviewJobsFixture
{
public:
    static inline const QString kJobsPath = QStringLiteral("/v1/review/jobs");

    ReviewJobsFixture()
    {
        if (!server.start())
            qFatal("the fake server did not start");
        qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
        AppLanguage::applyLive(AppLanguage::en);
        account = base.loadAccount();
        library = std::move(*LibraryStore::open(libraryFolder.filePath(QStringLiteral("library.sqlite"))));
        generator = makeGenerator(Settings::standard());
    }
    ~ReviewJobsFixture()
    {
        generator.reset();
        qunsetenv(kAPIBaseURLVariable);
    }

    static QString minutes(const MeetingProject &project, const MeetingSummary &summary)
    {
        return minutesMarkdown(project, summary, {});
    }
    std::unique_ptr<ReviewGenerator> makeGenerator(Settings &settings)
    {
        return std::make_unique<ReviewGenerator>(settings, base.store, &ReviewJobsFixture::minutes);
    }

    MeetingProject *recording(const RecordingSpec &spec = {})
    {
        MeetingProject *project = library->insert(std::make_unique<MeetingProject>(spec.title, SourceKind::recording));
        if (spec.documentText)
            project->setSummaryDocument(SummaryDocument{
                1, SummaryDocument::paragraphBlocks(*spec.documentText, DocBlockKind::text), {}});
        if (!spec.sectionTitles.isEmpty()) {
            MeetingSummary summary;
            summary.overview = QStringLiteral("Overview of ") + spec.title;
            for (const QString &title : spec.sectionTitles)
                summary.sections.append(TopicSection{.title = title});
            project->setSummary(summary);
        }
        if (spec.category)
            project->setCategoryID(spec.category->id());
        if (spec.inBin)
            project->setDeletedAt(base.clock->now());
        if (!library->save())
            qFatal("the library did not save");
        return project;
    }
    CourseCategory *course(const QString &name)
    {
        CourseCategory *category = library->insert(std::make_unique<CourseCategory>(name, 0));
        if (!library->save())
            qFatal("the library did not save");
        return category;
    }

    static bool transferInFlight()
    {
        const QList<QNetworkReply *> replies = NetworkPolicy::session().findChildren<QNetworkReply *>();
        return std::any_of(replies.cbegin(), replies.cend(), [](QNetworkReply *reply) { return !reply->isFinished(); });
    }
    // Runs the work to its end. The clock moves a second at a time, and only while nothing is on the wire, so a
    // request's time-out never runs out under a slow machine and every request goes out at a whole second.
    bool runToEnd(QCoro::Task<> task)
    {
        bool done = false;
        runDetached(finish(std::move(task), &done));
        QDeadlineTimer deadline(kHangLimit);
        while (!done && !deadline.hasExpired()) {
            // A finished job's reply is read on a worker, which reports back through the event loop: the clock waits
            // for it as for a transfer.
            if (!transferInFlight() && ReviewGenerator::readsUnderWay() == 0 && base.clock->pendingCalls() > 0)
                base.clock->advance(std::chrono::seconds(1));
            else
                QTest::qWait(1);
        }
        return done;
    }
    // Runs until the set is no longer being made.
    bool runUntilDone(const QUuid &setID) { return runToEnd(whileGenerating(generator.get(), setID)); }
    static QCoro::Task<> whileGenerating(ReviewGenerator *generator, QUuid setID)
    {
        while (generator->isGenerating(setID))
            co_await Clock::shared().sleep(std::chrono::milliseconds(500));
    }
    static QCoro::Task<> finish(QCoro::Task<> task, bool *done)
    {
        co_await std::move(task);
        *done = true;
    }

    // The job's answers at the poll path; the clock time of every request is kept.
    void answerJob(const QByteArray &method, const QString &path, QList<FakeResponse> answers)
    {
        auto remaining = std::make_shared<QList<FakeResponse>>(std::move(answers));
        server.route(method, path, [this, remaining](const RecordedRequest &) {
            times.append(base.clock->monotonicNow());
            return remaining->size() > 1 ? remaining->takeFirst() : remaining->first();
        });
    }
    void accept(const QString &jobID) { answerJob("POST", kJobsPath, {accepted(jobID)}); }
    static FakeResponse accepted(const QString &jobID)
    {
        return FakeResponse::json(202, QJsonObject{{QStringLiteral("id"), jobID}});
    }
    static FakeResponse notYet() { return FakeResponse::text(202, QByteArray()); }
    static QJsonObject card(const QString &front)
    {
        return QJsonObject{{QStringLiteral("id"), QStringLiteral("server")}, {QStringLiteral("front"), front},
                           {QStringLiteral("back"), QStringLiteral("b")}};
    }
    static QJsonObject question(const QString &text)
    {
        return QJsonObject{{QStringLiteral("question"), text},
                           {QStringLiteral("choices"), QJsonArray{QStringLiteral("x"), QStringLiteral("y")}},
                           {QStringLiteral("answer"), 1}};
    }
    static QJsonObject practiceItem(const QString &text)
    {
        return QJsonObject{{QStringLiteral("question"), text}, {QStringLiteral("answer"), QStringLiteral("a")}};
    }
    // A result with `cards` cards and `questions` questions.
    static QJsonObject result(int cards, int questions)
    {
        QJsonArray cardList, questionList;
        for (int i = 1; i <= cards; ++i)
            cardList.append(card(QStringLiteral("front %1").arg(i)));
        for (int i = 1; i <= questions; ++i)
            questionList.append(question(QStringLiteral("question %1").arg(i)));
        return QJsonObject{{QStringLiteral("cards"), cardList}, {QStringLiteral("questions"), questionList}};
    }

    QList<RecordedRequest> posts() const { return server.requests("POST", kJobsPath); }
    QList<RecordedRequest> polls(const QString &jobID) const
    {
        return server.requests("GET", kJobsPath + QLatin1Char('/') + jobID);
    }
    QString errorOf(const QUuid &setID) const { return generator->errors().value(setID); }
    bool hasPendingRecord() const { return Settings::standard().contains(QString::fromLatin1(ReviewGenerator::kPendingJobsKey)); }

    ReviewStoreFixture base;
    FakeServer server;
    QTemporaryDir libraryFolder;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<ReviewGenerator> generator;
    QString account;
    QList<Milliseconds> times;
};

} // namespace pelko::test
