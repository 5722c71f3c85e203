/*
 * Takes typed or dropped text, and a quote, for one project's chat and asks the owner to send.
 * ComposerField reports Return and fits its height to its lines; ChatComposer turns that signal
 * and the button's click into sendRequested() with the current text. It does not clear the draft
 * itself, which is left to the owner through setText(). The quote lives in the shared
 * ChatQuoteState, and refreshQuote() brings first the chip and then the prompt in line with it.
 * The composer paints the fill and shadow of the input box beneath its transparent children.
 */
#include "ui/chat/chat_composer.h"

#include "ai/chat_quote_state.h"
#include "core/bilingual_text.h"
#include "ui/chat/chat_language.h"
#include "ui/chat/chat_symbol.h"
#include "ui/chat/quote_chip.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/drag_helpers.h"
#include "ui/kit/picture_fade.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace chat_composer_detail {

constexpr qreal kBoxRadius = 20;

// The round background of the send button: the brand colour while there is something to send.
class SendStyle : public PlainBounceStyle
{
public:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        const QColor fill =
            state.enabled ? themeBrandColor().color() : secondaryTextColor().withOpacity(0.3).color();
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect);
    }
};

// The input box: a click anywhere in it puts the focus into the field.
class InputBox : public QWidget
{
public:
    using QWidget::QWidget;
    QPointer<QWidget> field;

protected:
    // Gets the presses that no child took, such as those in the box's margins. The field is held
    // by a QPointer, so one already destroyed is skipped.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (field)
            field->setFocus(Qt::MouseFocusReason);
        event->accept();
    }
};

// The quote state is shared between projects. A quote of another project counts as none here, so
// this composer shows neither its chip nor its prompt.
std::optional<ChatQuoteState::Quote> quoteFor(const QUuid &projectID)
{
    const std::optional<ChatQuoteState::Quote> &quote = ChatQuoteState::shared().quote();
    if (quote && quote->projectID == projectID)
        return quote;
    return std::nullopt;
}

} // namespace chat_composer_detail

ComposerField::ComposerField(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(u"ComposerField"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    // Drops go to the box around the field, which appends them to the draft instead of inserting at the caret.
    setAcceptDrops(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    document()->setDocumentMargin(0);
    new AppFontModifier(this, 15, FontWeight::regular);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &ComposerField::fitHeight);
    fitHeight();
}

qreal ComposerField::lineHeight() const
{
    return QFontMetricsF(font()).lineSpacing();
}

// Counts lines as laid out, by dividing each block's height by the line height. Counting blocks
// would give too few, since a wrapped paragraph, or one broken with Shift+Return, is a single
// block of several lines. With 20-pixel lines, blocks of 60 and 20 pixels make 3 + 1 = 4. An empty
// block still counts as one line.
int ComposerField::contentLineCount() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const qreal height = document()->documentLayout()->blockBoundingRect(block).height();
        lines += std::max(1, int(std::lround(height / lineHeight())));
    }
    return std::max(lines, 1);
}

int ComposerField::visibleLineCount() const
{
    return std::clamp(contentLineCount(), kMinLines, kMaxLines);
}

void ComposerField::fitHeight()
{
    const int height = int(std::ceil(visibleLineCount() * lineHeight()));
    // A new height brings on resizeEvent(), which calls this again; the comparison ends that
    // circle once the height fits.
    if (height != this->height())
        setFixedHeight(height);
}

void ComposerField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier; masking it out lets that key submit as well.
    // With Shift held the key goes on to the base class, which breaks the line.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        Q_EMIT submitted();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerField::resizeEvent(QResizeEvent *event)
{
    // A new width wraps the text differently. The base class has to take in the resize first, so
    // that the lines counted afterwards are those of the new width.
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

ChatComposer::ChatComposer(const QUuid &projectID, QWidget *parent) : QWidget(parent), m_projectID(projectID)
{
    namespace d = chat_composer_detail;
    setObjectName(u"ChatComposer"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto *box = new d::InputBox;
    m_box = box;
    m_box->setObjectName(u"inputBox"_s);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(14, 14, 14, 14);
    m_field = new ComposerField;
    box->field = m_field;
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    m_send = new StyledButton(std::make_unique<d::SendStyle>());
    m_send->setObjectName(u"sendButton"_s);
    // Without a focus policy, a click on the button leaves the caret in the field.
    m_send->setFocusPolicy(Qt::NoFocus);
    m_send->setContent(new ChatSymbol(u"arrow.up"_s, 14, QSizeF(32, 32), AdaptiveColor::fixed(Qt::white)));
    m_send->setFixedSize(32, 32);
    row->addWidget(m_send, 0, Qt::AlignVCenter);
    column->addWidget(m_box);

    new AcceptsTextDrop(m_box, [this](const QString &text) { takeDroppedText(text); });
    m_field->installEventFilter(this);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        // The button is brought up to date before the signal, so listeners find it matching the
        // new text.
        refreshSend();
        Q_EMIT textChanged(text());
    });
    connect(m_field, &ComposerField::submitted, this, [this] { Q_EMIT sendRequested(text()); });
    connect(m_send, &QAbstractButton::clicked, this, [this] { Q_EMIT sendRequested(text()); });
    connect(&ChatQuoteState::shared(), &ChatQuoteState::quoteChanged, this, &ChatComposer::refreshQuote);
    repaintOnColorChange(this);
    retranslateOn(this, [this] { retranslate(); });
    refreshSend();
    refreshQuote();
}

QString ChatComposer::text() const
{
    return m_field->toPlainText();
}

void ChatComposer::setText(const QString &text)
{
    // An owner may hand back the very text it got from textChanged(). Returning here stops that
    // echo and leaves the caret where the user is typing instead of moving it to the end.
    if (text == m_field->toPlainText())
        return;
    m_field->setPlainText(text);
    m_field->moveCursor(QTextCursor::End);
}

void ChatComposer::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    refreshSend();
}

bool ChatComposer::canSend() const
{
    // A draft of nothing but spaces and line breaks leaves the button disabled. Trimming serves
    // this test only: sendRequested() carries the text as typed.
    return !m_busy && !text().trimmed().isEmpty();
}

void ChatComposer::takeDroppedText(const QString &text)
{
    const QString draft = this->text();
    // Dropped text goes on a line of its own after the draft; an empty draft gets no leading line
    // break.
    setText(draft.isEmpty() ? text : draft + u'\n' + text);
    m_field->setFocus(Qt::OtherFocusReason);
}

void ChatComposer::paintEvent(QPaintEvent *)
{
    namespace d = chat_composer_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::currentColorScheme();
    const QRectF box = QRectF(m_box->geometry());
    const bool focused = m_field->hasFocus();
    // The shadow falls outside the box, where the box itself could not paint, so the composer
    // draws it in its own coordinates. The layout's 16-pixel margins leave room for it.
    paintShadow(painter, box, d::kBoxRadius, QColor(0, 0, 0, focused ? 20 : 10), 8, QPointF(0, 2));
    painter.fillPath(continuousRoundedRect(box, d::kBoxRadius), themeControlBackground().resolved(scheme));
}

// The focus shadow belongs to the composer, which is not repainted just because its field gains or
// loses focus. The event is only watched and goes on to the field.
bool ChatComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void ChatComposer::refreshSend()
{
    m_send->setEnabled(canSend());
}

void ChatComposer::refreshQuote()
{
    const std::optional<ChatQuoteState::Quote> quote = chat_composer_detail::quoteFor(m_projectID);
    auto *shown = static_cast<QuoteChip *>(m_chip.data());
    // A chip that already shows this quote stays, so a repeated signal does not fade it in again.
    // A different quote replaces the chip, no quote removes it, and with neither quote nor chip
    // there is nothing to do.
    const bool same = quote && shown && shown->quote() == *quote;
    if (!same && (quote || shown)) {
        // The chip goes at once: the composer closes up under it, so a picture fading where it stood would lie over
        // the field. Its own remove button may be the one asking: it is deleted once that click returned.
        if (shown) {
            shown->hide();
            shown->deleteLater();
            m_chip = nullptr;
        }
        if (quote) {
            auto *chip = new QuoteChip(*quote, [] { ChatQuoteState::shared().clear(); }, this);
            // Index 0 puts the chip above the input box.
            static_cast<QBoxLayout *>(layout())->insertWidget(0, chip);
            m_chip = chip;
            fadeInAsPicture(chip, [](SpringAnimation &fade) { fade.setSpring(standardSpring()); });
        }
    }
    // The prompt depends on whether there is a quote, so it is set again after each refresh; the
    // constructor's call also gives the field its first prompt.
    retranslate();
}

void ChatComposer::retranslate()
{
    const bool quoted = chat_composer_detail::quoteFor(m_projectID).has_value();
    // The prompt is all the field shows while empty; a screen reader gives a placeholder only as the description.
    const QString prompt = appLocalized(quoted ? u"问问这段引用…"_s : u"问问这段录音…"_s);
    m_field->setPlaceholderText(prompt);
    m_field->setAccessibleName(prompt);
    m_send->setToolTip(appLocalized(u"发送（回车）"_s));
    m_send->setAccessibleName(bilingualText(u"发送"_s, u"Send"_s));
}

} // namespace pelko
