#pragma once
// Where a recording's card offers its suggested course: a chip, made by the card, shown while the recording has a
// suggested course name ("autoFile.suggest.<id>" in the user defaults) and is in no folder. It follows that key
// wherever it is written, so the chip comes and goes with the suggestion. Accepting files the recording, with
// every other recording waiting for the same course, into the course's folder and offers Undo in a toast;
// dismissing turns the suggestion down for good. The chip fades in when it comes and out when it goes, along the
// standard spring (at once with reduce motion on or unseen).
#include "core/next_turn_call.h"
#include "library/library_store.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

class SpringAnimation;

class CourseSuggestionSlot : public QWidget
{
    Q_OBJECT
public:
    using Counts = QHash<QString, qint64>;
    // Makes the visible chip from the course name, the number of recordings waiting for it (at least 1) and the
    // two actions. The slot owns what it returns.
    using ChipFactory = std::function<QWidget *(const QString &course, qint64 count, std::function<void()> accept,
                                                std::function<void()> dismiss)>;

    static constexpr double kToastSeconds = 6;

    // `counts` holds the numbers of recordings per suggested course when the card already knows them.
    CourseSuggestionSlot(MeetingProject *project, LibraryStore *context, std::optional<Counts> counts,
                         ChipFactory chip, QWidget *parent = nullptr);

    MeetingProject *project() const { return m_project; }
    // The suggested course name; empty for none.
    QString suggested() const;
    void setCounts(std::optional<Counts> counts);

    // The chip on show, or null.
    QWidget *chip() const { return m_chip; }
    QString chipCourse() const { return m_chipCourse; }
    qint64 chipCount() const { return m_chipCount; }

    // The chip's two actions.
    void accept();
    void dismiss();

Q_SIGNALS:
    // A chip came, went or was made anew; with none the slot takes no room.
    void chipChanged();

private:
    void sync();
    qint64 count(const QString &course) const;
    // Takes the chip away, fading it out first when `animated` and motion can be seen.
    void removeChip(bool animated);
    bool moves() const;
    // Ends a fade under way: a chip fading out goes, the chip on show stands at full opacity.
    void finishFade();
    // Other recordings' suggestions change how many wait for this course.
    void scheduleRecount();

    QPointer<MeetingProject> m_project;
    QPointer<LibraryStore> m_context;
    QString m_key;
    QString m_suggestionPrefix;
    NextTurnCall m_recount{this, [this] { sync(); }};
    std::optional<Counts> m_counts;
    ChipFactory m_factory;
    QPointer<QWidget> m_chip;
    // The chip fading out after it was taken away.
    QPointer<QWidget> m_leaving;
    SpringAnimation *m_fade = nullptr;
    QString m_chipCourse;
    qint64 m_chipCount = 0;
};

} // namespace pelko
