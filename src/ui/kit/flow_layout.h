#pragma once
// A layout that places its items left to right at their preferred sizes and wraps them into rows. Rows are
// left-aligned and items top-aligned in their row; nothing is ever shrunk, so an item wider than the row sits alone
// on its row and overflows it.
#include <QLayout>
#include <QList>

namespace pelko {

class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    explicit FlowLayout(QWidget *parent = nullptr, qreal spacing = 8);
    ~FlowLayout() override;

    // Between items in a row and between rows.
    qreal flowSpacing() const { return m_spacing; }
    void setFlowSpacing(qreal spacing);

    // The size the items take in rows no wider than `limit` (< 0: no limit, one row): the limit itself across
    // when one is given, else the widest row.
    static QSizeF measure(const QList<QSizeF> &sizes, qreal limit, qreal spacing);
    // Where each item's top-left corner goes inside `bounds`.
    static QList<QPointF> place(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

protected:
    // The preferred sizes of the shown items, in order.
    QList<QSizeF> itemSizes() const;

private:

    QList<QLayoutItem *> m_items;
    qreal m_spacing;
};

} // namespace pelko
