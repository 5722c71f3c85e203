#pragma once
// The tick box of the tips-and-offers e-mail: the whole row (symbol and text) is one checkable button with one
// accessible name. It starts as it is told; a click flips it with the shared spring.
#include <QAbstractButton>

namespace pelko {

class SpringAnimation;

class MarketingOptInRow : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal kSymbolSize = 20;
    static constexpr qreal kTextSize = 12;
    static constexpr int kSpacing = 10;

    explicit MarketingOptInRow(bool checked = false, QWidget *parent = nullptr);

    // The row's text and its accessible name (the text without its last sentence).
    static QString text();
    static QString accessibleLabel();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRectF textRect(int width) const;
    void applyLabels();

    // 0 unticked ... 1 ticked, moving on the spring.
    qreal m_tick = 0;
    SpringAnimation *m_flip;
};

} // namespace pelko
