#pragma once
// What the settings' sheets are built from: text in an app text style and a themed colour (optionally with extra
// line spacing and selectable), the rounded panels and cards they sit on, and the header row of a title with the
// round close button.
#include "ui/account/account_text.h"
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMargins>
#include <QScrollArea>
#include <QWidget>
#include <functional>

namespace pelko {

class SheetIconButton;

// A colour read again whenever the colours change (the brand colour follows the theme).
using ColorSource = AccountText::ColorSource;

// Account text that can also be selected and drawn with extra space between its lines.
class SheetText : public AccountText
{
    Q_OBJECT
public:
    SheetText(TextStyle style, ColorSource color, QWidget *parent = nullptr);

    // Adds that many points between lines.
    void setLineSpacing(qreal points);
    void setSelectable(bool selectable);
    // The text as written, whatever it is shown as.
    void setPlainText(const QString &text);
    const QString &plainText() const { return m_plain; }

private:
    void render();

    QString m_plain;
    qreal m_lineSpacing = 0;
};

// A sheet's page: its background to the edges, and Escape running the close action when it has one (without one
// the key goes on to the sheet, which leaves closing to its presenter).
class SheetPage : public QWidget
{
    Q_OBJECT
public:
    SheetPage(std::function<void()> onClose, ColorSource background, QWidget *parent = nullptr);

    const std::function<void()> &closeAction() const { return m_onClose; }

protected:
    // Lays the page out as a sheet is: the header row over the scroll area, which takes the rest.
    void stackHeaderAndScroll(QWidget *header, QScrollArea *scroll);
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onClose;
    ColorSource m_background;
};

// A rounded rectangle of continuous corners behind its children, filled and optionally outlined inside.
class SheetPanel : public QWidget
{
    Q_OBJECT
public:
    SheetPanel(qreal cornerRadius, ColorSource fill, QWidget *parent = nullptr);
    // A line of `width` points inside the edge.
    void setOutline(ColorSource color, qreal width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    ColorSource m_fill;
    ColorSource m_outline;
    qreal m_outlineWidth = 0;
};

// The header row of a sheet: the title (centred, or at the leading edge with the free width after it) and, when
// `onClose` is set, the round "xmark" button labelled "关闭" / "Close" at the trailing edge.
class SheetHeader : public QWidget
{
    Q_OBJECT
public:
    SheetHeader(const QString &title, TextStyle style, bool centred, const QMargins &margins,
                std::function<void()> onClose, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    SheetIconButton *closeButton() const { return m_close; }

private:
    QLabel *m_title;
    SheetIconButton *m_close = nullptr;
};

// A button made of other widgets (texts that take no clicks of their own): the whole row is where a click counts.
// With `bounces` it shrinks while held and springs back, as the plain bounce style does. Unless given a name, it is
// announced by the texts it shows.
class SheetRowButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SheetRowButton(bool bounces, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshDerivedName();

    class PressBounce *m_bounce = nullptr;
    QString m_derivedName;
};

// A one-point line across its width, `inset` points in from the leading edge.
class SheetDivider : public QWidget
{
    Q_OBJECT
public:
    explicit SheetDivider(int inset = 0, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_inset;
};

// A symbol of symbolIcon() at a size, in a themed colour, turned by `turn` half turns (the disclosure chevron).
class SheetSymbol : public QWidget
{
    Q_OBJECT
public:
    SheetSymbol(const QString &name, qreal size, ColorSource color, QWidget *parent = nullptr);

    void setTurn(qreal turn);
    qreal turn() const { return m_turn; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_size;
    ColorSource m_color;
    qreal m_turn = 0;
};

// The vertical scroll area under a sheet's header: no frame, no horizontal bar, and the sheet's background
// showing through (a scroll area would fill its content with the palette's window colour).
class SheetScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit SheetScrollArea(QWidget *parent = nullptr);
    // Owned by the area; laid out at the area's width.
    void setContent(QWidget *content);
};

// The close text every sheet's close button carries.
QString sheetCloseLabel();

} // namespace pelko
