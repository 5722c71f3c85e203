#pragma once
// Small pieces the timetable editor's views share: a capsule chip that can be ticked, a label-less plain button
// with its own text style and colour, and a field of plain text in the app font.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace pelko {

class StyledButton;

// A weekday chip: a capsule in the brand colour when ticked, a faint one when not; its text shrinks to fit.
class TimetableDayChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TimetableDayChip(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A rounded ground behind a group of views, in a fill that follows the look.
class TimetablePanel : public QWidget
{
public:
    TimetablePanel(std::function<QColor()> fill, qreal radius, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_fill;
    qreal m_radius;
};

// A symbol drawn in a colour that follows the look, centred in a square of `side` points at `symbolSize`.
class TimetableSymbolView : public QWidget
{
public:
    TimetableSymbolView(const QString &name, qreal side, qreal symbolSize, std::function<QColor()> color,
                        QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_symbolSize;
    std::function<QColor()> m_color;
};

// The orange of warnings and notices.
QColor timetableOrange(qreal alpha = 1);

// A plain bounce button whose text keeps the given text style and colour, also across look changes.
StyledButton *makeTimetableTextButton(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &color,
                                      QWidget *parent);
// A frameless line edit of plain text in the app font, with a placeholder.
QLineEdit *makeTimetableField(const QString &placeholder, qreal size, FontWeight weight, QWidget *parent);

} // namespace pelko
