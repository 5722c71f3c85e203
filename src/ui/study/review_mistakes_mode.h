#pragma once
// The History mode of an open review set: one page of what to go over again — the questions missed in the quiz
// (now and in earlier versions of the set), the cards to relearn, every question with the saved answer, and the
// starred cards. Everything is derived afresh from the review store on every change of it, so ratings, a finished
// quiz or a synchronised change show at once; the only write here is taking a star off. Texts are shown as they
// stand in the set and its archive, as plain text, without a translation.
#include "review/review_progress.h"
#include "review/review_set.h"
#include "ui/kit/adaptive_color.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace pelko {

class ReviewStore;
class ReviewUI;

// The page of a set's missed questions, cards to relearn, all questions and starred cards. Inside a scrolling
// page the rows are built as they come into view, a step at a time, so that a set of any length opens with about a
// screenful of them; outside one every row is built when the page is shown.
class ReviewMistakesMode : public QWidget
{
    Q_OBJECT
public:
    // Rows (and section headers) built at a time.
    static constexpr qsizetype kRowsPerStep = 40;

    struct MissedItem {
        // "q" + index for a missed question of the quiz, "h" + place for an archived one, "a" + index in the list
        // of all questions.
        QString id;
        ReviewQuestion q;
        std::optional<qint64> picked;
        bool operator==(const MissedItem &) const = default;
    };
    struct CardItem {
        // The card's id for a card of the set, "h" + place for an archived one.
        QString id;
        ReviewCard card;
        ReviewCardState state;
        bool archived = false;
        bool operator==(const CardItem &) const = default;
    };
    struct Lists {
        QList<MissedItem> missed;
        QList<CardItem> relearn;
        QList<MissedItem> allQuestions;
        QList<CardItem> starred;
        bool isEmpty() const
        {
            return missed.isEmpty() && relearn.isEmpty() && allQuestions.isEmpty() && starred.isEmpty();
        }
    };
    enum class Role : quint8 { relearn, starred };

    using OpenCard = std::function<void(const QString &cardID)>;

    ReviewMistakesMode(const ReviewSet &set, ReviewStore &store, ReviewUI *ui, OpenCard openCard,
                       QWidget *parent = nullptr);

    static Lists lists(const ReviewStore &store, const ReviewSet &set);

    void setSet(const ReviewSet &set);
    // Expands a closed row and closes an open one; keys of rows that are gone stay and do nothing.
    void toggle(const QString &key);
    const QSet<QString> &openKeys() const { return m_open; }

    // Views, for tests and pictures. Rows are found by section ("missed", "relearn", "all", "starred") and the
    // row's id; none when the row is not shown.
    QWidget *row(const QString &section, const QString &id) const { return m_rows.value(section + u'/' + id); }
    QWidget *emptyState() const { return m_empty; }
    QStringList rowIDs(const QString &section) const;
    // Rows and headers still to be built.
    qsizetype pendingRows() const { return m_pending.size(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // One row or section header of the page, built when it comes into view; `key` is empty for a header.
    struct Entry {
        QString key;
        std::function<QWidget *()> make;
    };
    void rebuild();
    // Builds the next step of rows, before the closing stretch.
    void buildStep();
    // Builds steps while the scrolling page shows its end, and follows its scrolling.
    void fillToView();
    QWidget *makeHeader(const QString &title, qsizetype count, bool spaced);
    QWidget *makeQuestionRow(const MissedItem &item);
    QWidget *makeCardRow(const CardItem &item, Role role);
    // The title, the badge and the turning chevron, as a button that opens and closes the row under `key`.
    QWidget *makeDisclosure(QWidget *parent, const QString &title, const QString &icon, const AdaptiveColor &tint,
                            const QString &key);

    ReviewSet m_set;
    ReviewStore &m_store;
    QPointer<ReviewUI> m_ui;
    OpenCard m_openCard;
    QSet<QString> m_open;
    QVBoxLayout *m_column;
    QWidget *m_empty = nullptr;
    QHash<QString, QWidget *> m_rows;
    QList<Entry> m_pending;
    // Rows built so far since the last change of set; kept across rebuilds so rows once shown stay.
    qsizetype m_built = 0;
    QPointer<QScrollBar> m_followed;
};

} // namespace pelko
