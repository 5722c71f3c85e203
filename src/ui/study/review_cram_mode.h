#pragma once
// The Cram mode of an open review set: one page to read shortly before an exam. A set with cram sections shows them
// in the language the set is shown in, followed by what is due soon; without sections the page is put together on
// the device from the AI summaries of the set's lectures: their must-know points (exam points first), conclusion and
// important items due from today on. Points open the recording they came from. Summary and section texts come from
// models and are shown as plain text. The mode writes nothing.
#include "model/action_item.h"
#include "model/meeting_summary.h"
#include "review/review_set.h"
#include "ui/kit/app_font.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QScrollBar>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace pelko {

class LibraryStore;
class ReviewTranslator;
class ReviewUI;

// Inside a scrolling page the sections are built as they come into view, a step at a time, so that a set of any
// length opens with about a screenful of them; outside one every section is built when the page is shown.
class ReviewCramMode : public QWidget
{
    Q_OBJECT
public:
    // Rows (section headers, points and questions) built at a time, at least one section.
    static constexpr qsizetype kRowsPerStep = 40;

    struct Point {
        // The place among the lecture's marked points, or the section's title for a point taken without a marker.
        QString id;
        QString text;
        bool exam = false;
        std::optional<QString> chapter;
        bool operator==(const Point &) const = default;
    };
    struct Lecture {
        QUuid id;
        QString title;
        QList<Point> points;
        QString conclusion;
        QList<ActionItem> due;
        bool hasContent() const { return !points.isEmpty() || !conclusion.isEmpty() || !due.isEmpty(); }
    };

    // `library`, `translator` and `ui` may be null: no lectures, the sections as written, points that open nothing.
    ReviewCramMode(const ReviewSet &set, LibraryStore *library, ReviewTranslator *translator, ReviewUI *ui,
                   QWidget *parent = nullptr);

    // One recording's overview from its summary; `today` is "yyyy-MM-dd".
    static Lecture lectureFrom(const QUuid &id, const QString &recordingTitle, const MeetingSummary &summary,
                               const QString &today);

    void setSet(const ReviewSet &set);
    // Reads the lectures again from the library; runs each time the mode comes on screen.
    void load();
    bool isLoaded() const { return m_loaded; }
    const QList<Lecture> &lectures() const { return m_lectures; }
    // The set's sections as shown, without those that have no points.
    QList<ReviewCramSection> shownSections() const;

    // Views, for tests and pictures.
    QLabel *emptyMessage() const { return m_emptyMessage; }
    QList<QAbstractButton *> pointButtons() const;
    // The task texts of each "Coming Up" block, in page order.
    QList<QStringList> comingUpBlocks() const;
    QStringList lectureTitles() const;
    // Sections still to be built.
    qsizetype pendingSections() const { return m_pending.size(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    // Builds the next step of sections (and the Coming Up block after the last one), before the closing stretch.
    void buildStep();
    // Builds steps while the scrolling page shows its end, and follows its scrolling.
    void fillToView();
    QWidget *makeSection(const ReviewCramSection &section);
    QWidget *makeLecture(const Lecture &lecture, bool titled);
    QWidget *makeComingUp(const QList<ActionItem> &items);
    QAbstractButton *makePointRow(QWidget *parent, bool exam, const std::optional<QString> &kindLabel,
                                  const QString &text, FontWeight weight, const QString &detail);

    ReviewSet m_set;
    QPointer<LibraryStore> m_library;
    QPointer<ReviewTranslator> m_translator;
    QPointer<ReviewUI> m_ui;
    QList<Lecture> m_lectures;
    bool m_loaded = false;
    QVBoxLayout *m_column;
    QLabel *m_emptyMessage = nullptr;
    QList<ReviewCramSection> m_pending;
    // What is due soon, shown after the last section once it is built.
    QList<ActionItem> m_pendingDue;
    // Rows built so far since the last change of set; kept across rebuilds so rows once shown stay.
    qsizetype m_built = 0;
    QPointer<QScrollBar> m_followed;
};

} // namespace pelko
