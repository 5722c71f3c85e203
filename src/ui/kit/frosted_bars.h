#pragma once
// A scrolling list with a bar pinned above it and one below it, the list scrolling underneath both. Behind the
// bottom bar a frosted fade reaches a little above it; the top bar has none. The list's content should leave room
// for the bars (topInset, bottomInset) so its ends can scroll clear of them.
#include <QPointer>
#include <QWidget>

namespace pelko {

class ProgressiveFrost;

class FrostedBars : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kBottomFrostStrength = 0.7;

    // Takes all three; `top` and `bottom` may be null.
    FrostedBars(QWidget *content, QWidget *top, QWidget *bottom, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    int topInset() const { return m_topInset; }
    int bottomInset() const { return m_bottomInset; }
    ProgressiveFrost *bottomFrost() const { return m_frost; }

Q_SIGNALS:
    void insetsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    int barHeight(QWidget *bar) const;

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_top;
    QPointer<QWidget> m_bottom;
    ProgressiveFrost *m_frost;
    int m_topInset = 0;
    int m_bottomInset = 0;
};

} // namespace pelko
