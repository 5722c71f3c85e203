#include "core/dialog_center.h"
#include "kit_looks.h"
#include "menu_icon_contrast.h"
#include "support/animation_stepper.h"
#include "support/log_capture.h"
#include "support/screen_check.h"
#include "support/test_registry.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/page_header.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"

#include <QApplication>
#include <QCheckBox>
#include <QPen>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QLoggingCategory>
#include <QColor>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QTest>
#include <QUuid>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {
namespace screen_check_test {

// A symbol drawn in one fixed colour, whatever the look.
class FixedColourStyle final : public IconButtonStyle
{
public:
    explicit FixedColourStyle(QColor color) : IconButtonStyle(28), m_color(color) {}
    std::optional<QColor> foreground(const ButtonState &) const override { return m_color; }

private:
    QColor m_color;
};

// A quiet button whose label, while the button is off, is drawn barely apart from the window behind it.
class FaintWhenOffStyle final : public SecondaryButtonStyle
{
public:
    explicit FaintWhenOffStyle(QColor off) : m_off(off) {}
    std::optional<QColor> foreground(const ButtonState &state) const override
    {
        return state.enabled ? SecondaryButtonStyle::foreground(state) : m_off;
    }

private:
    QColor m_off;
};

// A brand capsule that, while off, keeps its white label and fades its fill (white on it reads under 2:1).
class FadingFillStyle final : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{14, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return 36; }
    std::optional<QColor> foreground(const ButtonState &) const override { return QColor(Qt::white); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().withOpacity(state.enabled ? 1.0 : 0.4).color());
        painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    }
};

// A symbol in a fixed colour inside a dark ring drawn close round it.
class RingedStyle final : public IconButtonStyle
{
public:
    explicit RingedStyle(QColor symbol) : IconButtonStyle(0), m_symbol(symbol) {}
    std::optional<qreal> height() const override { return std::nullopt; }
    std::optional<qreal> fixedWidth() const override { return std::nullopt; }
    std::optional<QColor> foreground(const ButtonState &) const override { return m_symbol; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setPen(QPen(QColor(20, 20, 20), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(rect.adjusted(1, 1, -1, -1));
    }

private:
    QColor m_symbol;
};

// Shows `model` as a dialog card on `window` and names the card, its entry settled.
void showCardNamed(QWidget *window, const DialogModel &model, const QString &name)
{
    DialogHost *host = DialogHost::showOnWindow(model, window);
    QWidget *card = host->card();
    card->setObjectName(name);
    test::stepAnimations(host, 1500);
    test::stepAnimations(card, 1500);
}

// A sign-in capsule that keeps its blue fill and declares a white label whether on or off.
class BlueCapsuleStyle final : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 16; }
    std::optional<qreal> height() const override { return 40; }
    std::optional<QColor> foreground(const ButtonState &) const override { return QColor(Qt::white); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x34, 0x78, 0xf6));
        painter.drawRoundedRect(rect, 10, 10);
    }
};

// A label for a button's content (setContent), white while on; `off` is its ink while the button is off.
QLabel *contentLabel(const QString &text, QColor off = Qt::white)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    // Drawn in its window text colour, as the program's labels inside buttons ask to be.
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, off);
    label->setPalette(palette);
    return label;
}

// A line of text the widget draws itself and notes, as the program's painted rows do: in its whole width, cut with
// an ellipsis where it does not fit, or (`cutAt`) cut for a width it was wrongly told.
class PaintedLine final : public QWidget
{
public:
    explicit PaintedLine(QString text, qreal cutAt = -1) : m_text(std::move(text)), m_cutAt(cutAt)
    {
        setMinimumSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        return {std::min(200, int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 2), 24};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF room(rect());
        const QString shown =
            QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, m_cutAt < 0 ? room.width() : m_cutAt);
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, shown);
        PaintedText::noteLine(painter, room, font(), m_text, shown);
    }

private:
    QString m_text;
    qreal m_cutAt;
};

// A text the widget wraps and draws itself, noting what it needs at its width.
class PaintedBlock final : public QWidget
{
public:
    explicit PaintedBlock(QString text) : m_text(std::move(text)) {}
    QSize sizeHint() const override { return {200, 40}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF room(rect());
        painter.drawText(room, Qt::TextWordWrap, m_text);
        const QRectF needed =
            QFontMetricsF(font()).boundingRect(QRectF(0, 0, room.width(), 1e6), Qt::TextWordWrap, m_text);
        PaintedText::noteWrapped(painter, room, font(), m_text, m_text, needed.height());
    }

private:
    QString m_text;
};

// A card that opens something when clicked, as the pointing hand over it tells.
QWidget *clickableCard()
{
    auto *card = new QWidget;
    card->setCursor(Qt::PointingHandCursor);
    card->setMinimumSize(40, 24);
    return card;
}

// A widget that paints with a painter it never began: QPainter says so on every paint.
class FaultyPainting final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter;
        painter.setPen(Qt::red);
    }
};

// A faint circle on a clear background, as the tutorial's tap hint is drawn.
class TranslucentDot final : public QWidget
{
public:
    TranslucentDot() { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 36));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// A tool button that draws its own face, without text or icon of Qt's.
class PaintedChip final : public QToolButton
{
    Q_OBJECT
public:
    QSize sizeHint() const override { return {80, 24}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
    }
};

// A drawing that scales to the room it is given: it asks for 200 px of height and needs none.
class ScalingStage final : public QWidget
{
public:
    ScalingStage() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding); }
    QSize sizeHint() const override { return {200, 200}; }
};

// A column of a title that wraps over `part`, held at `height`.
QWidget *wrappedTitleOver(QWidget *part, int height)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new TextLabel;
    title->setWordWrap(true);
    title->setText(u"A title that wraps to two lines in a narrow window"_s);
    layout->addWidget(title);
    layout->addWidget(part, 1);
    column->setFixedHeight(height);
    return column;
}

// A window 320 px wide and as tall as its content asks at that width.
void fitTo320(QWidget *window)
{
    QLayout *layout = window->layout();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(320) : 0;
    window->resize(320, std::max(height, layout->totalSizeHint().height()));
}

// A list with more rows than show, named for the accessibility rules.
QListWidget *longList()
{
    auto *list = new QListWidget;
    list->setAccessibleName(u"Rows"_s);
    for (int i = 0; i < 30; ++i)
        list->addItem(u"Row %1"_s.arg(i));
    return list;
}

// A window of what the check passes: a title, a message that wraps, a button with a text, a named icon button, a
// check box and Chinese in a Latin face (the face has no Chinese, the fallback Qt picks draws it).
std::unique_ptr<QWidget> cleanWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(u"cleanWindow"_s);
    auto *layout = new QVBoxLayout(window.get());
    auto *title = new TextLabel;
    title->setText(u"A title"_s);
    layout->addWidget(title);
    // A page's header cuts a long title and subtitle with an ellipsis by design.
    layout->addWidget(new PageHeader(u"A page title far too long for a narrow window"_s,
                                     u"And a subtitle that goes on well past the window's edge"_s, nullptr));
    // A row whose text wraps: wide, it needs fewer lines than its layout's least size reckons at its narrowest.
    auto *row = new QWidget;
    auto *rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *message = new TextLabel;
    message->setWordWrap(true);
    message->setText(u"A message long enough to take two lines in a narrow window, wrapped at its words."_s);
    rowLayout->addWidget(message);
    layout->addWidget(row);
    layout->addWidget(new StyledButton(std::make_unique<PrimaryButtonStyle>(), u"Continue"_s));
    // Disabled filled buttons fade their surface alone, the label kept: that fade is what tells they are off.
    for (StyledButton *off : {new StyledButton(std::make_unique<PrimaryButtonStyle>(), u"Save"_s),
                              new StyledButton(std::make_unique<FadingFillStyle>(), u"Add"_s)}) {
        off->setEnabled(false);
        layout->addWidget(off);
    }
    // In a row: a named icon button, a disabled capsule whose content keeps the label it has while on, a named card showing a line it
    // draws itself, which fits, and a named field.
    auto *parts = new QHBoxLayout;
    parts->addWidget(new SheetIconButton(u"xmark"_s, u"Close"_s, [] {}));
    auto *signIn = new StyledButton(std::make_unique<FadingFillStyle>());
    signIn->setContent(contentLabel(u"Sign In"_s));
    signIn->setEnabled(false);
    parts->addWidget(signIn);
    QWidget *card = clickableCard();
    card->setAccessibleName(u"Open the recording"_s);
    auto *cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(new PaintedLine(u"Painted"_s));
    parts->addWidget(card);
    auto *field = new QLineEdit;
    field->setAccessibleName(u"Email"_s);
    parts->addWidget(field);
    layout->addLayout(parts);
    auto *remember = new QCheckBox(u"Remember me"_s);
    remember->setChecked(true);
    layout->addWidget(remember);
    auto *chinese = new QLabel(u"中文标题"_s);
    chinese->setObjectName(u"latinFaceChinese"_s);
    chinese->setFont(QFont(u"DejaVu Sans"_s));
    layout->addWidget(chinese);
    layout->addWidget(new FittedText(TextStyle{15, FontWeight::semibold}, primaryTextColor(), 2));
    // A wrapping title over a stage that scales, given less than the stage asks for but all the title needs.
    layout->addWidget(wrappedTitleOver(new ScalingStage, 120));
    // The spin box's editor is announced as the box; a tool button that paints its own face asks for no icon.
    auto *count = new QSpinBox;
    count->setAccessibleName(u"Count"_s);
    layout->addWidget(count);
    auto *chip = new PaintedChip;
    chip->setAccessibleName(u"Language"_s);
    layout->addWidget(chip);
    // A scroll area's content shorter than the area, left see-through after setWidget (which turns its fill on),
    // and a list that takes the room of its panel.
    auto *area = new QScrollArea;
    area->setFixedHeight(120);
    auto *content = new QLabel(u"Short content"_s);
    area->setWidget(content);
    content->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    layout->addWidget(area);
    auto *panel = new QWidget;
    panel->setFixedHeight(140);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(longList(), 1);
    panelLayout->addStretch(0);
    layout->addWidget(panel);
    fitTo320(window.get());
    return window;
}

struct Fault {
    const char *name;
    const char *rule;
    const char *widget;
    // Puts the fault in `window` (shown after); answers the other windows it opened.
    std::function<QList<QWidget *>(QWidget *window)> make;
};

void addToWindow(QWidget *window, QWidget *widget)
{
    window->layout()->addWidget(widget);
}

const QList<Fault> &faults()
{
    static const QList<Fault> table{
        {"dialog card without a width", "card-size", "emptyCard",
         [](QWidget *window) -> QList<QWidget *> {
             // A dialog that asks for no width: its card has no area, and its host dims the whole window.
             DialogModel model{QUuid::createUuid(), u"Nothing of this shows"_s, u"Not a word."_s,
                               {DialogAction{QUuid::createUuid(), u"OK"_s, DialogAction::Kind::normal, {}}}};
             model.width = 0;
             showCardNamed(window, model, u"emptyCard"_s);
             return {};
         }},
        {"dialog card taller than its window", "card-outside-window", "tallCard",
         [](QWidget *window) -> QList<QWidget *> {
             // A message longer than the window is tall: the card hangs past the window's bottom, its buttons
             // with it.
             QString message;
             for (int i = 0; i < 120; ++i)
                 message += u"A sentence of the notice that goes on. "_s;
             const DialogModel model{QUuid::createUuid(), u"A long notice"_s, message,
                                     {DialogAction{QUuid::createUuid(), u"OK"_s, DialogAction::Kind::normal, {}}}};
             showCardNamed(window, model, u"tallCard"_s);
             return {};
         }},
        {"label cut", "text-cut", "cutLabel",
         [](QWidget *window) -> QList<QWidget *> {
             auto *label = new TextLabel;
             label->setObjectName(u"cutLabel"_s);
             label->setText(u"A title much wider than its room"_s);
             label->setFixedWidth(60);
             addToWindow(window, label);
             return {};
         }},
        {"wrapped label with too few lines", "text-cut", "shortLabel",
         [](QWidget *window) -> QList<QWidget *> {
             auto *label = new TextLabel;
             label->setObjectName(u"shortLabel"_s);
             label->setWordWrap(true);
             label->setText(u"A message that wraps to many more lines than the label's one line of height holds"_s);
             label->setFixedHeight(QFontMetrics(label->font()).height());
             addToWindow(window, label);
             return {};
         }},
        {"fitted text ending in an ellipsis", "text-cut", "cutFitted",
         [](QWidget *window) -> QList<QWidget *> {
             auto *text = new FittedText(TextStyle{15, FontWeight::semibold}, primaryTextColor(), 1);
             text->setObjectName(u"cutFitted"_s);
             text->setText(u"A card title that cannot stay whole on one line of this width"_s);
             addToWindow(window, text);
             return {};
         }},
        {"one-line text ending in an ellipsis", "text-cut", "cutLine",
         [](QWidget *window) -> QList<QWidget *> {
             auto *text = new OneLineText(u"A section title wider than its room"_s, TextStyle{15, FontWeight::semibold},
                                          primaryTextColor());
             text->setObjectName(u"cutLine"_s);
             text->setFixedWidth(50);
             addToWindow(window, text);
             return {};
         }},
        {"button text cut", "text-cut", "narrowButton",
         [](QWidget *window) -> QList<QWidget *> {
             auto *button = new StyledButton(std::make_unique<PrimaryButtonStyle>(), u"Download everything"_s);
             button->setObjectName(u"narrowButton"_s);
             button->setFixedWidth(50);
             addToWindow(window, button);
             return {};
         }},
        {"button label in its padding", "text-cut", "crowdedButton",
         [](QWidget *window) -> QList<QWidget *> {
             // Wide enough for the label alone, not for the padding the style keeps clear on either side of it: the
             // label stands against the button's rounded edges.
             auto *button = new StyledButton(std::make_unique<PrimaryButtonStyle>(), u"Choose from Library"_s);
             button->setObjectName(u"crowdedButton"_s);
             button->setFixedWidth(int(std::ceil(buttonLabelSize(button->labelFont(), button->text(), false).width())) + 4);
             addToWindow(window, button);
             return {};
         }},
        {"missing glyph", "missing-glyph", "boxLabel",
         [](QWidget *window) -> QList<QWidget *> {
             auto *label = new QLabel(u"Box "_s + QString::fromUcs4(U"\U0010FFFD"));
             label->setObjectName(u"boxLabel"_s);
             addToWindow(window, label);
             return {};
         }},
        {"symbol without a picture", "empty-icon", "unknownSymbol",
         [](QWidget *window) -> QList<QWidget *> {
             auto *button = new StyledButton(std::make_unique<IconButtonStyle>(28));
             button->setObjectName(u"unknownSymbol"_s);
             button->setSymbolName(u"no.such.symbol"_s);
             button->setAccessibleName(u"Unknown"_s);
             addToWindow(window, button);
             return {};
         }},
        {"unnamed icon button", "accessible-name", "unnamedIcon",
         [](QWidget *window) -> QList<QWidget *> {
             auto *button = new StyledButton(std::make_unique<IconButtonStyle>(28));
             button->setObjectName(u"unnamedIcon"_s);
             button->setSymbolName(u"xmark"_s);
             addToWindow(window, button);
             return {};
         }},
        {"button in a list row", "accessible-reach", "rowButton",
         [](QWidget *window) -> QList<QWidget *> {
             auto *list = new QListWidget;
             list->setAccessibleName(u"Rows"_s);
             auto *item = new QListWidgetItem(u"Row"_s, list);
             auto *button = new QPushButton(u"Open"_s);
             button->setObjectName(u"rowButton"_s);
             list->setItemWidget(item, button);
             list->setFixedHeight(80);
             addToWindow(window, list);
             return {};
         }},
        {"dark icon on dark", "contrast", "darkIcon",
         [](QWidget *window) -> QList<QWidget *> {
             auto *panel = new QWidget;
             panel->setAutoFillBackground(true);
             QPalette palette = panel->palette();
             palette.setColor(QPalette::Window, QColor(28, 28, 30));
             panel->setPalette(palette);
             auto *layout = new QVBoxLayout(panel);
             auto *button = new StyledButton(std::make_unique<FixedColourStyle>(QColor(44, 44, 48)));
             button->setObjectName(u"darkIcon"_s);
             button->setSymbolName(u"xmark"_s);
             button->setAccessibleName(u"Close"_s);
             layout->addWidget(button);
             addToWindow(window, panel);
             return {};
         }},
        {"faint disabled label", "contrast", "faintLabel",
         [](QWidget *window) -> QList<QWidget *> {
             auto *label = new QLabel(u"Not available"_s);
             label->setObjectName(u"faintLabel"_s);
             QPalette palette = label->palette();
             palette.setColor(QPalette::Disabled, QPalette::WindowText,
                              window->palette().color(QPalette::Window).darker(108));
             label->setPalette(palette);
             label->setEnabled(false);
             addToWindow(window, label);
             return {};
         }},
        {"faint label of a disabled button", "contrast", "faintButton",
         [](QWidget *window) -> QList<QWidget *> {
             auto *button = new StyledButton(
                 std::make_unique<FaintWhenOffStyle>(window->palette().color(QPalette::Window).darker(108)),
                 u"Not available"_s);
             button->setObjectName(u"faintButton"_s);
             button->setEnabled(false);
             addToWindow(window, button);
             return {};
         }},
        {"faint symbol in a dark ring", "contrast", "ringedSymbol",
         [](QWidget *window) -> QList<QWidget *> {
             // The ring round the symbol stands out; the symbol itself barely does.
             const QColor ground = window->palette().color(QPalette::Window);
             auto *button = new StyledButton(std::make_unique<RingedStyle>(ground.darker(108)));
             button->setObjectName(u"ringedSymbol"_s);
             button->setSymbolName(u"xmark"_s);
             button->setAccessibleName(u"Close"_s);
             const int side = QFontInfo(button->labelFont()).pixelSize();
             button->setFixedSize(side + 4, side + 4);
             addToWindow(window, button);
             return {};
         }},
        {"faint check mark in a dark box", "contrast", "faintTick",
         [](QWidget *window) -> QList<QWidget *> {
             // The box's frame stands out; the tick inside it barely does.
             auto *box = new QCheckBox(u"Keep the recording"_s);
             box->setObjectName(u"faintTick"_s);
             QPalette palette = box->palette();
             palette.setColor(QPalette::Window, QColor(0x50, 0x50, 0x50));
             palette.setColor(QPalette::Base, Qt::white);
             palette.setColor(QPalette::Text, QColor(0xfa, 0xfa, 0xfa));
             palette.setColor(QPalette::WindowText, window->palette().color(QPalette::WindowText));
             box->setPalette(palette);
             box->setChecked(true);
             addToWindow(window, box);
             return {};
         }},
        {"faint disabled label in a dark frame", "contrast", "framedLabel",
         [](QWidget *window) -> QList<QWidget *> {
             // The label's frame stands out; its text barely does.
             auto *label = new QLabel(u"Not available"_s);
             label->setObjectName(u"framedLabel"_s);
             label->setFrameStyle(QFrame::Box | QFrame::Sunken);
             label->setMargin(2);
             QPalette palette = label->palette();
             palette.setColor(QPalette::Disabled, QPalette::WindowText,
                              window->palette().color(QPalette::Window).darker(108));
             for (const QPalette::ColorRole edge : {QPalette::Light, QPalette::Dark, QPalette::Mid})
                 palette.setColor(QPalette::Disabled, edge, QColor(20, 20, 20));
             label->setPalette(palette);
             label->setEnabled(false);
             addToWindow(window, label);
             return {};
         }},
        {"disabled button whose content takes the palette's grey", "contrast", "greySignIn",
         [](QWidget *window) -> QList<QWidget *> {
             // The style says white on and off; the label inside is drawn in the disabled grey on the blue.
             auto *button = new StyledButton(std::make_unique<BlueCapsuleStyle>());
             button->setObjectName(u"greySignIn"_s);
             button->setContent(contentLabel(u"Sign In"_s, QColor(0x3c, 0x3c, 0x3c)));
             button->setEnabled(false);
             addToWindow(window, button);
             return {};
         }},
        {"faint symbol in a button's content", "contrast", "faintContent",
         [](QWidget *window) -> QList<QWidget *> {
             auto *button = new StyledButton(std::make_unique<SecondaryButtonStyle>());
             button->setObjectName(u"faintContent"_s);
             button->setAccessibleName(u"More"_s);
             button->setContent(new TintedSymbol(u"ellipsis"_s, secondaryTextColor().withOpacity(0.12), 16));
             addToWindow(window, button);
             return {};
         }},
        {"painted line cut though it fits", "text-cut", "cutShort",
         [](QWidget *window) -> QList<QWidget *> {
             auto *line = new PaintedLine(u"Biology 101"_s, 30);
             line->setObjectName(u"cutShort"_s);
             addToWindow(window, line);
             return {};
         }},
        {"painted line wider than its room", "text-cut", "cutPainted",
         [](QWidget *window) -> QList<QWidget *> {
             auto *line = new PaintedLine(u"A recording title far wider than the row it is drawn in"_s);
             line->setObjectName(u"cutPainted"_s);
             line->setFixedWidth(90);
             addToWindow(window, line);
             return {};
         }},
        {"painted text with more lines than its room", "text-cut", "shortBlock",
         [](QWidget *window) -> QList<QWidget *> {
             auto *block = new PaintedBlock(u"A transcript line that wraps to several lines in a row made for one"_s);
             block->setObjectName(u"shortBlock"_s);
             block->setFixedSize(120, QFontMetrics(block->font()).height());
             addToWindow(window, block);
             return {};
         }},
        {"painted text with a character no font has", "missing-glyph", "boxPainted",
         [](QWidget *window) -> QList<QWidget *> {
             auto *line = new PaintedLine(u"Box "_s + QString::fromUcs4(U"\U0010FFFD"));
             line->setObjectName(u"boxPainted"_s);
             addToWindow(window, line);
             return {};
         }},
        {"unnamed clickable card", "accessible-name", "unnamedCard",
         [](QWidget *window) -> QList<QWidget *> {
             QWidget *card = clickableCard();
             card->setObjectName(u"unnamedCard"_s);
             addToWindow(window, card);
             return {};
         }},
        {"unnamed text field", "accessible-name", "unnamedField",
         [](QWidget *window) -> QList<QWidget *> {
             auto *field = new QLineEdit;
             field->setObjectName(u"unnamedField"_s);
             addToWindow(window, field);
             return {};
         }},
        {"menu entry without a name", "accessible-name", "entryMenu",
         [](QWidget *window) -> QList<QWidget *> {
             auto *menu = new QMenu(window);
             menu->setObjectName(u"entryMenu"_s);
             menu->addAction(u"Rename"_s);
             menu->addAction(QString());
             menu->popup(window->mapToGlobal(QPoint(10, 10)));
             return {menu};
         }},
        {"widget past the window's edge", "outside-window", "pastEdge",
         [](QWidget *window) -> QList<QWidget *> {
             auto *label = new QLabel(u"Past"_s, window);
             label->setObjectName(u"pastEdge"_s);
             label->adjustSize();
             label->move(window->width() - label->width() / 2, 4);
             label->show();
             return {};
         }},
        {"row squeezed under its layout", "squeezed", "squeezedRow",
         [](QWidget *window) -> QList<QWidget *> {
             auto *row = new QWidget;
             row->setObjectName(u"squeezedRow"_s);
             auto *layout = new QVBoxLayout(row);
             layout->setContentsMargins(0, 0, 0, 0);
             for (int i = 0; i < 2; ++i) {
                 auto *part = new QWidget;
                 part->setMinimumHeight(30);
                 layout->addWidget(part);
             }
             row->setFixedHeight(20);
             addToWindow(window, row);
             return {};
         }},
        {"column under a wrapping title squeezed under its parts", "squeezed", "squeezedColumn",
         [](QWidget *window) -> QList<QWidget *> {
             auto *part = new QWidget;
             part->setMinimumHeight(60);
             QWidget *column = wrappedTitleOver(part, 40);
             column->setObjectName(u"squeezedColumn"_s);
             addToWindow(window, column);
             return {};
         }},
        {"scroll content painting short of its area", "pane-cut", "shortContent",
         [](QWidget *window) -> QList<QWidget *> {
             // Sized to what it holds; setWidget turned its fill on, in a colour the area below does not have.
             auto *area = new QScrollArea;
             area->setFixedHeight(160);
             auto *content = new QWidget;
             content->setObjectName(u"shortContent"_s);
             content->resize(300, 60);
             area->setWidget(content);
             QPalette palette = content->palette();
             palette.setColor(QPalette::Window, QColor(200, 210, 230));
             content->setPalette(palette);
             area->viewport()->setAutoFillBackground(false);
             addToWindow(window, area);
             return {};
         }},
        {"page wider than a scroll area that scrolls only up and down", "cut-sideways", "narrowPage",
         [](QWidget *window) -> QList<QWidget *> {
             // Two columns whose least widths add up to more than the area gives its page.
             auto *area = new QScrollArea;
             area->setObjectName(u"narrowPage"_s);
             area->setWidgetResizable(true);
             area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             area->setFixedSize(240, 80);
             auto *page = new QWidget;
             auto *columns = new QHBoxLayout(page);
             for (int i = 0; i < 2; ++i) {
                 auto *column = new QWidget;
                 column->setMinimumWidth(160);
                 columns->addWidget(column);
             }
             area->setWidget(page);
             addToWindow(window, area);
             return {};
         }},
        {"list left its hint's height above empty room", "pane-cut", "cutList",
         [](QWidget *window) -> QList<QWidget *> {
             // The stretch under the list takes the room the list, which expands, was meant to fill.
             auto *panel = new QWidget;
             panel->setFixedHeight(320);
             auto *layout = new QVBoxLayout(panel);
             layout->setContentsMargins(0, 0, 0, 0);
             QListWidget *list = longList();
             list->setObjectName(u"cutList"_s);
             layout->addWidget(list);
             layout->addStretch(1);
             addToWindow(window, panel);
             return {};
         }},
    };
    return table;
}

// The findings on `windows` after they are shown.
QList<test::ScreenFinding> findingsOn(const QList<QWidget *> &windows)
{
    for (QWidget *window : windows) {
        window->show();
        // A window without an area is never exposed.
        if (!window->size().isEmpty())
            [&] { QVERIFY(QTest::qWaitForWindowExposed(window)); }();
    }
    // Widgets added to a shown window show on the next turn of the event loop.
    QCoreApplication::processEvents();
    return test::checkWindows(windows);
}

QString listed(const QList<test::ScreenFinding> &findings)
{
    QStringList lines;
    for (const test::ScreenFinding &finding : findings)
        lines << finding.toString();
    return lines.join(u'\n');
}

} // namespace screen_check_test

class ScreenCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Check boxes and menus drawn as the program draws them.
    void initTestCase() { m_style.emplace(); }
    void cleanupTestCase() { m_style.reset(); }

    void cleanWindowPasses_data() { kit_test::addLookAndLanguageRows(); }
    void cleanWindowPasses()
    {
        using namespace screen_check_test;
        const kit_test::RowLook look;
        const std::unique_ptr<QWidget> window = cleanWindow();
        const QList<test::ScreenFinding> findings = findingsOn({window.get()});
        QVERIFY2(findings.isEmpty(), qPrintable(listed(findings)));
    }

    // Chinese set in a Latin face is drawn by the fallback Qt picks, so the check lets it pass; a character no
    // installed face has is drawn as an empty box, and fails.
    void glyphsFollowTheFallback()
    {
        const QFont latin(u"DejaVu Sans"_s);
        QVERIFY(!QRawFont::fromFont(latin).supportsCharacter(U'中'));
        QLabel label(u"中文 "_s + QString::fromUcs4(U"\U0010FFFD"));
        label.setFont(latin);
        const QList<test::ScreenFinding> findings = screen_check_test::findingsOn({&label});
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.first().rule, u"missing-glyph"_s);
        QVERIFY2(findings.first().detail.contains(u"U+10FFFD"_s), qPrintable(findings.first().toString()));
        QVERIFY2(!findings.first().detail.contains(u"U+4E2D"_s), qPrintable(findings.first().toString()));
    }

    void eachFaultIsFoundByItsRule_data()
    {
        QTest::addColumn<int>("index");
        const QList<screen_check_test::Fault> &table = screen_check_test::faults();
        for (int i = 0; i < table.size(); ++i)
            QTest::newRow(table[i].name) << i;
    }
    void eachFaultIsFoundByItsRule()
    {
        using namespace screen_check_test;
        QFETCH(int, index);
        const Fault &fault = faults()[index];
        const std::unique_ptr<QWidget> window = cleanWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QList<QWidget *> windows{window.get()};
        windows += fault.make(window.get());
        // The window grows to hold what was added, once that has shown.
        QCoreApplication::processEvents();
        fitTo320(window.get());
        const QList<test::ScreenFinding> findings = findingsOn(windows);
        QVERIFY2(findings.size() == 1, qPrintable(listed(findings)));
        QCOMPARE(findings.first().rule, QString::fromLatin1(fault.rule));
        QVERIFY2(findings.first().widget.contains(QString::fromLatin1(fault.widget)), qPrintable(listed(findings)));
    }

    // A shortcut hint drawn at the end of a field of fixed width, with a button laid out after the field: in a row
    // too narrow for both, the button lies over the hint, whose own width still holds its text.
    void textUnderANeighbourIsCut()
    {
        using namespace screen_check_test;
        // The row is placed by hand in its window, as a toolbar places its bar, so the window does not grow to it.
        QWidget window;
        auto *row = new QWidget(&window);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto *field = new QWidget;
        field->setFixedWidth(200);
        auto *fieldLayout = new QHBoxLayout(field);
        fieldLayout->setContentsMargins(0, 0, 0, 0);
        fieldLayout->addStretch(1);
        auto *hint = new OneLineText(u"Ctrl+K"_s, TextStyle{11, FontWeight::medium}, primaryTextColor());
        hint->setObjectName(u"hint"_s);
        fieldLayout->addWidget(hint);
        layout->addWidget(field);
        layout->addWidget(new StyledButton(std::make_unique<SecondaryButtonStyle>(), u"Upload"_s));
        window.resize(400, 40);
        row->setGeometry(0, 0, field->width() + 20, 40);
        const QList<test::ScreenFinding> findings = findingsOn({&window});
        const auto covered = std::find_if(findings.begin(), findings.end(), [](const test::ScreenFinding &finding) {
            return finding.rule == u"text-cut"_s && finding.widget.contains(u"#hint"_s);
        });
        QVERIFY2(covered != findings.end(), qPrintable(listed(findings)));
        QVERIFY2(covered->detail.contains(u"Upload"_s), qPrintable(covered->toString()));
        // Given its room, the row shows the whole hint.
        row->resize(layout->totalMinimumSize().width(), 40);
        const QList<test::ScreenFinding> roomy = findingsOn({&window});
        QVERIFY2(roomy.isEmpty(), qPrintable(listed(roomy)));
    }

    // A page scrolled so that a button's symbol shows only in part: the strip that shows may hold no pixel of it,
    // and is not read as a symbol in the colour of its background. Scrolled back, the faint symbol is found.
    void symbolScrolledPartlyOutOfViewIsNotRead()
    {
        using namespace screen_check_test;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setFixedHeight(120);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        auto *button = new StyledButton(std::make_unique<FixedColourStyle>(window.palette().color(QPalette::Window)));
        button->setObjectName(u"scrolled"_s);
        button->setSymbolName(u"xmark"_s);
        button->setAccessibleName(u"Close"_s);
        column->addWidget(button);
        column->addSpacing(400);
        area->setWidget(page);
        layout->addWidget(area);
        window.resize(320, 160);
        const auto readAsFaint = [&] {
            const QList<test::ScreenFinding> findings = findingsOn({&window});
            return std::any_of(findings.begin(), findings.end(), [](const test::ScreenFinding &finding) {
                return finding.rule == u"contrast"_s && finding.widget.contains(u"#scrolled"_s);
            });
        };
        QVERIFY(readAsFaint());
        // Scrolled up to a pixel under the symbol, within the margin read around it.
        const int side = QFontInfo(button->labelFont()).pixelSize();
        area->verticalScrollBar()->setValue(button->y() + button->height() / 2 + (side + 1) / 2 + 1);
        QVERIFY(!readAsFaint());
    }

    void contentUnderAnOpaqueLayerIsNotSeen_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("seen");
        QTest::newRow("opaque layer") << 255 << false << true << false;
        QTest::newRow("host over an opaque backdrop") << 255 << true << true << false;
        QTest::newRow("see-through layer") << 120 << false << true << true;
        QTest::newRow("opaque layer over half of it") << 255 << false << false << true;
    }
    // A flow laid over the whole window (the onboarding over the main window's content) hides what is beneath: a
    // cut label there is not seen, unless the layer lets it show or leaves part of it out.
    void contentUnderAnOpaqueLayerIsNotSeen()
    {
        using namespace screen_check_test;
        QFETCH(int, alpha);
        QFETCH(bool, nested);
        QFETCH(bool, whole);
        QFETCH(bool, seen);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new TextLabel;
        label->setObjectName(u"beneath"_s);
        label->setText(u"A title much wider than its room"_s);
        label->setFixedWidth(60);
        layout->addWidget(label);
        layout->addStretch(1);
        window.resize(320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *layer = new QWidget(&window);
        const QRect labelRect = label->geometry();
        layer->setGeometry(whole ? window.rect() : QRect(0, 0, 320, labelRect.top() + labelRect.height() / 2));
        QWidget *painted = layer;
        if (nested) {
            painted = new QWidget(layer);
            painted->setGeometry(layer->rect());
        }
        QPalette palette = painted->palette();
        palette.setColor(QPalette::Window, QColor(240, 240, 240, alpha));
        painted->setPalette(palette);
        painted->setAutoFillBackground(true);
        layer->show();
        layer->raise();
        const QList<test::ScreenFinding> findings = findingsOn({&window});
        const bool found = std::any_of(findings.begin(), findings.end(), [](const test::ScreenFinding &finding) {
            return finding.widget.contains(u"#beneath"_s);
        });
        QVERIFY2(found == seen, qPrintable(listed(findings)));
    }

    void symbolOnATranslucentPanel_data()
    {
        QTest::addColumn<QColor>("backdrop");
        QTest::addColumn<QColor>("symbol");
        QTest::addColumn<bool>("faint");
        QTest::newRow("light on a dark panel, 70%") << QColor(11, 13, 17, 178) << QColor(226, 232, 239) << false;
        QTest::newRow("light on a dark panel, 96%") << QColor(11, 13, 17, 245) << QColor(226, 232, 239) << false;
        QTest::newRow("light on a light panel") << QColor(240, 240, 240, 230) << QColor(226, 232, 239) << true;
        QTest::newRow("dark on a dark panel") << QColor(11, 13, 17, 230) << QColor(44, 44, 48) << true;
    }
    // A frameless panel painted translucent (the floating captions) lets the desktop through its backdrop: its
    // symbols are measured against that backdrop as it shows over a light or a dark desktop, not against their own
    // edges.
    void symbolOnATranslucentPanel()
    {
        using namespace screen_check_test;
        QFETCH(QColor, backdrop);
        QFETCH(QColor, symbol);
        QFETCH(bool, faint);
        class Panel final : public QWidget
        {
        public:
            explicit Panel(QColor fill) : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_fill(fill)
            {
                setAttribute(Qt::WA_TranslucentBackground);
            }

        protected:
            void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_fill); }

        private:
            QColor m_fill;
        };
        Panel panel(backdrop);
        auto *layout = new QHBoxLayout(&panel);
        auto *button = new StyledButton(std::make_unique<FixedColourStyle>(symbol));
        button->setObjectName(u"panelIcon"_s);
        // A filled symbol: many of its pixels lie on its own anti-aliased edge.
        button->setSymbolName(u"circle.lefthalf.filled"_s);
        button->setAccessibleName(u"Close"_s);
        layout->addWidget(button);
        panel.resize(200, 60);
        const QList<test::ScreenFinding> findings = findingsOn({&panel});
        const bool found = std::any_of(findings.begin(), findings.end(), [](const test::ScreenFinding &finding) {
            return finding.rule == u"contrast"_s && finding.widget.contains(u"#panelIcon"_s);
        });
        QVERIFY2(found == faint, qPrintable(listed(findings)));
    }

    // A dialog's scrim dims the window and takes its clicks: a cut label under it is not measured while the dialog
    // is up (the scrim, not the window, gives it its colours), and is found again once the dialog is gone.
    void contentUnderADialogsScrimIsNotSeen()
    {
        using namespace screen_check_test;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new TextLabel;
        label->setObjectName(u"beneath"_s);
        label->setText(u"A title much wider than its room"_s);
        label->setFixedWidth(60);
        layout->addWidget(label);
        layout->addStretch(1);
        window.resize(480, 320);
        auto *host = new DialogHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto beneathFound = [&window] {
            const QList<test::ScreenFinding> findings = findingsOn({&window});
            return std::any_of(findings.begin(), findings.end(), [](const test::ScreenFinding &finding) {
                return finding.widget.contains(u"#beneath"_s);
            });
        };
        DialogCenter::shared().setAlertPresenter({});
        DialogCenter::shared().present(
            DialogModel{QUuid::createUuid(), u"Up to date"_s, u"You have the newest version."_s,
                        {DialogAction{QUuid::createUuid(), u"OK"_s, DialogAction::Kind::normal, {}}}});
        test::stepAnimations(host, 1500);
        QVERIFY(host->card());
        test::stepAnimations(host->card(), 1500);
        QVERIFY(!beneathFound());
        DialogCenter::shared().dismiss();
        test::stepAnimations(host, 1500);
        QTRY_VERIFY(!host->isVisible() || !host->card());
        QVERIFY(beneathFound());
    }

    void aDialogCardKeepsItsLeastSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("squeezed");
        QTest::newRow("as wide as it asks") << 400 << false;
        QTest::newRow("narrower than its words and buttons") << 60 << true;
    }
    // A dialog's card holds to its least size as a window does: a card narrower than its words and its buttons is
    // found as a card too small (once, not again as a squeezed widget), and a card given its room is clean.
    void aDialogCardKeepsItsLeastSize()
    {
        using namespace screen_check_test;
        QFETCH(int, width);
        QFETCH(bool, squeezed);
        QWidget window;
        window.resize(480, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DialogModel model{QUuid::createUuid(), u"Delete the recording?"_s, u"It goes to the Bin for thirty days."_s,
                          {DialogAction{QUuid::createUuid(), u"Cancel"_s, DialogAction::Kind::cancel, {}},
                           DialogAction{QUuid::createUuid(), u"Delete"_s, DialogAction::Kind::destructive, {}}}};
        model.width = width;
        showCardNamed(&window, model, u"card"_s);
        const QList<test::ScreenFinding> findings = findingsOn({&window});
        const auto onCard = [&findings](const QString &rule) {
            return std::count_if(findings.begin(), findings.end(), [&rule](const test::ScreenFinding &finding) {
                return finding.rule == rule && finding.widget.contains(u"#card"_s);
            });
        };
        if (!squeezed) {
            QVERIFY2(findings.isEmpty(), qPrintable(listed(findings)));
            return;
        }
        QVERIFY2(onCard(u"card-size"_s) == 1, qPrintable(listed(findings)));
        QVERIFY2(onCard(u"squeezed"_s) == 0, qPrintable(listed(findings)));
    }

    // Warnings of Qt's own categories are kept while the watch lives, and still reach the handler before it (here
    // a log capture standing in for the runner's, which would fail this test on a painter warning).
    void warningWatchCollectsQtWarnings()
    {
        const test::LogCapture capture;
        QStringList taken;
        {
            test::WarningWatch watch;
            screen_check_test::FaultyPainting faulty;
            faulty.resize(40, 40);
            faulty.show();
            QVERIFY(QTest::qWaitForWindowExposed(&faulty));
            faulty.repaint();
            const QLoggingCategory ours("pelko.someone");
            qCWarning(ours) << "a warning of our own";
            taken = watch.take();
            QVERIFY(watch.take().isEmpty());
        }
        QVERIFY2(!taken.isEmpty(), qPrintable(taken.join(u'\n')));
        for (const QString &line : std::as_const(taken))
            QVERIFY2(line.contains(u"QPainter::"_s), qPrintable(line));
        QVERIFY(test::LogCapture::all().contains(u"QPainter::setPen"_s));
        QVERIFY(test::LogCapture::all().contains(u"a warning of our own"_s));
    }

    // A widget a graphics scene holds (drawn by its proxy, scaled, inside the view's window) is a visible top-level
    // widget that is never put on screen: it is no window of the check's, and the screen's picture where it would
    // stand is the window's own drawing, not the widget's unpainted buffer.
    void aWidgetInAGraphicsSceneIsNoWindow()
    {
        QWidget window;
        window.resize(240, 160);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(230, 236, 244));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto *scene = new QGraphicsScene(&window);
        auto *view = new QGraphicsView(scene, &window);
        view->setGeometry(window.rect());
        view->setFrameShape(QFrame::NoFrame);
        view->setStyleSheet(u"background: transparent"_s);
        view->setTransform(QTransform::fromScale(0.5, 0.5));
        auto *dot = new screen_check_test::TranslucentDot;
        dot->resize(60, 60);
        QGraphicsProxyWidget *proxy = scene->addWidget(dot);
        proxy->setPos(40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(dot->isWindow() && dot->isVisible());
        const QImage screen = test::screenPicture();
        const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = dot->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint());
        // Other windows of earlier tests may still be open: the picture starts at the top left of them all.
        QRect bounds;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (test::isShownWindow(top))
                bounds |= QRect(top->mapToGlobal(QPoint()), top->size());
        }
        const QPoint origin = window.mapToGlobal(QPoint()) - bounds.topLeft();
        for (int y = at.y(); y < at.y() + dot->height() && y < window.height(); ++y) {
            for (int x = at.x(); x < at.x() + dot->width() && x < window.width(); ++x)
                QCOMPARE(screen.pixelColor(origin + QPoint(x, y)), drawn.pixelColor(x, y));
        }
        QVERIFY(!test::isShownWindow(dot));
        QVERIFY(test::isShownWindow(&window));
    }

    // What is on the screen changes the fingerprint; the same screen twice gives the same one.
    void fingerprintFollowsThePixels()
    {
        QLabel label(u"One"_s);
        label.resize(120, 30);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QByteArray before = test::screenFingerprint();
        QCOMPARE(test::screenFingerprint(), before);
        label.setText(u"Two"_s);
        QCOMPARE_NE(test::screenFingerprint(), before);
    }

    // A finding comes back naming the trail and the picture of the screen, which is written.
    void findingsNameTheTrailAndThePicture()
    {
        QLabel label(u"Box "_s + QString::fromUcs4(U"\U0010FFFD"));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QStringList lines = test::checkScreenAt(u"Sidebar › Settings › General"_s);
        // Other windows of earlier tests may still be open; the line of this one names the box.
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [](const QString &each) { return each.contains(u"U+10FFFD"_s); });
        QVERIFY2(found != lines.end(), qPrintable(u"-"_s + lines.join(u'\n')));
        const QString line = *found;
        QVERIFY2(line.startsWith(u"Sidebar › Settings › General: missing-glyph"_s), qPrintable(line));
        const qsizetype at = line.indexOf(u"(picture: "_s);
        QVERIFY(at > 0);
        const QString path = line.mid(at + 10).chopped(1);
        QVERIFY2(path.contains(u"/walk/Sidebar___Settings___General-"_s), qPrintable(path));
        QVERIFY(QImage(path).width() >= label.width());
    }

private:
    std::optional<kit_test::ProgramStyle> m_style;
};

PELKO_TEST(ScreenCheckTest)

} // namespace pelko

#include "tst_screen_check.moc"
