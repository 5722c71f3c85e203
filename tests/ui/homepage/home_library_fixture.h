/*
 * Builds a throwaway app environment on construction and takes it down again on destruction. The
 * constructor installs the manual clock, the settings and the language as shared state before
 * opening the store, and the destructor undoes this in an order that lets pending calls finish
 * first. Tests put projects into the store through one helper and shape its input with the static
 * ones.
 */
#pragma once
// A real library file in a temporary folder, the manual clock, English as the language and no toast left behind:
// what the library card's pieces are tried on.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"
#include "model/translation_segment.h"

#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

namespace pelko::home_test {

struct Library {
    // The moment is noon UTC, so the calendar date is the same in time zones from UTC-12 to
    // UTC+11.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Date::fromUnixSeconds(1778241600)); // 2026-05-08
    std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    std::unique_ptr<LibraryStore> store;

    Library()
    {
        Clock::setShared(clock);
        Settings::setStandard(std::make_shared<Settings>(folder->filePath(QStringLiteral("settings.json"))));
        AppLanguage::applyLive(AppLanguage::en);
        store = std::move(*LibraryStore::open(folder->filePath(QStringLiteral("library.sqlite"))));
    }
    ~Library()
    {
        const auto &toast = SnackbarCenter::shared().current();
        SnackbarCenter::shared().dismiss(toast ? std::optional(toast->id) : std::nullopt);
        // Runs while the store and the shared clock are still in place, so a call that fires now
        // finds both.
        clock->advance(std::chrono::hours(1)); // every pending call ends
        // The store goes before the folder that holds its file; the folder is removed with the
        // members, after this body.
        store.reset();
        AppLanguage::resetForTesting();
        Settings::setStandard(nullptr);
        Clock::setShared(nullptr);
    }
    Q_DISABLE_COPY_MOVE(Library)

    MeetingProject *recording(const QString &title, const std::optional<MeetingSummary> &summary = std::nullopt,
                              const QList<TranscriptSegment> &transcript = {}, double duration = 0)
    {
        // Ownership passes to the store; the caller gets a plain pointer and must not delete it.
        MeetingProject *project = store->insert(std::make_unique<MeetingProject>(title, SourceKind(SourceKind::recording)));
        project->setStatusRaw(QStringLiteral("completed"));
        project->setDurationSeconds(duration);
        if (summary)
            project->setSummary(summary);
        if (!transcript.isEmpty())
            project->setTranscript(transcript);
        // QVERIFY leaves its function with a bare return, which a function returning a pointer
        // can't hold, hence the lambda. A failed save marks the test failed, yet the project is
        // still returned.
        [&] { QVERIFY(store->save()); }();
        return project;
    }

    static MeetingSummary summary(const QString &overview, const QStringList &sections = {},
                                  const QStringList &tasks = {})
    {
        MeetingSummary result;
        result.overview = overview;
        for (const QString &title : sections) {
            TopicSection section;
            section.title = title;
            result.sections.append(section);
        }
        for (const QString &task : tasks) {
            ActionItem item;
            item.task = task;
            result.actionItems.append(item);
        }
        return result;
    }

    static TranscriptSegment line(qint64 id, double start, const QString &text)
    {
        TranscriptSegment segment;
        segment.id = id;
        segment.start = start;
        // Each line lasts four seconds: a start of 12 gives an end of 16.
        segment.end = start + 4;
        segment.text = text;
        return segment;
    }

    static TranslationSegment translation(qint64 id, const QString &language, const QString &text)
    {
        TranslationSegment segment;
        segment.segmentID = id;
        segment.language = language;
        segment.text = text;
        return segment;
    }
};

} // namespace pelko::home_test
