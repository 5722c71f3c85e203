/*
 * Builds the question card of the Today page, with its small painted parts, and keeps it in step
 * with the page's state. makeAskCard assembles the widgets once and wires typing, Return and the
 * send button to the page; refreshCard then derives visibility, labels, margins and enabled states
 * from the picks, turns, focus and question. State lives in TodayView, and the widgets hold just
 * what they need to draw. Changes that come before the card is shown are applied at once, and
 * later ones can animate.
 */
#include "ui/today/today_ask_card.h"

#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "events/event_hint.h"
#include "events/events_state.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "onboarding/first_visit_tips.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/command_keys.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/notices/app_promo_rotator.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/today/event_hint_line.h"
#include "ui/today/today_conversation.h"
#include "ui/today/today_view.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace today_ask_card_detail {

// How the conversation list and the chat toggle come and go.
const Spring &chatSpring()
{
    static const Spring spring = Spring::fromResponse(0.35, 1);
    return spring;
}

// Fades `widget` between the opacities of `animation` (0...1); the effect goes once it rests fully shown, so a
// widget at rest carries none.
void fadeTo(QWidget *widget, SpringAnimation *animation, qreal to)
{
    // A fade that interrupts another starts at the opacity reached so far; a widget without an
    // effect counts as fully opaque.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    const qreal from = effect ? effect->opacity() : 1.0;
    // Already at the target with no effect to remove, so there is nothing to animate.
    if (qFuzzyCompare(from, to) && !effect)
        return;
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(from);
    // The animation is reused between fades. Without this, the finish handler of an earlier fade
    // to 1 would still run at the end of a fade to 0 and remove the effect, making the widget
    // visible again.
    animation->disconnect(widget);
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget, [widget](const QVariant &value) {
        // The effect is looked up for each value because the widget owns it and deletes it when it
        // is cleared or replaced; a captured pointer could dangle.
        if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()))
            e->setOpacity(value.toReal());
    });
    QObject::connect(animation, &QAbstractAnimation::finished, widget, [widget, to] {
        // After a fade to 0 the effect stays, since it is what keeps the widget invisible and
        // gives the next fade its start.
        if (to >= 1)
            widget->setGraphicsEffect(nullptr);
    });
    animation->animate(from, to);
}

} // namespace today_ask_card_detail

// MARK: frame

AskCardFrame::AskCardFrame(QWidget *parent)
    : QWidget(parent), m_background(new AskCardBackground(this)), m_ring(new MacAIRing(0, kCornerRadius, this))
{
    setObjectName(u"TodayAskCard"_s);
    // The ring covers the whole card, so it must let the pointer through to the controls beneath.
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_background->lower();
    m_ring->raise();
}

void AskCardFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_ring->setGeometry(rect());
    // Children added after the constructor stack above the ring, so it is raised again whenever
    // the card is resized.
    m_ring->raise();
}

// MARK: field

AskField::AskField(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(u"TodayQuestionField"_s);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(appFont(15, FontWeight::regular));
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(u"QTextEdit { background: transparent; }"_s);
    // Without a document margin the text's height is just its lines, which is what sizeHint
    // reckons with.
    document()->setDocumentMargin(0);
    // Tab moves on to the next control and is not typed into the question.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        // Every block keeps the line spacing, also those typed or pasted since.
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(kLineSpacing, QTextBlockFormat::LineDistanceHeight);
        // Merging the format changes the document, which would emit contentsChanged and call this
        // handler again without end.
        const QSignalBlocker quiet(document());
        all.mergeBlockFormat(format);
        fitHeight();
    });
    fitHeight();
}

qreal AskField::lineHeight() const
{
    // The same spacing as in the block format, so that the computed height matches the laid-out
    // lines.
    return QFontMetricsF(font()).height() + kLineSpacing;
}

int AskField::shownLines() const
{
    int lines = 0;
    // Wrapped lines count, not just paragraphs. A block without a finished layout counts as one:
    // blocks of one and three lines plus one not laid out make 5, before clamping to the limits.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::clamp(lines, kMinLines, kMaxLines);
}

QSize AskField::sizeHint() const
{
    // Rounded up, so that a fraction of a pixel does not cut into the last line.
    return QSize(200, int(std::ceil(shownLines() * lineHeight())));
}

QSize AskField::minimumSizeHint() const
{
    return QSize(40, int(std::ceil(lineHeight())));
}

void AskField::fitHeight()
{
    // The field grows and shrinks with its text between the two line limits. From the upper limit
    // on, the height stands still and the scroll bar may appear.
    setFixedHeight(sizeHint().height());
    setVerticalScrollBarPolicy(shownLines() >= kMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void AskField::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift is tested first, since a plain Return, or one with another modifier, submits. Both
    // cases return before QTextEdit sees the key, so submitting leaves no line break in the text.
    if (isReturn && event->modifiers().testFlag(Qt::ShiftModifier)) {
        insertPlainText(u"\n"_s);
        return;
    }
    if (isReturn) {
        Q_EMIT submitRequested();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void AskField::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QTextEdit::mousePressEvent(event);
}

// MARK: input row

AskInputRow::AskInputRow(QWidget *parent) : AskInputGlass(parent), m_flow(new MacAIFlow(this))
{
    // The flow is drawn over the field and the send button, which must still get their clicks.
    m_flow->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AskInputRow::resizeEvent(QResizeEvent *event)
{
    AskInputGlass::resizeEvent(event);
    m_flow->setGeometry(rect());
    // The row's contents are added after the flow was made and would otherwise lie above it.
    m_flow->raise();
}

// MARK: send face

SendFace::SendFace(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSide, kSide);
}

void SendFace::setReady(bool ready)
{
    // refreshCard calls this on each pass, so an unchanged state costs no repaint.
    if (ready == m_ready)
        return;
    m_ready = ready;
    update();
}

void SendFace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_ready ? themeBrandColor().color() : secondaryTextColor().withOpacity(0.25).color());
    painter.drawEllipse(QRectF(rect()));
    paintSymbol(painter, QRectF(9, 9, 14, 14), u"arrow.forward"_s, Qt::white);
}

// MARK: symbol label

SymbolLabel::SymbolLabel(qreal size, AdaptiveColor color, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(std::move(color))
{
}

void SymbolLabel::setContent(const QString &text, const QString &symbol)
{
    m_text = text;
    m_symbol = symbol;
    // The width depends on the text, so layouts are told to ask for the size again.
    updateGeometry();
    update();
}

QSize SymbolLabel::sizeHint() const
{
    const QFontMetricsF metrics(appFont(m_size, FontWeight::medium));
    // The symbol's column is as wide as the font size, followed by a gap of 5: at 13.5 points the
    // text starts at 18.5. paintEvent uses the same offsets, so both must change together. The
    // extra pixel leaves slack for rounding.
    return QSize(int(std::ceil(m_size + 5 + metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.height())));
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.color();
    // Slightly smaller than its column: 13.5 points give a symbol of about 11.5.
    const qreal side = m_size * 0.85;
    paintSymbol(painter, QRectF(0, (height() - side) / 2.0, side, side), m_symbol, color);
    painter.setFont(appFont(m_size, FontWeight::medium));
    painter.setPen(color);
    painter.drawText(QRectF(m_size + 5, 0, width() - m_size - 5, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

// MARK: the card on the page

bool TodayView::hasConversation() const
{
    // A question on its way counts, so the conversation can show before the first turn is stored.
    return !m_freeTurns.isEmpty() || m_sending;
}

bool TodayView::conversationVisible() const
{
    return hasConversation() && m_chatOpen;
}

bool TodayView::hintHidden() const
{
    // Focus alone leaves the hint in place; it goes once there is text in the focused field. With
    // stored turns it stays away even when the chat is folded up.
    return (m_focused && !m_question.isEmpty()) || !m_freeTurns.isEmpty() || m_sending;
}

bool TodayView::headerShowsChips() const
{
    return !pickedRecordings().isEmpty() || !pickedCategories().isEmpty();
}

QString TodayView::askPlaceholder() const
{
    const QList<CourseCategory *> folders = pickedCategories();
    const QList<MeetingProject *> recordings = pickedRecordings();
    // The cases run from the most specific down: a single folder alone is named, folders in any
    // other mix get the general wording, and after that only recordings can be left. The counted
    // form at the end is therefore reached with two or more.
    if (folders.size() == 1 && recordings.isEmpty()) {
        const QString name = folders.first()->name();
        return bilingualText(u"围绕「"_s + name + u"」这门课提问…"_s, LocalizedText(u"Ask about the course “%@”…"_s, {name}));
    }
    if (!folders.isEmpty())
        return bilingualText(u"围绕选中的课程和录音提问…"_s, LocalizedText(u"Ask about the selected courses and recordings…"_s));
    if (recordings.size() == 1) {
        const QString title = recordings.first()->displayTitle();
        return bilingualText(u"围绕「"_s + title + u"」提问…"_s, LocalizedText(u"Ask about “%@”…"_s, {title}));
    }
    if (recordings.isEmpty())
        return bilingualText(u"问点什么…"_s, LocalizedText(u"Ask anything…"_s));
    const QString count = QString::number(recordings.size());
    return bilingualText(u"围绕选中的 "_s + count + u" 条录音提问…"_s,
                         LocalizedText(u"Ask about the %@ selected recordings…"_s, {count}));
}

QString TodayView::chatToggleLabel() const
{
    return m_chatOpen ? bilingualText(u"收起对话"_s, LocalizedText(u"Close chat"_s))
                      : bilingualText(u"展开对话"_s, LocalizedText(u"Open chat"_s));
}

void TodayView::toggleChat()
{
    setChatOpen(!m_chatOpen);
}

void TodayView::ringTarget()
{
    // Sets the ring at once, for a card not shown yet; animateRing is the counterpart for a
    // visible one.
    m_ringProgress = conversationVisible() ? 1 : 0;
    m_card->ring()->setProgress(m_ringProgress, false);
}

void TodayView::animateRing()
{
    // The ring eases out to the new value: 0.45 s drawing in, 0.3 s drawing out.
    m_ringProgress = conversationVisible() ? 1 : 0;
    m_card->ring()->setProgress(m_ringProgress, true);
}

// Places m_chipsSlot, m_pickerButton and m_conversation, which must exist before this runs.
// Widgets made here without a parent get one when their layout joins the card or when they are
// handed to their container.
QWidget *TodayView::makeAskCard()
{
    m_card = new AskCardFrame;
    // The card may be as tall as its contents ask for, but does not stretch into spare room on the
    // page.
    m_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *content = new QVBoxLayout(m_card);
    content->setContentsMargins(20, 10, 12, 16);
    content->setSpacing(10);

    // Top row: the header (or the chips) with the picker's anchor behind it, the chat toggle, the picker button.
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_headerArea = new QWidget;
    m_headerArea->setObjectName(u"TodayAskHeaderArea"_s);
    m_headerArea->setMinimumHeight(32);
    m_headerArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The title and the chips share this row, and refreshCard shows exactly one of them.
    auto *headerStack = new QHBoxLayout(m_headerArea);
    headerStack->setContentsMargins(0, 0, 0, 0);
    headerStack->setSpacing(0);

    m_titleHeader = new QWidget;
    m_titleHeader->setObjectName(u"TodayAskHeader"_s);
    auto *title = new QHBoxLayout(m_titleHeader);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(8);
    title->addWidget(new TintedSymbol(u"sparkles"_s, themeBrandColor(), 20));
    QLabel *name = makePlainTextLabel(appLocalized(CatalogueKey(u"AI Chat"_s)), 15, FontWeight::semibold,
                                      primaryTextColor());
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    title->addWidget(name);
    m_hintLine = new EventHintLine(m_sources.hint ? *m_sources.hint : EventHint::shared());
    m_hintLine->setFontSize(12.5);
    m_hintLine->setOnOpenEvents([this] { openEventsPage(); });
    m_rotator = new AppPromoRotator(12.5, FontWeight::medium);
    // The hint line sits inside the rotator, so fading or disabling the rotator covers the hint as
    // well.
    m_rotator->setBase(m_hintLine);
    m_rotator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    title->addSpacing(2);
    title->addWidget(m_rotator, 1);
    headerStack->addWidget(m_titleHeader);

    m_chipsScroll = new QScrollArea;
    m_chipsScroll->setObjectName(u"TodayAskChips"_s);
    m_chipsScroll->setFrameShape(QFrame::NoFrame);
    m_chipsScroll->setWidgetResizable(true);
    m_chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipsScroll->viewport()->setAutoFillBackground(false);
    auto *chipsBody = new QWidget;
    // The slot becomes the body's layout, so chips put into it turn into children of the scrolled
    // widget.
    chipsBody->setLayout(m_chipsSlot);
    m_chipsScroll->setWidget(chipsBody);
    // After setWidget, which turns it on.
    chipsBody->setAutoFillBackground(false);
    headerStack->addWidget(m_chipsScroll);
    top->addWidget(m_headerArea, 1);

    m_chatToggle = new StyledButton(std::make_unique<PlainBounceStyle>());
    m_chatToggle->setObjectName(u"TodayChatToggle"_s);
    auto *toggleGlass = new AskInputGlass;
    auto *toggleLayout = new QHBoxLayout(toggleGlass);
    toggleLayout->setContentsMargins(13, 0, 13, 0);
    m_chatToggleLabel = new SymbolLabel(13.5, themeBrandColor());
    toggleLayout->addWidget(m_chatToggleLabel);
    m_chatToggle->setContent(toggleGlass);
    connect(m_chatToggle, &QAbstractButton::clicked, this,
            [this] { withAnimation(today_ask_card_detail::chatSpring(), [this] { toggleChat(); }); });
    top->addWidget(m_chatToggle);
    top->addWidget(m_pickerButton);
    top->addSpacing(6);
    content->addLayout(top);

    auto *threadBox = new QHBoxLayout;
    threadBox->setContentsMargins(0, 0, 8, 0);
    threadBox->addWidget(m_conversation);
    content->addLayout(threadBox);

    // The input row on its glass capsule.
    m_inputRow = new AskInputRow;
    m_inputRow->setObjectName(u"TodayAskInput"_s);
    m_inputRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *input = new QHBoxLayout(m_inputRow);
    // The margins are left to refreshCard, since they depend on whether the conversation shows.
    input->setSpacing(10);
    m_field = new AskField;
    input->addWidget(m_field, 1, Qt::AlignVCenter);
    m_send = new StyledButton(std::make_unique<PlainBounceStyle>());
    m_send->setObjectName(u"TodaySendButton"_s);
    m_sendFace = new SendFace;
    m_send->setContent(m_sendFace);
    m_send->setFixedSize(SendFace::kSide, SendFace::kSide);
    // The shortcut clicks the button, so it obeys the button's enabled state; Return in the field
    // takes the separate path through submitRequested.
    m_send->setShortcut(command_keys::sendQuestion());
    m_send->setToolTip(command_keys::tooltip(u"发送"_s, command_keys::sendQuestion()));
    input->addWidget(m_send, 0, Qt::AlignVCenter);
    content->addWidget(m_inputRow);

    new FirstVisitTipModifier(m_card, FirstVisitTipID::ask,
                              bilingualText(u"问所有录音和 Events 里的问题，比如「这周要交什么？」"_s,
                                            LocalizedText(u"Ask about any recording or Event, like “What’s due this week?”"_s)),
                              false, Qt::AlignLeading);

    // The hint and the conversation each have their own animation, so the two can fade at the same
    // time without stopping each other.
    m_hintFade = new SpringAnimation(this);
    m_hintFade->setTimingCurve(easeInOutCurve(), Milliseconds(200));
    m_threadFade = new SpringAnimation(this);
    m_threadFade->setSpring(today_ask_card_detail::chatSpring());

    connect(m_field, &QTextEdit::textChanged, this, [this] { setQuestion(m_field->toPlainText()); });
    // Both ways of sending collect the open events at the moment of the question, not when the
    // card was built.
    connect(m_field, &AskField::submitRequested, this, [this] { submitQuestion(openEvents()); });
    connect(m_send, &QAbstractButton::clicked, this, [this] { submitQuestion(openEvents()); });
    m_field->installEventFilter(this);
    return m_card;
}

void TodayView::refreshCard()
{
    // State can change before the card is built; there is nothing to update until then.
    if (!m_card)
        return;
    const bool visible = conversationVisible();
    const bool wasVisible = m_conversation->isVisibleTo(m_card);
    m_conversation->setVisible(visible);
    if (visible && !wasVisible && m_cardShown)
        today_ask_card_detail::fadeTo(m_conversation, m_threadFade, 1);
    // The ring moves only when the visibility flips; otherwise each refresh, such as one per typed
    // letter, would start its animation again.
    if (visible != m_lastConversationVisible) {
        m_lastConversationVisible = visible;
        if (m_cardShown)
            animateRing();
        else
            ringTarget();
    }
    m_chatToggle->setVisible(hasConversation());
    m_chatToggleLabel->setContent(chatToggleLabel(), m_chatOpen ? u"chevron.up"_s : u"chevron.down"_s);
    // The label is painted, so the button has no text of its own to be read out by.
    m_chatToggle->setAccessibleName(chatToggleLabel());
    // 26 is the sum of the two side margins of 13 around the label. The label needs its new text
    // first, as its size hint gives the width.
    m_chatToggle->setFixedSize(m_chatToggleLabel->sizeHint().width() + 26, 30);

    const bool chips = headerShowsChips();
    m_titleHeader->setVisible(!chips);
    m_chipsScroll->setVisible(chips);

    const bool hidden = hintHidden();
    // Guards the fade in the same way: it starts on a change, not on each refresh.
    if (hidden != m_hintWasHidden) {
        m_hintWasHidden = hidden;
        m_rotator->setPaused(hidden);
        // At opacity 0 the rotator would still take clicks; disabled, it and the hint line inside
        // get none.
        m_rotator->setEnabled(!hidden);
        if (m_cardShown) {
            today_ask_card_detail::fadeTo(m_rotator, m_hintFade, hidden ? 0 : 1);
        } else {
            // Before the first showing the end state is set without a fade. A hidden rotator keeps
            // an effect at 0, from which a later fadeTo can start; a shown one carries no effect,
            // so the new one is deleted unused.
            auto *effect = new QGraphicsOpacityEffect(m_rotator);
            effect->setOpacity(hidden ? 0 : 1);
            m_rotator->setGraphicsEffect(hidden ? effect : nullptr);
            if (!hidden)
                delete effect;
        }
    }
    // Without an account store the user counts as signed out.
    m_hintLine->setSignedIn(m_account && m_account->isSignedIn());

    m_field->setPlaceholderText(askPlaceholder());
    // The placeholder doubles as the field's accessible name, so it must be set first.
    m_field->setAccessibleName(m_field->placeholderText());
    m_sendFace->setReady(canSend());
    m_send->setEnabled(canSend());
    m_inputRow->flow()->setActive(m_focused);
    // The row gets slightly flatter while the conversation is open: 4 above and below, not 6.
    const int vertical = visible ? 4 : 6;
    m_inputRow->layout()->setContentsMargins(20, vertical, 6, vertical);
}

void TodayView::refreshHintItems(const QList<StudyEvent> &events)
{
    if (!m_hintLine)
        return;
    // The items are worked out from the current time, so calling this again with the same events
    // can give another list. The line decides for itself whether the new ids call for a request.
    m_hintLine->setItems(EventHint::items(events, m_events->done(), Clock::shared().now()));
}

} // namespace pelko
