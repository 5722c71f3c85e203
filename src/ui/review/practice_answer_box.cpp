#include "ui/review/practice_answer_box.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "ui/kit/app_font.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/spring.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/review/practice_budget.h"
#include "ui/review/practice_motion.h"
#include "ui/review/practice_small_views.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace pelko {

namespace practice_answer_box_detail {

constexpr qreal kInset = kPracticeTextInset;
constexpr qreal kRadius = 16;

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QColor alpha(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace practice_answer_box_detail

// The rounded box: its fill and focus ring; a click or a right click goes to the answer box.
class PracticeAnswerBox::Frame : public QWidget
{
public:
    explicit Frame(PracticeAnswerBox *box) : QWidget(box), m_box(box) {}

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_box->click();
    }

private:
    PracticeAnswerBox *m_box;
};

void PracticeAnswerBox::Frame::paintEvent(QPaintEvent *)
{
    using namespace practice_answer_box_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.fillPath(roundedPath(box, kRadius),
                     dynamicColor(ThemeStore::shared().current().tinted(0xF4F5F7, 0x26272B)).color());
    const QColor brand = themeBrandColor().color();
    const QColor hairline = dividerColor().color();
    const qreal ring = m_box->ring();
    painter.setBrush(Qt::NoBrush);
    auto halo = [&](qreal fraction) {
        // A blur of radius 4 as widening strokes of falling strength. Only the half of each stroke inside the
        // box can show (the frame's rectangle cuts the rest), so each is drawn as that inner half along a rounded
        // outline of its own: a whole stroke on the box's outline leaks past the rounded corners, where the
        // rectangle cuts it into faint square corners.
        for (int i = 0; i < 3; ++i) {
            const qreal width = 6 + i * 3;
            const qreal inset = width / 4;
            painter.setPen(QPen(alpha(brand, 0.28 * (0.5 - i * 0.15)), width / 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawPath(
                trimmed(roundedPath(box.adjusted(inset, inset, -inset, -inset), kRadius - inset), fraction));
        }
    };
    if (m_box->m_reduce) {
        const bool active = ring < 0.999 || m_box->m_focused;
        painter.setOpacity(ring);
        if (active) {
            halo(1);
            painter.setPen(QPen(brand, 2));
            painter.drawPath(roundedPath(box.adjusted(1, 1, -1, -1), kRadius - 1));
        } else {
            painter.setPen(QPen(hairline, 1));
            painter.drawPath(roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5));
        }
        return;
    }
    const qreal v = ring < 0.999 ? ring : m_box->glow();
    if (ring >= 0.999) {
        painter.setPen(QPen(hairline, 1));
        painter.drawPath(trimmed(roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5), ring));
    }
    if (v > 0.001) {
        halo(v);
        painter.setPen(QPen(brand, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(trimmed(roundedPath(box.adjusted(1, 1, -1, -1), kRadius - 1), v));
    }
}

PracticeAnswerEdit::PracticeAnswerEdit(QWidget *parent) : QPlainTextEdit(parent) {}

void PracticeAnswerEdit::insertFromMimeData(const QMimeData *source)
{
    if (!clamp || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    const QString current = toPlainText();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QString pasted = source->text();
    const QString proposed = current.left(start) + pasted + current.mid(end);
    const QString kept = clamp(proposed);
    if (kept == proposed) {
        cursor.insertText(pasted);
        return;
    }
    // Only what fits is ever laid out; the caret goes to the end of what was kept of the paste.
    const qsizetype caret = std::min(qsizetype(start) + pasted.size(), kept.size());
    cursor.select(QTextCursor::Document);
    cursor.insertText(kept);
    cursor.setPosition(int(caret));
    setTextCursor(cursor);
}

PracticeAnswerBox::PracticeAnswerBox(QWidget *parent)
    : QWidget(parent)
    , m_ring(new PracticeTween(1, this))
    , m_glow(new PracticeTween(0, this))
    , m_paint(new PracticeTween(0, this))
    , m_budgetOpacity(new PracticeTween(1, this))
    , m_heightMotion(new PracticeTween(1, this))
    , m_hoverMotion(new PracticeTween(1, this))
    , m_sink(new PracticeBadgeSink(this))
    , m_frame(new Frame(this))
    , m_editor(new PracticeAnswerEdit(m_frame))
    , m_answer(new PracticeGradedText(m_frame))
    , m_budget(new TextLabel(this))
    , m_inline(new QWidget(this))
    , m_margin(new QWidget(this))
    , m_canvas(new PracticeConnectorCanvas(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->document()->setDocumentMargin(0);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_editor->setFont(appFont(16.5, FontWeight::regular));
    m_editor->clamp = [this](const QString &proposed) { return practiceClampAnswer(m_text, proposed); };
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &PracticeAnswerBox::editorChanged);
    // The read-only answer covers the whole box, so that a mark at the text's edge is drawn whole.
    m_answer->setSink(m_sink);
    m_answer->setInset(practice_answer_box_detail::kInset);
    m_answer->hide();
    m_budget->setTextFormat(Qt::PlainText);
    m_budget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applyAppFont(m_budget, 12, FontWeight::regular);
    m_canvas->hide();
    m_sink->setOnChange([this](const PracticeMarkPoints &points) {
        m_badges = points;
        syncNotes();
    });
    connect(m_ring, &PracticeTween::valueChanged, m_frame, qOverload<>(&QWidget::update));
    connect(m_glow, &PracticeTween::valueChanged, m_frame, qOverload<>(&QWidget::update));
    connect(m_ring, &PracticeTween::valueChanged, this, [this] { syncContent(); });
    connect(m_paint, &PracticeTween::valueChanged, this, [this] {
        syncContent();
        syncNotes();
    });
    connect(m_budgetOpacity, &PracticeTween::valueChanged, this,
            [this](qreal opacity) { setPracticeOpacity(m_budget, opacity); });
    connect(m_heightMotion, &PracticeTween::valueChanged, this, [this] { layOut(width(), true); });
    connect(m_hoverMotion, &PracticeTween::valueChanged, m_canvas, &PracticeConnectorCanvas::setHoverProgress);
    syncBudget();
    syncContent();
}

PracticeAnswerBox::~PracticeAnswerBox() = default;

QWidget *PracticeAnswerBox::frame() const
{
    return m_frame;
}

qreal PracticeAnswerBox::ring() const
{
    return m_ring->value();
}

qreal PracticeAnswerBox::glow() const
{
    return m_glow->value();
}

qreal PracticeAnswerBox::paint() const
{
    return m_paint->value();
}

void PracticeAnswerBox::setText(const QString &text)
{
    if (text == m_text && m_editor->toPlainText() == text)
        return;
    m_text = text;
    if (m_editor->toPlainText() != text) {
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(text);
        m_editor->moveCursor(QTextCursor::End);
    }
    m_answer->setPlainAnswer(text);
    if (m_shimmer)
        m_shimmer->setText(text);
    syncBudget();
    layOut(width(), true);
}

void PracticeAnswerBox::setPhase(PracticePhase phase)
{
    if (phase == m_phase)
        return;
    const bool gradedChanged = (phase == PracticePhase::graded) != (m_phase == PracticePhase::graded);
    m_phase = phase;
    if (m_appeared && gradedChanged) {
        // The box keeps the height it shows and moves to the new one from there.
        m_heightFrom = m_frame->height() - 2 * practice_answer_box_detail::kInset;
        m_heightMotion->set(0);
        m_heightMotion->animate(1, heightCurve());
    }
    if (m_appeared)
        transition(phase);
    syncBudget();
    syncContent();
}

void PracticeAnswerBox::setResult(const std::optional<PracticeGrade> &result)
{
    m_result = result;
}

void PracticeAnswerBox::setHint(const QString &hint)
{
    m_editor->setPlaceholderText(hint);
    m_editor->setAccessibleName(hint);
}

void PracticeAnswerBox::setFocusTick(int tick)
{
    if (tick == m_focusTick)
        return;
    m_focusTick = tick;
    if (m_editable)
        focusLater();
}

void PracticeAnswerBox::setShowNotes(bool show)
{
    m_showNotes = show;
    syncNotes();
}

void PracticeAnswerBox::setReduceMotion(bool reduce)
{
    m_reduce = reduce;
    syncContent();
    m_frame->update();
}

QStringList PracticeAnswerBox::notes() const
{
    return m_shown ? practiceNotes(*m_shown) : QStringList();
}

bool PracticeAnswerBox::marginNotes() const
{
    const qreal boxWidth = std::clamp(qreal(width()), 0.0, kBoxWidth);
    const qreal margin = (width() - boxWidth) / 2;
    return m_showNotes && margin >= kMarginNotesMinimum && !notes().isEmpty();
}

void PracticeAnswerBox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    // The first appearance sets the phase's look at once and reports nothing.
    if (m_phase == PracticePhase::input) {
        focusLater();
        return;
    }
    m_ring->set(0);
    setEditable(false);
    if (m_phase == PracticePhase::graded && m_result) {
        m_shown = m_result;
        m_paint->set(1);
    }
    syncContent();
    syncNotes();
}

PracticeCurve PracticeAnswerBox::ringCurve() const
{
    return m_reduce ? PracticeCurve::easeOut(0.22) : PracticeCurve::spring(0.75, 1);
}

PracticeCurve PracticeAnswerBox::paintCurve() const
{
    return m_reduce ? PracticeCurve::easeOut(0.26) : PracticeCurve::spring(0.8, 1);
}

PracticeCurve PracticeAnswerBox::heightCurve() const
{
    return m_reduce ? PracticeCurve::easeOut(0.2) : PracticeCurve::spring(0.45, 0.9);
}

void PracticeAnswerBox::transition(PracticePhase phase)
{
    const int token = ++m_run;
    const PracticeCurve a1 = ringCurve();
    const PracticeCurve a2 = paintCurve();
    switch (phase) {
    case PracticePhase::grading:
        m_editor->clearFocus();
        setEditable(false);
        m_ring->animate(0, a1);
        break;
    case PracticePhase::graded:
        setEditable(false);
        m_editor->clearFocus();
        if (m_ring->value() > 0.001)
            m_ring->animate(0, a1, [this, token] { stepGraded(token); });
        else
            stepGraded(token);
        break;
    case PracticePhase::input:
        if (m_paint->value() > 0.001)
            m_paint->animate(0, a2, [this, token] { stepInput(token); });
        else
            stepInput(token);
        break;
    }
}

void PracticeAnswerBox::stepGraded(int token)
{
    if (m_run != token)
        return;
    m_shown = m_result;
    syncContent();
    syncNotes();
    m_paint->animate(1, paintCurve(), [this, token] {
        if (m_run == token && m_onPainted)
            m_onPainted();
    });
}

void PracticeAnswerBox::stepInput(int token)
{
    if (m_run != token)
        return;
    m_shown.reset();
    m_badges.clear();
    syncContent();
    syncNotes();
    m_glow->animate(1, ringCurve());
    m_ring->animate(1, ringCurve(), [this, token] {
        if (m_run != token)
            return;
        setEditable(true);
        m_editor->setFocus(Qt::OtherFocusReason);
        if (m_onReopened)
            m_onReopened();
    });
}

void PracticeAnswerBox::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    if (!editable && m_editor->isVisible())
        m_inputHeight = m_editor->height() + 2 * practice_answer_box_detail::kInset;
    m_editable = editable;
    syncBudget();
    syncContent();
}

void PracticeAnswerBox::focusLater()
{
    // Not cancelled: a focus request that comes when the field is gone does nothing.
    m_focusCalls.push_back(Clock::shared().callAfter(Milliseconds(150), this, [this] {
        if (m_editable)
            m_editor->setFocus(Qt::OtherFocusReason);
    }));
    if (m_focusCalls.size() > 8)
        m_focusCalls.erase(m_focusCalls.begin());
}

bool PracticeAnswerBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        focusChanged(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

void PracticeAnswerBox::focusChanged(bool focused)
{
    m_focused = focused;
    if (m_ring->value() >= 0.999 && m_editable && !m_reduce)
        m_glow->animate(focused ? 1 : 0, PracticeCurve::spring(focused ? 0.6 : 0.5, 1));
    else
        m_glow->set(focused ? 1 : 0);
    m_frame->update();
}

void PracticeAnswerBox::editorChanged()
{
    const QString proposed = m_editor->toPlainText();
    if (proposed == m_text)
        return;
    const QString kept = practiceClampAnswer(m_text, proposed);
    if (kept != proposed) {
        const int caret = m_editor->textCursor().position();
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(kept);
        QTextCursor cursor = m_editor->textCursor();
        // The caret stays where it was before the refused or shortened edit.
        const int removed = int(proposed.size() - kept.size());
        cursor.setPosition(std::clamp(caret - removed, 0, int(kept.size())));
        m_editor->setTextCursor(cursor);
    }
    if (kept == m_text)
        return;
    m_text = kept;
    m_answer->setPlainAnswer(kept);
    syncBudget();
    layOut(width(), true);
    Q_EMIT textEdited(kept);
}

void PracticeAnswerBox::syncBudget()
{
    const PracticeBudgetLabel label = practiceBudgetLabel(m_text, AppLanguage::current());
    m_budget->setText(label.text);
    QPalette palette = m_budget->palette();
    palette.setColor(QPalette::WindowText, (label.warning ? dangerColor() : secondaryTextColor()).color());
    m_budget->setPalette(palette);
    m_budget->setVisible(m_phase != PracticePhase::graded);
    const qreal target = m_editable ? 1 : 0;
    if (m_budgetOpacity->value() != target || m_budgetOpacity->isRunning())
        m_budgetOpacity->animate(target, PracticeCurve::easeOut(0.16));
}

void PracticeAnswerBox::syncContent()
{
    m_editor->setVisible(m_editable);
    m_answer->setVisible(!m_editable);
    const bool shimmering = !m_editable && m_phase == PracticePhase::grading && !m_shown && m_ring->value() <= 0.001;
    if (shimmering && !m_reduce) {
        if (!m_shimmer) {
            m_shimmer = new PracticeShimmer(m_text, 0, m_frame);
            layOut(width(), true);
        }
        m_shimmer->show();
        m_answer->hide();
    } else if (m_shimmer) {
        m_shimmer->deleteLater();
        m_shimmer->hide();
        m_shimmer = nullptr;
    }
    m_answer->setPlainOpacity(shimmering && m_reduce ? 0.55 : 1);
    m_answer->setGrade(m_shown);
    m_answer->setPaint(m_shown ? m_paint->value() : 0);
    layOut(width(), true);
}

void PracticeAnswerBox::syncNotes()
{
    const QStringList notes = this->notes();
    const bool margin = marginNotes();
    if (notes != m_cardNotes || margin != m_cardsInMargin || m_noteCards.size() != notes.size()) {
        qDeleteAll(m_noteCards);
        m_noteCards.clear();
        m_cardNotes = notes;
        m_cardsInMargin = margin;
        QWidget *host = margin ? m_margin : m_inline;
        for (int i = 0; i < notes.size(); ++i) {
            auto *card = new PracticeNoteCard(i, notes.at(i), host);
            connect(card, &PracticeNoteCard::hoverChanged, this, &PracticeAnswerBox::setHovered);
            card->show();
            m_noteCards.append(card);
        }
    }
    const qreal paint = m_paint->value();
    setPracticeOpacity(m_margin, paint);
    setPracticeOpacity(m_inline, paint);
    m_inline->setVisible(m_showNotes && !margin && !notes.isEmpty());
    m_margin->setVisible(margin);
    m_canvas->setVisible(margin);
    layOut(width(), true);
    const qreal boxWidth = std::clamp(qreal(width()), 0.0, kBoxWidth);
    m_canvas->setState(m_badges, m_cards, m_hovered, paint, (width() - boxWidth) / 2);
    m_canvas->raise();
}

void PracticeAnswerBox::setHovered(int index, bool inside)
{
    // Leaving a card clears the hover only while it still names that card, so moving straight from one card to
    // the next keeps the next one hovered whatever order the two reports come in.
    const std::optional<int> before = m_hovered;
    if (inside)
        m_hovered = index;
    else if (m_hovered == index)
        m_hovered.reset();
    if (m_hovered != before) {
        // The curves move from how they are drawn now, even halfway through the last change.
        m_canvas->holdHover();
        if (m_reduce) {
            m_hoverMotion->set(1);
        } else {
            m_hoverMotion->set(0);
            m_hoverMotion->animate(1, PracticeCurve::spring(standardSpring()));
        }
    }
    syncNotes();
}

qreal PracticeAnswerBox::editorHeight() const
{
    const QFontMetricsF metrics(m_editor->font());
    const qreal lines = std::clamp(m_editor->document()->documentLayout()->documentSize().height(), 3.0, 6.0);
    return std::ceil(lines * metrics.lineSpacing()) + 2 * m_editor->frameWidth() + 4;
}

qreal PracticeAnswerBox::layOut(int width, bool apply)
{
    using practice_answer_box_detail::kInset;
    const qreal boxWidth = std::clamp(qreal(width), 0.0, kBoxWidth);
    const qreal margin = (width - boxWidth) / 2;
    const qreal innerWidth = std::max(0.0, boxWidth - 2 * kInset);
    qreal content = 0;
    if (m_editable) {
        content = editorHeight();
    } else {
        content = m_shimmer ? m_shimmer->heightForWidth(int(innerWidth)) : m_answer->textHeight(int(innerWidth));
        if (m_phase != PracticePhase::graded)
            content = std::max(content, m_inputHeight - 2 * kInset);
    }
    if (m_heightMotion->isRunning() || m_heightMotion->value() != 1)
        content = m_heightFrom + (content - m_heightFrom) * m_heightMotion->value();
    const qreal frameHeight = content + 2 * kInset;
    if (apply) {
        m_frame->setGeometry(QRectF(margin, 0, boxWidth, frameHeight).toRect());
        const QRect inner = QRectF(kInset, kInset, innerWidth, content).toRect();
        m_editor->setGeometry(inner);
        m_answer->setGeometry(QRectF(0, 0, boxWidth, frameHeight).toRect());
        if (m_shimmer)
            m_shimmer->setGeometry(inner);
    }
    qreal y = frameHeight;
    if (m_phase != PracticePhase::graded) {
        const qreal labelHeight = m_budget->sizeHint().height();
        if (apply)
            m_budget->setGeometry(QRectF(margin, y + 6, std::max(0.0, boxWidth - 6), labelHeight).toRect());
        y += 6 + labelHeight;
    }
    const QStringList notes = this->notes();
    const bool inMargin = m_showNotes && margin >= kMarginNotesMinimum && !notes.isEmpty();
    if (m_showNotes && !inMargin && !notes.isEmpty()) {
        qreal cardsHeight = 10;
        qreal cardY = 10;
        for (PracticeNoteCard *card : std::as_const(m_noteCards)) {
            const int h = card->heightForWidth(int(boxWidth));
            if (apply)
                card->setGeometry(0, int(cardY), int(boxWidth), h);
            cardY += h + 8;
        }
        cardsHeight = m_noteCards.isEmpty() ? 0 : cardY - 8;
        // No room is taken until the grade fades in.
        const qreal shownHeight = m_paint->value() < 0.01 ? 0 : cardsHeight;
        if (apply)
            m_inline->setGeometry(QRectF(margin, y, boxWidth, shownHeight).toRect());
        y += shownHeight;
    }
    if (inMargin) {
        const qreal columnWidth = std::max(0.0, std::min(250.0, margin - 36));
        const qreal columnX = boxWidth + margin + 32;
        qreal cardY = 0;
        for (PracticeNoteCard *card : std::as_const(m_noteCards)) {
            const int h = card->heightForWidth(int(columnWidth));
            if (apply) {
                card->setGeometry(0, int(cardY), int(columnWidth), h);
                m_cards.insert(card->index(), QRectF(columnX, 6 + cardY, columnWidth, h));
            }
            cardY += h + 8;
        }
        if (apply)
            m_margin->setGeometry(QRectF(columnX, 6, columnWidth, std::max(0.0, cardY - 8)).toRect());
        y = std::max(y, 6 + cardY - 8);
    }
    if (apply) {
        m_canvas->setGeometry(0, 0, width, int(std::ceil(y)));
        if (int(std::ceil(y)) != height())
            updateGeometry();
    }
    return y;
}

int PracticeAnswerBox::heightForWidth(int width) const
{
    return int(std::ceil(const_cast<PracticeAnswerBox *>(this)->layOut(width, false)));
}

QSize PracticeAnswerBox::sizeHint() const
{
    const int w = width() > 0 ? width() : int(kBoxWidth);
    return QSize(w, heightForWidth(w));
}

void PracticeAnswerBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncNotes();
}

void PracticeAnswerBox::click()
{
    if (m_editable)
        m_editor->setFocus(Qt::MouseFocusReason);
    else if (m_shown && m_onTapGraded)
        m_onTapGraded();
}

QMenu *PracticeAnswerBox::makeContextMenu()
{
    if (!m_shown)
        return nullptr;
    auto *menu = new QMenu(this);
    if (m_onSaveCard) {
        QAction *save = menu->addAction(bilingualText(QStringLiteral("存成卡片"), u"Save as card"));
        connect(save, &QAction::triggered, this, [this] {
            if (m_onSaveCard)
                m_onSaveCard();
        });
    }
    const QStringList notes = this->notes();
    for (int i = 0; i < notes.size(); ++i) {
        const QString number = QString::number(i + 1);
        const QString title = notes.size() == 1
                                  ? bilingualText(QStringLiteral("复制更正"), u"Copy correction")
                                  : bilingualText(QStringLiteral("复制更正 ") + number,
                                                  LocalizedText(QStringLiteral("Copy correction %@"), {number}));
        QAction *copy = menu->addAction(title);
        const QString note = notes.at(i);
        connect(copy, &QAction::triggered, this, [note] {
            QClipboard *clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(note);
        });
    }
    return menu;
}

void PracticeAnswerBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu();
    if (!menu) {
        QWidget::contextMenuEvent(event);
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QPainterPath PracticeAnswerBox::trimmed(const QPainterPath &path, qreal fraction)
{
    if (fraction >= 0.999)
        return path;
    QPainterPath part;
    if (fraction <= 0)
        return part;
    constexpr int kSamples = 240;
    const int steps = std::max(2, int(std::ceil(kSamples * fraction)));
    part.moveTo(path.pointAtPercent(0));
    for (int i = 1; i <= steps; ++i)
        part.lineTo(path.pointAtPercent(std::min(1.0, fraction * i / steps)));
    return part;
}

} // namespace pelko
