/*
 * Draws the floating format bar with its Ask AI and paragraph style panels, and keeps them in step
 * with a FormatToolbarModel. Clicks and keys go to the model, whose signals come back to rebuild
 * the bar, refresh its chips or swap panels; the widgets hold little state of their own.
 * showPanel() decides which panel is open, and layoutParts() places bar and panel and reports the
 * bar's width and the styles chip's position back to the model. That report can raise signals that
 * call layoutParts() again, so it is made last, after the guard flag is cleared. Animated panel
 * changes move pictures of the panels, not the panels themselves.
 */
#include "ui/editor/format_toolbar.h"

#include "core/bilingual_text.h"
#include "core/text_safety.h"
#include "ui/editor/ai_answer_views.h"
#include "ui/editor/toolbar_chip.h"
#include "ui/kit/command_keys.h"
#include "ui/kit/app_font.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace format_toolbar_detail {

QString localized(const QString &key)
{
    // The texts passed in are the catalogue keys themselves, so rewording one at a call site looks
    // up a different entry.
    return appLocalized(CatalogueKey(key));
}

// A symbol of `size` points centred in a frame `width` wide, in a colour read at each paint.
PaintedLabel *symbolLabel(const QString &symbol, qreal size, qreal width, std::function<QColor()> color,
                          std::function<qreal()> scale = {})
{
    // Captures by value, because the label goes on painting long after this function and its
    // arguments are gone.
    return new PaintedLabel([width] { return QSizeF(width, 30); },
                            [=](QPainter &painter, const QRectF &rect) {
                                // The scale is optional, and calling an empty std::function would
                                // throw.
                                const qreal s = size * (scale ? scale() : 1.0);
                                const QRectF box(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
                                paintSymbol(painter, box, symbol, color());
                            });
}

// A line 1 × 20 filled primary at 10 %, 4 points of room on either side.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(u"divider"_s);
        // The width is 4 + 1 + 4, the line with its room on both sides; paintEvent() draws at x 4
        // to match.
        setFixedSize(9, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(4, 0, 1, 20), primaryTextColor().withOpacity(0.10).color());
    }
};

// A hairline across the panel: 1 point of primary at 8 %, inset by `inset` on each side.
class Hairline : public QWidget
{
public:
    Hairline(qreal inset, int height, QWidget *parent = nullptr) : QWidget(parent), m_inset(inset)
    {
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Centred in the widget's height: a height of 9 puts the line at y 4 with 4 points above
        // and below, a height of 1 puts it at 0.
        painter.fillRect(QRectF(m_inset, (height() - 1) / 2.0, width() - 2 * m_inset, 1),
                         primaryTextColor().withOpacity(0.08).color());
    }

private:
    qreal m_inset;
};

// The send button: a white arrow on a circle, brand when there is something to send.
class SendButtonStyle : public ButtonStyle
{
public:
    // There is no text to style; the arrow is painted as part of the background.
    std::optional<TextStyle> textStyle() const override { return std::nullopt; }
    std::optional<qreal> height() const override { return 26; }
    std::optional<qreal> fixedWidth() const override { return 26; }
    std::optional<QColor> foreground(const ButtonState &) const override { return QColor(Qt::white); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The enabled state follows the model's canSend(), which the toolbar passes on through
        // setEnabled().
        painter.setBrush(state.enabled ? themeBrandColor().color() : secondaryTextColor().withOpacity(0.4).color());
        painter.drawEllipse(rect);
        const qreal s = 12;
        paintSymbol(painter, QRectF(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s), u"arrow.up"_s, Qt::white);
        painter.restore();
    }
};

// A quick prompt: its text on a pale capsule.
class PromptStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{12, FontWeight::regular}; }
    qreal horizontalPadding() const override { return 9; }
    std::optional<qreal> height() const override { return 24; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return primaryTextColor().withOpacity(0.8).color();
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // A radius of half the height, 12 for a height of 24, rounds the ends fully into a
        // capsule.
        painter.fillPath(continuousRoundedRect(rect, rect.height() / 2), primaryTextColor().withOpacity(0.06).color());
        painter.restore();
    }
};

// The question bubble of the inline answer: the question in brand colour on a brand wash.
class QuestionBubble : public QWidget
{
public:
    QuestionBubble(const QString &question, QWidget *parent) : QWidget(parent), m_question(question)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(appFont(13, FontWeight::semibold));
        // The extra point absorbs rounding, so that a question which just fits does not wrap.
        const qreal textWidth = std::min<qreal>(metrics.horizontalAdvance(m_question) + 1, maxTextWidth());
        // An estimate from the unwrapped width, capped at two lines: a question 500 wide in 200
        // points of room needs three and gets two.
        const int lines = std::min(2, int(std::ceil((metrics.horizontalAdvance(m_question) + 1) / std::max<qreal>(1, maxTextWidth()))));
        // Across: padding 10, symbol 11.5, gap 6, text, padding 10. A question 100 wide counts as
        // 101 and gives 138.5, rounded up to 139. paintEvent() and maxTextWidth() use the same
        // figures and have to change with them.
        return QSize(int(std::ceil(10 + 11.5 + 6 + textWidth + 10)), int(std::ceil(6 + std::max(1, lines) * metrics.lineSpacing() + 6)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor brand = themeBrandColor().color();
        // The layout may give the widget more width than it asked for; the wash still covers no
        // more than the hint.
        const QRectF bubble(0, 0, std::min<qreal>(width(), sizeHint().width()), height());
        painter.fillPath(continuousRoundedRect(bubble, 13), themeBrandColor().withOpacity(0.10).color());
        const QFont font = appFont(13, FontWeight::semibold);
        const QFontMetricsF metrics(font);
        paintSymbol(painter, QRectF(10, 6 + (metrics.height() - 11.5) / 2, 11.5, 11.5), u"questionmark.bubble"_s, brand);
        painter.setFont(font);
        painter.setPen(brand);
        const QRectF text(10 + 11.5 + 6, 6, bubble.width() - (10 + 11.5 + 6 + 10), height() - 12);
        // The text is cut to about two lines of width before it is wrapped. The 8 points held back
        // allow for the room that word wrapping leaves at a line's end: 200 points of width allow
        // 392 of text.
        painter.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         metrics.elidedText(m_question, Qt::ElideRight, text.width() * 2 - 8));
    }

private:
    qreal maxTextWidth() const
    {
        // Measured against the parent, since the bubble's own width is what is being worked out;
        // 300 stands in when there is no parent.
        const qreal available = parentWidget() ? parentWidget()->width() : 300;
        // A parent 300 wide leaves 262.5 for the text. The floor of 40 keeps the width positive in
        // a very narrow panel, and sizeHint() divides by it.
        return std::max<qreal>(40, available - (10 + 11.5 + 6 + 10));
    }
    QString m_question;
};

// The Ask AI field: grows from one to four lines; Return sends, Escape closes the panel.
class QuestionField : public QPlainTextEdit
{
public:
    explicit QuestionField(QWidget *parent) : QPlainTextEdit(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control instead of putting a tab character into the question.
        setTabChangesFocus(true);
        setFont(appFont(14, FontWeight::regular));
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
        document()->setDocumentMargin(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height follows each change of the text, whether typed or set from the model.
        connect(document(), &QTextDocument::contentsChanged, this, [this] { fitHeight(); });
        fitHeight();
    }
    // The placeholder is drawn here, not by Qt: it is the field's accessible name too, which a screen reader reads
    // where the eye reads the placeholder.
    void setPlaceholder(const QString &text)
    {
        m_placeholder = text;
        setAccessibleName(text);
        // The placeholder is painted on the viewport, so that is the widget to repaint.
        viewport()->update();
    }
    void fitHeight()
    {
        const QFontMetricsF metrics(font());
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        // An empty field keeps the height of one line; past four lines the text scrolls inside the
        // field, without a bar.
        lines = std::clamp(lines, 1, 4);
        // With a line spacing of 17 and the document margin of 1, two lines give 34 + 2 + 2 = 38.
        setFixedHeight(int(std::ceil(lines * metrics.lineSpacing() + 2 * document()->documentMargin() + 2)));
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPlainTextEdit::paintEvent(event);
        // The base class has painted the text and cursor by now; the placeholder is added only
        // while the document is empty.
        if (!document()->isEmpty() || m_placeholder.isEmpty())
            return;
        // One line, cut short in a narrow panel, as a field's placeholder is.
        QPainter painter(viewport());
        const QFontMetricsF metrics(font());
        const qreal margin = document()->documentMargin();
        const QRectF line(margin + 1, margin, viewport()->width() - 2 * margin - 2, metrics.lineSpacing());
        painter.setPen(secondaryTextColor().withOpacity(0.8).color());
        painter.setFont(font());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_placeholder, Qt::ElideRight, line.width()));
    }

private:
    QString m_placeholder;
};

// A picture of a panel while it comes or goes: it fades in from 0.9 of its size or out to 0.96, anchored at the
// edge that faces the bar.
class PanelGhost : public QWidget
{
public:
    PanelGhost(QWidget *parent, const QPixmap &picture, const QRect &rect, bool arriving, bool anchorBottom)
        : QWidget(parent)
        , m_picture(picture)
        , m_arriving(arriving)
        , m_anchorBottom(anchorBottom)
    {
        // The picture lies over the real toolbar and must not catch clicks meant for it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(rect);
        // A child made while its parent is already on screen stays hidden until it is shown, and
        // it has to lie above the panels.
        show();
        raise();
    }
    void setProgress(qreal progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Values up to 1.2 are let through so a spring's overshoot shows in the size: an arriving
        // panel at 1.2 is drawn at 1.02. A leaving one is at 0.98 halfway.
        const qreal p = std::clamp(m_progress, 0.0, 1.2);
        const qreal scale = m_arriving ? 0.9 + 0.1 * p : 1.0 - 0.04 * p;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Opacity, unlike the scale, must stay between 0 and 1, so the overshoot is cut off here.
        painter.setOpacity(std::clamp(m_arriving ? p : 1.0 - p, 0.0, 1.0));
        const QPointF anchor(width() / 2.0, m_anchorBottom ? height() : 0);
        // Moving the origin to the anchor, scaling, then moving back keeps that edge in place
        // while the rest grows or shrinks.
        painter.translate(anchor);
        painter.scale(scale, scale);
        painter.translate(-anchor);
        // Drawn into the widget's rectangle, so a picture grabbed at a higher pixel ratio still
        // comes out at the panel's size.
        painter.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
    bool m_arriving;
    bool m_anchorBottom;
    qreal m_progress = 0;
};

} // namespace format_toolbar_detail

FormatToolbar::FormatToolbar(FormatToolbarModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_chevron = new SpringAnimation(this);
    m_chevron->setSpring(FormatToolbarModel::toolbarSpring());
    connect(m_chevron, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_chevronTurn = value.toDouble();
        // The styles chip exists only in some bars, and the spring may still be running when the
        // bar is rebuilt without it.
        if (m_stylesChip && m_stylesChip->content())
            m_stylesChip->content()->update();
    });
    m_copiedScale = new SpringAnimation(this);
    m_copiedScale->setSpring(FormatToolbarModel::copiedSpring());
    connect(m_copiedScale, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_copyScale = value.toDouble();
        if (m_copyChip && m_copyChip->content())
            m_copyChip->content()->update();
    });

    // Built before the model's signals are connected, so the widths reported from this first
    // layout do not call back into a half-made toolbar.
    buildBar();
    // The set of chips and the look of the ask panel depend on these two properties, so both are
    // made anew. showPanel() then builds the ask panel again if the model still has it open.
    const auto rebuild = [this] {
        buildBar();
        delete m_askPanel;
        m_askPanel = nullptr;
        showPanel(false);
    };
    connect(model, &FormatToolbarModel::formattingChanged, this, rebuild);
    connect(model, &FormatToolbarModel::inlineChanged, this, rebuild);
    // These change only how a chip is lit, so the bar is kept.
    for (auto signal : {&FormatToolbarModel::boldChanged, &FormatToolbarModel::italicChanged, &FormatToolbarModel::strikeChanged})
        connect(model, signal, this, [this] { refreshBar(); });
    // The chip shows the kind's title, so a new kind can change the bar's width; an open styles
    // panel is rebuilt to mark the new row.
    connect(model, &FormatToolbarModel::kindChanged, this, [this] {
        refreshBar();
        layoutParts();
        if (m_model->panel() == FormatToolbarModel::Panel::styles)
            showPanel(false);
        m_model->relayout();
    });
    connect(model, &FormatToolbarModel::copiedChanged, this, [this] {
        // Starts from the current scale, not from 1, so feedback that arrives in mid-spring does
        // not jump.
        m_copiedScale->animate(m_copyScale, m_model->copied() ? 1.12 : 1.0);
        refreshBar();
    });
    connect(model, &FormatToolbarModel::panelChanged, this, [this](bool animated) {
        // Counted in turns: 0.5 is 180 degrees, which points the chevron up while the styles panel
        // is open.
        const qreal turn = m_model->panel() == FormatToolbarModel::Panel::styles ? 0.5 : 0.0;
        if (animated) {
            m_chevron->animate(m_chevronTurn, turn);
        } else {
            m_chevronTurn = turn;
        }
        refreshBar();
        showPanel(animated);
        if (m_model->panel() == FormatToolbarModel::Panel::ask) {
            // The field takes the keyboard once the panel is on screen.
            QMetaObject::invokeMethod(this, [self = QPointer(this)] {
                // This runs from the event loop, and by then the toolbar or the field may be gone.
                if (self && self->m_questionField)
                    self->m_questionField->setFocus(Qt::OtherFocusReason);
            }, Qt::QueuedConnection);
        }
    });
    connect(model, &FormatToolbarModel::panelAboveChanged, this, [this] { layoutParts(); });
    // layoutParts() is what reports the bar's width, so this can run from inside its last lines.
    // It settles because the second pass reports the same width.
    connect(model, &FormatToolbarModel::barWidthChanged, this, [this] {
        layoutParts();
        m_model->relayout();
    });
    connect(model, &FormatToolbarModel::stylesXChanged, this, [this] { layoutParts(); });
    connect(model, &FormatToolbarModel::questionChanged, this, [this] {
        // Typed text comes back here by way of the model. Setting the same text again would throw
        // the cursor to the start and clear the undo history, so equal text is left alone.
        if (m_questionField && m_questionField->toPlainText() != m_model->question())
            m_questionField->setPlainText(m_model->question());
        if (m_sendButton)
            m_sendButton->setEnabled(m_model->canSend());
    });
    for (auto signal : {&FormatToolbarModel::askedChanged, &FormatToolbarModel::answerChanged,
                        &FormatToolbarModel::answerErrorChanged, &FormatToolbarModel::answerHeightChanged}) {
        connect(model, signal, this, [this] {
            // Before the ask panel is first built there is nothing to refresh; buildAskPanel()
            // reads the model's current state itself.
            if (m_askPanel)
                refreshAskPanel();
        });
    }
    // The model may already have a panel open when the toolbar is created.
    showPanel(false);
}

QList<QWidget *> FormatToolbar::barItems() const
{
    return m_barItems;
}

QWidget *FormatToolbar::askPanel() const
{
    // isHidden() tells whether the panel itself was hidden, even while the whole toolbar is off
    // screen. isVisible() would be false then, and a toolbar measured before it appears would come
    // out without its panel.
    return m_askPanel && !m_askPanel->isHidden() ? m_askPanel : nullptr;
}

QWidget *FormatToolbar::stylesPanel() const
{
    return m_stylesHolder && !m_stylesHolder->isHidden() ? m_stylesHolder : nullptr;
}

bool FormatToolbar::questionFocused() const
{
    return m_questionField && m_questionField->hasFocus();
}

void FormatToolbar::buildBar()
{
    using namespace format_toolbar_detail;
    using Panel = FormatToolbarModel::Panel;
    delete m_bar;
    m_barItems.clear();
    // The chips were children of the deleted bar. Those the new bar does not make must stay null,
    // because refreshBar() and the springs test for that.
    m_boldChip = m_italicChip = m_strikeChip = m_stylesChip = m_copyChip = nullptr;
    const bool isInline = m_model->isInline();
    const bool formatting = m_model->formatting();
    m_bar = new ToolbarCardGlass(isInline, this);
    auto *row = new QHBoxLayout(m_bar);
    row->setSpacing(2);
    const int padding = isInline ? 4 : 6;
    row->setContentsMargins(padding, 0, padding, 0);
    // The same 42 is written into sizeHint() and layoutParts(); a change has to be made in all
    // three places.
    m_bar->setFixedHeight(42);
    const auto add = [&](QWidget *item) {
        row->addWidget(item, 0, Qt::AlignVCenter);
        // Dividers are listed along with the chips, in order from left to right.
        m_barItems.append(item);
    };
    const auto primary = [] { return primaryTextColor().withOpacity(0.8).color(); };

    // Ask AI: sparkles and the words, in brand colour.
    auto *askLabel = new PaintedLabel(
        [] {
            // Padding 9, symbol 13, gap 5, words, padding 9: words 50 wide make 86. The painter
            // below uses the same offsets.
            return QSizeF(9 + 13 + 5 + QFontMetricsF(appFont(13.5, FontWeight::semibold)).horizontalAdvance(localized(u"Ask AI"_s)) + 9, 30);
        },
        [](QPainter &painter, const QRectF &rect) {
            const QColor brand = themeBrandColor().color();
            paintSymbol(painter, QRectF(rect.left() + 9, rect.center().y() - 6.5, 13, 13), u"sparkles"_s, brand);
            painter.setFont(appFont(13.5, FontWeight::semibold));
            painter.setPen(brand);
            painter.drawText(QRectF(rect.left() + 9 + 13 + 5, rect.top(), rect.width(), rect.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, localized(u"Ask AI"_s));
        });
    m_askChip = new ToolbarChip(askLabel, themeBrandColor(), false, localized(u"就选中的内容问 AI Chat"_s), m_bar);
    // The model decides whether the click opens or closes the panel; panelChanged then brings the
    // result back here.
    connect(m_askChip, &QAbstractButton::clicked, this, [this] { m_model->togglePanel(FormatToolbarModel::Panel::ask); });
    add(m_askChip);

    const auto inlineChip = [&](const QString &symbol, qreal width, const QString &help, FormatAction::Type type,
                                std::function<bool()> active) {
        // Both callbacks are copied into the label's painter, since it runs after buildBar() has
        // returned. The chip's state is read at paint time, so an update() is enough to recolour
        // it.
        auto *chip = new ToolbarChip(symbolLabel(symbol, 13, width, [active, primary] {
                                         return active() ? themeBrandColor().color() : primary();
                                     }),
                                     themeBrandColor(), false, help, m_bar);
        connect(chip, &QAbstractButton::clicked, this, [this, type] { m_model->perform(FormatAction::plain(type)); });
        add(chip);
        return chip;
    };
    const auto fontChip = [&](bool larger, qreal width) {
        auto *label = new PaintedLabel([width] { return QSizeF(width, 30); },
                                       [larger, primary](QPainter &painter, const QRectF &rect) {
                                           const QFont letter = appFont(larger ? 14.5 : 12, FontWeight::medium);
                                           const QFontMetricsF metrics(letter);
                                           const qreal letterWidth = metrics.horizontalAdvance(u"A"_s);
                                           // The letter, a gap of 0.5 and the 5.5 wide arrow are
                                           // centred as one group, not the letter alone.
                                           const qreal total = letterWidth + 0.5 + 5.5;
                                           const qreal left = rect.center().x() - total / 2;
                                           const qreal top = rect.center().y() - metrics.height() / 2;
                                           painter.setFont(letter);
                                           painter.setPen(primary());
                                           // drawText() at a point takes the baseline, hence the
                                           // ascent added to the top.
                                           painter.drawText(QPointF(left, top + metrics.ascent()), u"A"_s);
                                           paintSymbol(painter, QRectF(left + letterWidth + 0.5, top + (larger ? 2 : 1) + 2, 5.5, 5.5),
                                                       larger ? u"arrowtriangle.up.fill"_s : u"arrowtriangle.down.fill"_s, primary());
                                       });
        auto *chip = new ToolbarChip(label, primaryTextColor(), true, localized(larger ? u"增大字号"_s : u"减小字号"_s), m_bar);
        // One click is a step of 2 points up or down.
        connect(chip, &QAbstractButton::clicked, this, [this, larger] { m_model->perform(FormatAction::fontStep(larger ? 2 : -2)); });
        add(chip);
    };

    // An inline toolbar has these chips whatever formatting() says; the other kind has them only
    // when formatting is on.
    if (isInline || formatting) {
        const qreal width = isInline ? 26 : 30;
        add(new Divider(m_bar));
        m_boldChip = inlineChip(u"bold"_s, width, command_keys::tooltip(u"粗体"_s, command_keys::bold()), FormatAction::Type::bold, [this] { return m_model->bold(); });
        m_italicChip = inlineChip(u"italic"_s, width, command_keys::tooltip(u"斜体"_s, command_keys::italic()), FormatAction::Type::italic, [this] { return m_model->italic(); });
        m_strikeChip = inlineChip(u"strikethrough"_s, width, command_keys::tooltip(u"删除线"_s, command_keys::strikethrough()), FormatAction::Type::strike, [this] { return m_model->strike(); });
        add(new Divider(m_bar));
        if (!isInline) {
            auto *stylesLabel = new PaintedLabel(
                [this] {
                    // The width comes from the current title each time it is asked for, but
                    // layouts remember hints. refreshBar() has to call updateGeometry() for a new
                    // title to take effect.
                    return QSizeF(8 + QFontMetricsF(appFont(13, FontWeight::medium)).horizontalAdvance(m_model->kind().title()) + 4 + 9 + 8, 30);
                },
                [this](QPainter &painter, const QRectF &rect) {
                    const QFont font = appFont(13, FontWeight::medium);
                    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(m_model->kind().title());
                    painter.setFont(font);
                    painter.setPen(primaryTextColor().withOpacity(0.85).color());
                    painter.drawText(QRectF(rect.left() + 8, rect.top(), textWidth + 2, rect.height()),
                                     Qt::AlignLeft | Qt::AlignVCenter, m_model->kind().title());
                    // Past the title come a gap of 4 and half of the chevron's 9 points, which
                    // gives the centre it turns around.
                    const QPointF centre(rect.left() + 8 + textWidth + 4 + 4.5, rect.center().y());
                    painter.save();
                    painter.translate(centre);
                    // The origin is now the chevron's centre, so it spins in place; drawing it
                    // from -4.5 to 4.5 depends on that.
                    painter.rotate(m_chevronTurn * 360);
                    paintSymbol(painter, QRectF(-4.5, -4.5, 9, 9), u"chevron.down"_s,
                                secondaryTextColor().withOpacity(0.85).color());
                    painter.restore();
                });
            m_stylesChip = new ToolbarChip(stylesLabel, primaryTextColor(), true,
                                           localized(u"段落样式：标题、章节、正文、列表、引用……"_s), m_bar);
            connect(m_stylesChip, &QAbstractButton::clicked, this, [this] { m_model->togglePanel(Panel::styles); });
            add(m_stylesChip);
        }
        fontChip(true, width);
        fontChip(false, width);
        if (!isInline)
            add(new Divider(m_bar));
    }

    if (!isInline) {
        // The copy label swaps its symbol and colour with the feedback.
        auto *copyLabel = new PaintedLabel([] { return QSizeF(30, 30); },
                                           [this, primary](QPainter &painter, const QRectF &rect) {
                                               const bool copied = m_model->copied();
                                               // Both symbols share the springing scale, so the
                                               // check mark grows to 1.12 of its size and settles
                                               // when the feedback ends.
                                               const qreal s = 13 * m_copyScale;
                                               paintSymbol(painter, QRectF(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s),
                                                           copied ? u"checkmark"_s : u"doc.on.doc"_s,
                                                           copied ? themeBrandColor().color() : primary());
                                           });
        // The tooltip starts empty because it depends on the copied state; refreshBar() fills it
        // in at the end of the build.
        m_copyChip = new ToolbarChip(copyLabel, primaryTextColor(), true, QString(), m_bar);
        connect(m_copyChip, &QAbstractButton::clicked, this, [this] { m_model->copySelection(); });
        add(m_copyChip);
        if (formatting) {
            auto *more = new HoverChipBackground(symbolLabel(u"ellipsis"_s, 13, 30, primary), m_bar);
            more->setFixedSize(30, 30);
            more->setToolTip(localized(u"更多"_s));
            connect(more, &QAbstractButton::clicked, this, [this, more] {
                // The menu lives on the stack and exec() returns only once it has closed, so the
                // helper below may capture by reference.
                QMenu menu(more);
                const auto item = [&](const QString &key, const QString &symbol, FormatAction::Type type) {
                    QAction *action = menu.addAction(symbolIcon(symbol), localized(key));
                    // The action type is copied into the connection, because the helper's
                    // parameter is gone by the time an entry is picked.
                    connect(action, &QAction::triggered, this, [this, type] { m_model->perform(FormatAction::plain(type)); });
                };
                item(u"反馈问题…"_s, u"exclamationmark.bubble"_s, FormatAction::Type::feedbackComment);
                menu.addSeparator();
                item(u"把所选段落恢复成 AI 原文"_s, u"arrow.uturn.backward"_s, FormatAction::Type::restoreSelection);
                item(u"删除所选内容"_s, u"trash"_s, FormatAction::Type::deleteSelection);
                menu.exec(more->mapToGlobal(QPoint(0, more->height() + 4)));
            });
            add(more);
        }
    }
    // Needed when the bar is rebuilt on a visible toolbar, where a new child would otherwise stay
    // hidden.
    m_bar->show();
    refreshBar();
    layoutParts();
}

void FormatToolbar::refreshBar()
{
    using Panel = FormatToolbarModel::Panel;
    m_askChip->setActive(m_model->panel() == Panel::ask);
    // The three chips are created together, so one test covers them all.
    if (m_boldChip) {
        m_boldChip->setActive(m_model->bold());
        m_italicChip->setActive(m_model->italic());
        m_strikeChip->setActive(m_model->strike());
    }
    if (m_stylesChip) {
        m_stylesChip->setActive(m_model->panel() == Panel::styles);
        // The title may have another width now. The label and the chip around it both have to
        // announce that, or the row keeps the old size.
        m_stylesChip->content()->updateGeometry();
        m_stylesChip->updateGeometry();
    }
    if (m_copyChip) {
        m_copyChip->setToolTip(format_toolbar_detail::localized(m_model->copied() ? u"已复制"_s : u"复制（保留格式）"_s));
        m_copyChip->content()->update();
    }
    // Some labels read the model only when they paint, so each item is repainted even if its
    // active state did not change.
    for (QWidget *item : std::as_const(m_barItems))
        item->update();
}

void FormatToolbar::buildAskPanel()
{
    using namespace format_toolbar_detail;
    m_askPanel = new ToolbarCardGlass(m_model->isInline(), this);
    auto *column = new QVBoxLayout(m_askPanel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(symbolLabel(u"sparkles"_s, 13, 16, [] { return themeBrandColor().color(); }), 0, Qt::AlignVCenter);
    auto *field = new QuestionField(m_askPanel);
    field->setPlaceholder(localized(u"就选中的内容问点什么…"_s));
    m_questionField = field;
    // The text is set before textChanged is connected, so filling the field does not write back to
    // the model.
    m_questionField->setPlainText(m_model->question());
    m_questionField->installEventFilter(this);
    // Typing updates the model, and its questionChanged signal then enables or disables the send
    // button.
    connect(m_questionField, &QPlainTextEdit::textChanged, this, [this] { m_model->setQuestion(m_questionField->toPlainText()); });
    row->addWidget(m_questionField, 1, Qt::AlignVCenter);
    m_sendButton = new StyledButton(std::make_unique<SendButtonStyle>(), QString(), m_askPanel);
    m_sendButton->setFixedSize(26, 26);
    m_sendButton->setToolTip(localized(m_model->isInline() ? u"发送（回车）"_s : u"发送到 AI Chat（回车）"_s));
    m_sendButton->setEnabled(m_model->canSend());
    connect(m_sendButton, &QAbstractButton::clicked, this, [this] { sendQuestion(); });
    row->addWidget(m_sendButton, 0, Qt::AlignVCenter);
    column->addLayout(row);
    // Keys that a child of the panel leaves unhandled travel up to the panel, so Return and Escape
    // also work when the field is not the one with the focus.
    m_askPanel->installEventFilter(this);
    // Adds what goes under the field, sets the panel's width and lays it out; until then the panel
    // is incomplete.
    refreshAskPanel();
}

void FormatToolbar::refreshAskPanel()
{
    using namespace format_toolbar_detail;
    // Only the part under the question row is replaced, so the field keeps its text, cursor and
    // focus while an answer comes in.
    delete m_askSecondPart;
    m_askSecondPart = nullptr;
    // The answer box was a child of the deleted part, so the pointer must not outlive it.
    m_answerBox = nullptr;
    // The cast relies on buildAskPanel() having given the panel a vertical box layout.
    auto *column = static_cast<QVBoxLayout *>(m_askPanel->layout());
    // Only the inline toolbar shows the answer in its own panel; otherwise, and before anything is
    // asked, quick prompts fill the space.
    if (m_model->isInline() && m_model->asked()) {
        buildInlineAnswer();
    } else {
        m_askSecondPart = new QWidget(m_askPanel);
        auto *flow = new FlowLayout(m_askSecondPart, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        const QStringList prompts = m_model->isInline() ? QStringList{u"解释一下"_s, u"简单总结"_s}
                                                        : QStringList{u"解释一下"_s, u"写得更详细"_s, u"用一句话总结"_s};
        for (const QString &prompt : prompts) {
            auto *chip = new StyledButton(std::make_unique<PromptStyle>(), localized(prompt), m_askSecondPart);
            connect(chip, &QAbstractButton::clicked, this, [this, text = localized(prompt)] {
                // The prompt becomes the model's question first, because sending takes the
                // question from there.
                m_model->setQuestion(text);
                sendQuestion();
            });
            flow->addWidget(chip);
        }
    }
    column->addWidget(m_askSecondPart);
    // The panel is as wide as the bar, so the bar must have been laid out and its width reported
    // before this.
    m_askPanel->setFixedWidth(int(std::lround(m_model->barWidth())));
    // 24 is the panel's left and right margin of 12 each.
    m_askSecondPart->setFixedWidth(m_askPanel->width() - 24);
    // Prompts wrap into rows, so the height depends on the width just set. A layout without such a
    // dependency returns -1, and the size hint is used instead.
    m_askSecondPart->setFixedHeight(m_askSecondPart->layout()->heightForWidth(m_askSecondPart->width()) > 0
                                        ? m_askSecondPart->layout()->heightForWidth(m_askSecondPart->width())
                                        : m_askSecondPart->sizeHint().height());
    // Added to a panel that may already be on screen, so it has to be shown explicitly.
    m_askSecondPart->show();
    m_askPanel->adjustSize();
    layoutParts();
}

void FormatToolbar::buildInlineAnswer()
{
    using namespace format_toolbar_detail;
    m_askSecondPart = new QWidget(m_askPanel);
    auto *column = new QVBoxLayout(m_askSecondPart);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Hairline(0, 1, m_askSecondPart));
    column->addSpacing(10);
    // The question is dereferenced without a test: callers must have checked asked(), as
    // refreshAskPanel() does.
    column->addWidget(new QuestionBubble(*m_model->asked(), m_askSecondPart), 0, Qt::AlignLeft);
    column->addSpacing(12);
    // Three states share this place: an answer, else an error, else the thinking bubble while
    // neither has come. If both are set, the answer is shown.
    if (m_model->answer() || m_model->answerError()) {
        auto *text = new AIRevealText;
        text->setFont(appFont(14, FontWeight::regular));
        if (m_model->answer()) {
            text->setStyledText(safeMarkdown(*m_model->answer(), {}));
        } else {
            // An error is shown literally, so characters that look like markup in it are not
            // interpreted.
            text->setTextFormat(Qt::PlainText);
            text->setText(*m_model->answerError());
            QPalette palette = text->palette();
            palette.setColor(QPalette::WindowText, secondaryTextColor().color());
            text->setPalette(palette);
        }
        m_answerBox = new QScrollArea(m_askSecondPart);
        m_answerBox->setFrameShape(QFrame::NoFrame);
        m_answerBox->setWidgetResizable(true);
        m_answerBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_answerBox->viewport()->setAutoFillBackground(false);
        m_answerBox->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
        m_answerBox->setWidget(text);
        // Comes after setWidget(), which turns the background fill on.
        text->setAutoFillBackground(false);
        const qreal height = m_model->answerHeight();
        // Only an answer taller than the box scrolls.
        m_answerBox->setVerticalScrollBarPolicy(height > 200 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // The box follows the text between 20 and 200: a height of 120 is used as it is, 350
        // becomes 200 with a scroll bar. answerHeightChanged rebuilds this part, so a new height
        // takes effect.
        m_answerBox->setFixedHeight(int(std::ceil(std::clamp<qreal>(height, 20, 200))));
        column->addWidget(m_answerBox);
    } else {
        column->addWidget(new AIThinkingBubble(true, m_askSecondPart), 0, Qt::AlignLeft);
    }
}

void FormatToolbar::buildStylesPanel()
{
    using namespace format_toolbar_detail;
    // Built anew at each opening, so the marked row and the indent match the model at that moment.
    delete m_stylesHolder;
    m_stylesHolder = new QWidget(this);
    auto *indent = new QHBoxLayout(m_stylesHolder);
    indent->setContentsMargins(0, 0, 0, 0);
    // The holder starts at the bar's left edge, and this space moves the card to the styles chip.
    // The indent is fixed when the panel is built.
    indent->addSpacing(int(std::lround(m_model->stylesX())));
    auto *card = new ToolbarCardGlass(m_model->isInline(), m_stylesHolder);
    card->setFixedWidth(220);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(5, 5, 5, 5);
    rows->setSpacing(1);
    using Kind = DocBlockKind;
    const std::array<std::vector<Kind>, 2> styleGroups{{
        {Kind::h1, Kind::h2, Kind::h3, Kind::text, Kind::h6, Kind::header, Kind::footer},
        {Kind::bullet, Kind::todo, Kind::quote, Kind::code},
    }};
    bool first = true;
    for (const auto &group : styleGroups) {
        // The hairline goes between groups only, so none comes before the first.
        if (!first)
            rows->addWidget(new Hairline(8, 9, card));
        first = false;
        for (const Kind kind : group) {
            auto *row = new StyleRow(kind, kind == m_model->kind(), card);
            connect(row, &QAbstractButton::clicked, this, [this, kind] {
                // The style is applied first, and the dismissal is then sent as an action of its
                // own.
                m_model->perform(FormatAction::turnInto(kind));
                m_model->perform(FormatAction::plain(FormatAction::Type::dismiss));
            });
            rows->addWidget(row);
        }
    }
    indent->addWidget(card);
    indent->addStretch(1);
    m_stylesHolder->adjustSize();
}

void FormatToolbar::showPanel(bool animated)
{
    using Panel = FormatToolbarModel::Panel;
    const Panel panel = m_model->panel();
    // Transitions are for a toolbar on screen; one measured or drawn off screen changes at once.
    animated = animated && isVisible();
    // At most one panel is open. It has to be looked up, with its place and picture, before the
    // code below hides or rebuilds it.
    QWidget *before = askPanel() ? askPanel() : stylesPanel();
    const QRect beforeRect = before ? before->geometry() : QRect();
    const QPixmap leaving = animated && before ? before->grab() : QPixmap();
    if (panel == Panel::ask) {
        // The ask panel is kept while closed and shown again later, unlike the styles panel, so it
        // is built once per bar.
        if (!m_askPanel)
            buildAskPanel();
        m_askPanel->show();
    } else if (m_askPanel) {
        m_askPanel->hide();
    }
    if (panel == Panel::styles) {
        buildStylesPanel();
        m_stylesHolder->show();
    } else if (m_stylesHolder) {
        m_stylesHolder->hide();
    }
    // The new panel needs its final geometry before its picture is taken further down.
    layoutParts();
    updateGeometry();
    if (!animated)
        return;
    // A panel above the bar faces it with its bottom edge, and one below with its top edge.
    const bool anchorBottom = m_model->panelAbove();
    if (!leaving.isNull())
        startTransition(new format_toolbar_detail::PanelGhost(this, leaving, beforeRect, false, anchorBottom), nullptr);
    QWidget *after = askPanel() ? askPanel() : stylesPanel();
    // An ask panel that was already open stays as it is and gets no entrance.
    if (after && after != before) {
        // Picture and place are taken now, while the panel is where it belongs; startTransition()
        // moves it away.
        auto *ghost = new format_toolbar_detail::PanelGhost(this, after->grab(), after->geometry(), true, anchorBottom);
        startTransition(ghost, after);
    }
}

void FormatToolbar::startTransition(QWidget *ghost, QWidget *arriving)
{
    // A child of the ghost, so the two are deleted together.
    auto *animation = new SpringAnimation(ghost);
    animation->setSpring(FormatToolbarModel::toolbarSpring());
    connect(animation, &QVariantAnimation::valueChanged, ghost, [ghost](const QVariant &value) {
        static_cast<format_toolbar_detail::PanelGhost *>(ghost)->setProgress(value.toDouble());
    });
    if (arriving) {
        // The panel itself waits out of sight (still open, so its field can take the focus) until its picture
        // has arrived.
        m_arriving = arriving;
        layoutParts();
    }
    // The panel is held through a QPointer, since it can be deleted while the spring runs.
    connect(animation, &QAbstractAnimation::finished, this, [this, ghost, arriving = QPointer<QWidget>(arriving)] {
        // If a later transition has put another panel in m_arriving, the end of this one must not
        // bring that panel in early.
        if (arriving && m_arriving == arriving) {
            m_arriving = nullptr;
            layoutParts();
            // The card's shadow is painted by the toolbar and was off screen along with the panel,
            // so the toolbar needs a repaint too.
            update();
        }
        // Deferred, because the animation that is emitting this signal is the ghost's child.
        ghost->deleteLater();
    });
    animation->animate(0.0, 1.0);
}

QSize FormatToolbar::sizeHint() const
{
    QSize size = m_bar ? QSize(m_bar->sizeHint().width(), 42) : QSize();
    const QWidget *panel = askPanel() ? askPanel() : stylesPanel();
    if (panel) {
        // A panel with a fixed width can still hint at more, so the hint is held to its maximum
        // width.
        const QSize panelSize(std::min(panel->sizeHint().width(), panel->maximumWidth()), panel->sizeHint().height());
        // A bar of 400 by 42 with a panel of 300 by 120 gives 400 by 168, counting the gap of 6.
        size = QSize(std::max(size.width(), panelSize.width()), size.height() + 6 + panelSize.height());
    }
    return size;
}

void FormatToolbar::layoutParts()
{
    // Setting geometry below can resize or update children in ways that lead back here; the flag
    // stops that.
    if (!m_bar || m_layingOut)
        return;
    m_layingOut = true;
    const QSize barSize(m_bar->sizeHint().width(), 42);
    QWidget *panel = askPanel() ? askPanel() : stylesPanel();
    QSize panelSize = panel ? panel->sizeHint() : QSize();
    if (panel)
        panelSize.setWidth(std::min(panelSize.width(), panel->maximumWidth()));
    const int total = barSize.height() + (panel ? 6 + panelSize.height() : 0);
    // Pinned to the top of the frame, or to its bottom when the panel is above the bar; the contents margins
    // leave room for the cards' shadows.
    const QRect content = contentsRect();
    const int left = content.left();
    // QRect::bottom() is one less than top plus height, hence the 1. Content from 10 with a height
    // of 300 ends at 310, so a total of 168 starts at 142. When the frame is too short, the
    // content's top wins.
    const int top = m_model->panelAbove() ? std::max(content.top(), content.bottom() + 1 - total) : content.top();
    if (panel && m_model->panelAbove()) {
        panel->setGeometry(left, top, panelSize.width(), panelSize.height());
        m_bar->setGeometry(left, top + panelSize.height() + 6, barSize.width(), barSize.height());
    } else {
        m_bar->setGeometry(left, top, barSize.width(), barSize.height());
        if (panel)
            panel->setGeometry(left, top + barSize.height() + 6, panelSize.width(), panelSize.height());
    }
    // Comes after the geometry is set, so the hidden panel already has its final size and only its
    // x is off.
    if (panel && panel == m_arriving)
        panel->move(-20000, panel->y());
    // A hidden toolbar (measured before it is shown) lays its cards out now, not when it appears.
    for (QWidget *card : {static_cast<QWidget *>(m_bar), panel}) {
        // Activates each card's layout by hand, as a widget that is not shown gets no layout pass
        // of its own yet.
        if (card && card->layout())
            card->layout()->setGeometry(card->rect());
    }
    // Cleared before the reports below: they can raise signals that call this method again, and a
    // set flag would swallow those calls.
    m_layingOut = false;
    // Geometry goes back to the model, which keeps only moves of more than half a point.
    m_model->setBarWidth(barSize.width());
    // The chip's x is relative to the bar, and the styles holder shares the bar's left edge, so it
    // serves as the card's indent unchanged.
    if (m_stylesChip)
        m_model->setStylesX(m_stylesChip->x());
}

void FormatToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The shadows are painted by the toolbar because they fall outside the cards, and a widget
    // cannot paint beyond its own rectangle.
    QList<QWidget *> cards{m_bar};
    if (QWidget *panel = askPanel())
        cards.append(panel);
    if (QWidget *panel = stylesPanel())
        cards.append(panel->findChild<ToolbarCardGlass *>());
    for (QWidget *card : cards) {
        if (card)
            ToolbarCardGlass::paintShadow(painter, QRectF(card->mapTo(this, QPoint(0, 0)), card->size()));
    }
}

void FormatToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

bool FormatToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_questionField || watched == m_askPanel)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            // Keys reach this filter from the ask panel, so toggling that panel closes it.
            m_model->togglePanel(FormatToolbarModel::Panel::ask);
            return true;
        }
        // With Shift held, the key goes on to the field, which starts a new line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            sendQuestion();
            // Reporting the key as handled keeps the field from adding a line break to the
            // question that was just sent.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormatToolbar::sendQuestion()
{
    // The button, the Return key and the quick prompts all end here; the question itself is
    // already in the model by then.
    m_model->sendQuestion();
}

} // namespace pelko
