#pragma once
// Small pieces the timetable editor's views share: a capsule chip that can be ticked, a label-less plain button
// with its own text style and colour, and a field of plain text in the app font.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "core/date.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QDate;
class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QKeyEvent;
class QMargins;
class QScrollArea;
class QSize;
class QVBoxLayout;
class QDateEdit;
class QLineEdit;
class QTime;
class QTimeEdit;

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

// A capsule button of a sheet's footer, 38 high: the primary one white on the brand colour, the other on the
// hovered panel fill.
class TimetableFooterStyle : public ButtonStyle
{
public:
    explicit TimetableFooterStyle(bool primary) : m_primary(primary) {}
    std::optional<TextStyle> textStyle() const override;
    std::optional<qreal> height() const override { return 38; }
    std::optional<QColor> foreground(const ButtonState &) const override;
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override;

private:
    bool m_primary;
};

// The orange of warnings and notices.
QColor timetableOrange(qreal alpha = 1);

// A plain bounce button whose text keeps the given text style and colour, also across look changes.
StyledButton *makeTimetableTextButton(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &color,
                                      QWidget *parent);
// A frameless line edit of plain text in the app font, with a placeholder.
QLineEdit *makeTimetableField(const QString &placeholder, qreal size, FontWeight weight, QWidget *parent);
// A window-modal sheet of fixed size on the window background, which follows the look.
void setUpTimetableSheet(QDialog *sheet, const QString &name, const QSize &size);
// A vertical scroll area without frame or horizontal bar whose content is a column (`list`) on a clear ground.
QScrollArea *makeTimetableScrollList(QWidget *parent, const QMargins &margins, int spacing, QVBoxLayout *&list);
// The notice that AI read a document: sparkles and the text on an orange ground.
QWidget *makeTimetableAINotice(const QString &text, QWidget *parent);
// The rows "First day of term" and "Last day of term" with their pickers, set to the term; the last day offers
// nothing before the first.
void addTimetableTermDays(QBoxLayout *layout, QWidget *parent, qreal labelSize, Date termStart, Date termEnd,
                          QDateEdit *&firstDay, QDateEdit *&lastDay);
// A sheet's footer: Cancel, which rejects the sheet, and the primary `confirmText` beside it, equally wide.
QHBoxLayout *makeTimetableFooter(QDialog *sheet, const QString &confirmText, StyledButton *&cancel,
                                 StyledButton *&confirm);
// Return presses `confirm` and Escape `cancel`; false for any other key.
bool pressTimetableSheetKey(QKeyEvent *event, QAbstractButton *confirm, QAbstractButton *cancel);
// A date picker of the calendar day only, with a calendar pop-up, in the app-language locale.
QDateEdit *makeTimetableDayEdit(QWidget *parent);
// A 24-hour time field without arrows.
QTimeEdit *makeTimetableTimeEdit(QWidget *parent);
// Minutes after midnight as a time of day (wrapping past midnight).
QTime timetableTimeOfDay(qint64 minutes);
// The local calendar day of a moment, and the moment that day begins in the current time zone.
QDate timetableLocalDay(Date date);
Date timetableDayStart(const QDate &day);

} // namespace pelko
