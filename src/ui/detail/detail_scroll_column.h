#pragma once
// The scrolling column the detail page's tabs are built from: a leading-aligned column of rows under a top
// margin (the title block and the tab bar lie over it), reporting its scroll distance to the page's title layer
// and scrolling an anchored row to the centre. Rows that name an anchor are AnchoredText: text with the
// find-in-page query highlighted, drawn as the active match when its anchor is the current match's.
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <functional>

class QScrollBar;
class QVBoxLayout;

namespace pelko {

class SpringAnimation;

class AnchoredText : public QLabel
{
    Q_OBJECT
public:
    AnchoredText(const QString &anchor, const QString &text, qreal size, QWidget *parent = nullptr);

    QString anchor() const { return objectName(); }
    // Further anchors the text answers to (an element shown once for several matched items).
    void setAliases(const QStringList &aliases) { m_aliases = aliases; }
    bool answersTo(const QString &anchor) const;
    QString plainText() const { return m_text; }
    void setHighlight(const QString &query, const QString &activeAnchor);
    bool isActiveMatch() const { return m_active; }
    // Points added between lines, beyond the font's own line distance; none under the last line.
    void setExtraLineSpacing(qreal points);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void render();
    // What Qt's line distance puts under the last line too, which the label leaves out of its height.
    int trailingSpacing() const;

    QString m_text;
    qreal m_lineSpacing = 0;
    QStringList m_aliases;
    QString m_query;
    bool m_active = false;
};

class DetailScrollColumn : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1180;

    // `sink` receives the scroll distance from the resting position; none reports nothing.
    DetailScrollColumn(std::function<void(qreal)> sink, int spacing, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    void addRow(QWidget *row);
    // The room left above the column for the layers drawn over it.
    void setTopMargin(int margin);
    int topMargin() const { return m_topMargin; }
    // The room left above the scroll indicator (the tab bar lies over it; the title scrolls away).
    void setIndicatorTopMargin(int margin);
    int indicatorTopMargin() const { return m_indicatorTop; }
    // The indicator drawn in place of the area's own bar, which cannot start below a margin.
    QScrollBar *indicator() const { return m_indicator; }

    QWidget *rowWithAnchor(const QString &anchor) const;
    // Centres the row with that anchor, along the scroll spring; nothing without such a row.
    void scrollToAnchor(const QString &anchor, bool animated = true);
    void setHighlight(const QString &query, const QString &activeAnchor);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeIndicator();

    QScrollBar *m_indicator;
    int m_indicatorTop = 0;
    QWidget *m_inner;
    QWidget *m_spacer;
    QVBoxLayout *m_column;
    int m_topMargin = 0;
    SpringAnimation *m_scroll = nullptr;
};

} // namespace pelko
