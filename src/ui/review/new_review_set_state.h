#pragma once
// What the new-set sheet holds while it is open: the course filter, the picked lectures with their chosen
// chapters, which chapter lists are open, the search text, the id the new set will have and whether it was handed
// to the generator. The lists shown (offered, visible, picked lectures) are worked out from the library afresh at
// every read, so a recording binned or summarized elsewhere shows at once. Nothing of it is stored.
#include "ai/review_generator.h"
#include "ui/review/review_generation_start.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class CourseCategory;
class LibraryStore;
class MeetingProject;

class NewReviewSetState : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLecturesPerSet = 12;
    static constexpr qsizetype kLectureListCap = 120;

    // One lecture as it is handed to the generator.
    using Entry = ReviewGenerator::Source;

    // What the make action hands to the generator: kind "custom", never a regeneration.
    using Request = ReviewGenerationRequest;

    NewReviewSetState(LibraryStore *library, ReviewGenerator *generator, const std::optional<QString> &initialCategory,
                      QObject *parent = nullptr);

    // --- State ---
    const std::optional<QString> &initialCategory() const { return m_initialCategory; }
    const QString &category() const { return m_category; }
    const QSet<QUuid> &picked() const { return m_picked; }
    const QHash<QUuid, QSet<QString>> &chapters() const { return m_chapters; }
    const QSet<QUuid> &expanded() const { return m_expanded; }
    const QString &search() const { return m_search; }
    const QUuid &setID() const { return m_setID; }
    bool started() const { return m_started; }

    // --- Read from the library at every call ---
    // Recordings outside the bin, newest first.
    QList<MeetingProject *> projects() const;
    // Course folders in course order.
    QList<CourseCategory *> categories() const;
    // With a summary or a summary document, under the course filter.
    QList<MeetingProject *> offeredLectures() const;
    // The offered lectures whose display title holds the search text (trimmed of spaces and tabs).
    QList<MeetingProject *> visibleLectures() const;
    // The offered lectures (the search aside) that are picked, in offered order.
    QList<MeetingProject *> pickedLectures() const;
    bool allVisiblePicked() const;
    // The same from lists already worked out, for a view that reads them all at once.
    QList<MeetingProject *> visibleOf(const QList<MeetingProject *> &offered) const;
    QList<MeetingProject *> pickedOf(const QList<MeetingProject *> &offered) const;
    bool allPicked(const QList<MeetingProject *> &visible) const;
    // How many rows the list shows.
    qsizetype shownRowCount() const;
    // 1 to 12 picked lectures.
    bool canMake() const;

    // --- Actions ---
    void setCategory(const QString &category);
    void setSearch(const QString &search);
    void clearSearch() { setSearch(QString()); }
    void pick(const MeetingProject &project, bool expand);
    void toggleLecture(const MeetingProject &project);
    void toggleChapterList(const MeetingProject &project);
    void toggleChapter(const QString &title, const MeetingProject &project);
    void toggleSelectAll();
    // The make action: nothing outside 1 to 12 picked lectures; else marks the state started and hands the request
    // to the generator, whose work goes on whatever becomes of the sheet. Returns the request made.
    std::optional<Request> makeReview();
    // The request the make action would send now; none outside 1 to 12 picked lectures.
    std::optional<Request> request() const;

    // The title of a set of these lectures (at least one), in the app language of the moment.
    static QString setTitle(const QList<MeetingProject *> &lectures, const QList<CourseCategory *> &categories);
    // The course of the new set: the filter when one is chosen; else the one course all picked lectures that have
    // one share, provided the first picked lecture has it.
    static std::optional<QString> newSetCategory(const QString &filter, const QList<MeetingProject *> &lectures);
    // A course id as the filter and the sets write it.
    static QString uuidText(const QUuid &id);
    // Spaces and tabs off both ends; line breaks stay.
    static QString trimmedSearch(const QString &search);
    static bool hasSummary(const MeetingProject &project);

Q_SIGNALS:
    void changed();

private:
    QList<Entry> entries(const QList<MeetingProject *> &lectures, const QList<CourseCategory *> &categories) const;

    LibraryStore *m_library;
    ReviewGenerator *m_generator;
    std::optional<QString> m_initialCategory;
    QString m_category;
    QSet<QUuid> m_picked;
    QHash<QUuid, QSet<QString>> m_chapters;
    QSet<QUuid> m_expanded;
    QString m_search;
    QUuid m_setID;
    bool m_started = false;
};

} // namespace pelko
