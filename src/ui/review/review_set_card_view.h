#pragma once
// One review set on the set list: its kind, title, today's due cards, course, size (or that it is being made) and
// last quiz result, painted on a card. A click opens the set; the context menu opens its cards or quiz, renames it
// or deletes it. Every text is painted as plain text.
#include "review/review_set.h"
#include "ui/review/review_view_context.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

class QMenu;

namespace pelko {

// The course shown on a card, copied from the library's record.
struct ReviewCardCourse {
    QString name;
    std::optional<qint64> colorIndex;
    bool operator==(const ReviewCardCourse &) const = default;
};

class ReviewSetCardView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kInset = 16;
    static constexpr qreal kRowSpacing = 8;
    static constexpr qreal kCornerRadius = 14;
    static constexpr qreal kBadgeHeight = 22;
    static constexpr int kTitleLines = 2;

    ReviewSetCardView(const ReviewViewContext &context, const ReviewSet &set,
                      const std::optional<ReviewCardCourse> &course, QWidget *parent = nullptr);

    const ReviewSet &set() const { return m_set; }
    void setSet(const ReviewSet &set, const std::optional<ReviewCardCourse> &course);
    const std::optional<ReviewCardCourse> &course() const { return m_course; }

    // What the card shows now.
    QString symbolName() const;
    QString statusText() const;
    std::optional<QString> lastScoreText() const;
    std::optional<QString> dueText() const;
    // The title's lines at `width`: two at most, the second cut with an ellipsis when more would follow.
    static QStringList titleLines(const QString &title, qreal width);
    // The card's height at `width` for a title and whether it carries a due badge.
    static int heightFor(const QString &title, bool hasBadge, int width);
    // What a title's line count at any width can be told from, measured once: a long list measures every title
    // again at each width its layout tries, and shaping the text was nearly all of that. Where the advances settle
    // the count beyond doubt it is taken from them, else the title is laid out as titleLines does.
    struct TitleMeasure {
        QFont font;
        qreal advance = 0;
        qreal trimmedAdvance = 0; // without trailing white space
        bool breaksAfterFirstWord = false; // a break after the first word is certain
        qreal margin = 0;         // what a line's fit may differ from its advance by (the glyphs' overhang)
        bool layoutOnly = false;  // a forced break, a tab or a format character: only a layout can tell
    };
    static TitleMeasure measureTitle(const QString &title);
    // Whether a measure was made with the title font in use now.
    static bool measureHolds(const TitleMeasure &measure);
    static int heightFor(const QString &title, const TitleMeasure &measure, bool hasBadge, int width);

    // The context menu as the card offers it; the caller owns it.
    QMenu *makeContextMenu(QWidget *parent);
    // The Rename item: the alert with the set's title in its field.
    void startRename();

    // 0 (entering) ... 1 (in place): the card is scaled from 96 % and faded.
    qreal presence() const { return m_presence; }
    void setPresence(qreal presence);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void open(bool quiz);
    qreal badgeWidth(const QString &text) const;

    ReviewViewContext m_context;
    ReviewSet m_set;
    std::optional<ReviewCardCourse> m_course;
    qreal m_presence = 1;
    bool m_pressed = false;
};

} // namespace pelko
