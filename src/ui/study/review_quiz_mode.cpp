/*
 * Presents a quiz one question at a time, with choices, feedback after a pick, dots and
 * navigation, and a score page once it is finished. The position, the picks and the finished flag
 * are read from ReviewQuizModel: clicks, keys and swipes call the model with the current set, and
 * its signals lead back to showState, updatePicks or buildResults, which bring the views up to
 * date. m_shownContent holds the index of the question whose content is in the slide stack;
 * setting it to -1 forces that content to be built again. Object names and dynamic properties on
 * the content tie these steps together, so updatePicks depends on what makeQuestionContent and
 * makeFeedback put there. A set without questions gets a single line of text and none of the other
 * views.
 */
#include "ui/study/review_quiz_mode.h"

#include "core/bilingual_text.h"
#include "processing/review_translator.h"
#include "review/review_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/review_capsule_style.h"
#include "ui/review/review_page_scroll.h"
#include "ui/review/review_text_label.h"
#include "ui/review/review_vertical_scroll.h"
#include "ui/study/review_quiz_model.h"
#include "ui/study/review_slide_stack.h"
#include "ui/study/review_source_chip.h"
#include "ui/study/study_capsule_label.h"
#include "ui/study/study_input.h"

#include <QEvent>
#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_quiz_mode_detail {

const AdaptiveColor &quizGreen()
{
    return systemGreenColor();
}

// A right or wrong mark: a filled green or red circle with a white check or cross; `bounce` moves the symbol alone.
void paintMarkCircle(QPainter &painter, const QRectF &circle, bool right, qreal inset,
                     const SymbolBounce *bounce = nullptr)
{
    // The saved state is restored at the end, so neither the pen and brush nor anything the bounce
    // changes reaches the caller's further drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush((right ? quizGreen() : dangerColor()).color());
    painter.drawEllipse(circle);
    // Applied after the circle is filled and before the symbol is painted; any earlier and the
    // circle would move too.
    if (bounce)
        bounce->apply(painter, circle.center());
    // The inset sets the size of the symbol: a circle of 24 with 6.5 leaves 11, and the choice
    // letter's circle of 30 with 8.5 leaves 13.
    paintSymbol(painter, circle.adjusted(inset, inset, -inset, -inset), right ? u"checkmark"_s : u"xmark"_s,
                Qt::white);
    painter.restore();
}

// The mark at the head of the feedback card. updatePicks finds it by object name and plays the
// SymbolBounce that is its direct child, so both the name and the parent of the bounce matter.
class MarkCircle : public QWidget
{
public:
    MarkCircle(bool right, QWidget *parent) : QWidget(parent), m_right(right), m_bounce(new SymbolBounce(this))
    {
        setFixedSize(24, 24);
        // Looked up by this name in updatePicks, which works out the same name from the pick; the
        // two have to change together.
        setObjectName(right ? u"checkmark"_s : u"xmark"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintMarkCircle(painter, QRectF(rect()), m_right, 6.5, m_bounce);
    }

private:
    bool m_right;
    SymbolBounce *m_bounce;
};

// A text with a symbol after it, for labels whose symbol trails.
class TrailingSymbolLabel : public QWidget
{
public:
    TrailingSymbolLabel(const QString &text, const QString &symbol, QWidget *parent)
        : QWidget(parent), m_symbol(symbol)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // Equal stretches at both ends keep the text and its symbol together in the middle of the
        // button, however wide it gets.
        row->addStretch(1);
        row->addWidget(makeReviewTextLabel(text, 15, FontWeight::semibold, primaryTextColor(), this));
        m_icon = new QWidget(this);
        m_icon->setFixedSize(13, 13);
        // The icon is a bare QWidget whose paint event is drawn by this label's event filter,
        // which saves a widget class of its own.
        m_icon->installEventFilter(this);
        row->addWidget(m_icon);
        row->addStretch(1);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_icon && event->type() == QEvent::Paint) {
            QPainter painter(m_icon);
            painter.setRenderHint(QPainter::Antialiasing);
            paintSymbol(painter, QRectF(m_icon->rect()), m_symbol, primaryTextColor().color());
            // The paint event ends here, so the icon's own paintEvent does not run after the
            // symbol is drawn.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QString m_symbol;
    QWidget *m_icon = nullptr;
};

// Takes the number as people count, from 1; callers with an index pass index + 1.
QString questionLabel(qint64 number)
{
    const QString n = QString::number(number);
    return bilingualText(u"第 "_s + n + u" 题"_s, LocalizedText(u"Question %@"_s, {n}));
}

// Previous and Next: symbol and text on the panel fill, edged in brand; quieter when not active.
class StepCapsuleStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return 36; }
    std::optional<QColor> foreground(const ButtonState &state) const override
    {
        return (state.enabled ? primaryTextColor() : secondaryTextColor()).color();
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen one unit wide is drawn half to each side of its path, so moving the path in by 0.5
        // keeps the whole edge inside the button.
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = inner.height() / 2;
        painter.setBrush(themePanelFill().color());
        painter.setPen(QPen(themeBrandColor().withOpacity(state.enabled ? 0.3 : 0.1).color(), 1));
        painter.drawRoundedRect(inner, radius, radius);
        painter.restore();
    }
};

// Finish: on-brand text on a brand capsule that fades while nothing is picked yet.
class FinishCapsuleStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return 36; }
    std::optional<QColor> foreground(const ButtonState &) const override { return themeOnBrandColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().withOpacity(state.enabled ? 1.0 : 0.4).color());
        painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        painter.restore();
    }
};

// Review Answers: a glass capsule, the panel material with a faint outline of the primary colour.
class GlassCapsuleStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 20; }
    std::optional<qreal> height() const override { return 44; }
    std::optional<QColor> foreground(const ButtonState &) const override { return primaryTextColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 0.5 pen width, so that the thin outline is not cut off at the button's
        // rectangle.
        const QRectF inner = rect.adjusted(0.25, 0.25, -0.25, -0.25);
        painter.setBrush(themePanelFill().color());
        painter.setPen(QPen(primaryTextColor().withOpacity(0.08).color(), 0.5));
        painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        painter.restore();
    }
};

// The feedback under an answered question, tinted green or red.
class FeedbackCard : public QWidget
{
public:
    FeedbackCard(bool right, QWidget *parent) : QWidget(parent), m_right(right) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AdaptiveColor tint = m_right ? quizGreen() : dangerColor();
        // Leaves room for the outer half of the 1 wide outline, which the widget's edge would
        // otherwise clip.
        const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(continuousRoundedRect(inner, 20), tint.withOpacity(0.07).color());
        painter.setPen(QPen(tint.withOpacity(0.22).color(), 1));
        painter.drawPath(continuousRoundedRect(inner, 19.5));
    }

private:
    bool m_right;
};

// The score: a faint ring, the part right in brand from the top clockwise, and the count in the middle.
class ScoreRing : public QWidget
{
public:
    ScoreRing(qint64 correct, qint64 total, QWidget *parent) : QWidget(parent), m_correct(correct), m_total(total)
    {
        setFixedSize(132, 132);
        m_text = new TextLabel(u"%1/%2"_s.arg(correct).arg(total), this);
        m_text->setObjectName(u"scoreText"_s);
        QFont font = appFont(34, FontWeight::bold);
        m_text->setFont(font);
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setGeometry(rect());
    }
    QLabel *text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 10 wide and centred on the circle, so an inset of 5 makes the ring's outer
        // edge just touch the widget: the circle is 122 across and the ring 132.
        const QRectF circle = QRectF(rect()).adjusted(5, 5, -5, -5);
        painter.setPen(QPen(themeBrandColor().withOpacity(0.14).color(), 10));
        painter.drawEllipse(circle);
        // With a total of 0 the divisor becomes 1, so the fraction is 0 and no arc is drawn
        // instead of dividing by zero.
        const qreal fraction = qreal(m_correct) / qreal(std::max<qint64>(m_total, 1));
        if (fraction > 0) {
            QPen arc(themeBrandColor().color(), 10);
            arc.setCapStyle(Qt::RoundCap);
            painter.setPen(arc);
            // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. 90 *
            // 16 therefore starts at the top and the negative span runs clockwise: 3 of 4 right
            // gives a span of -4320, which is 270 degrees.
            painter.drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
        }
        QPalette palette = m_text->palette();
        // The label fills the ring from its top left corner, so its geometry in the ring equals
        // its own rectangle and the gradient spans the label. It is set again at each paint so
        // that the count follows a change of theme colours.
        palette.setBrush(QPalette::WindowText, themeBrandFill().verticalBrush(QRectF(m_text->geometry())));
        m_text->setPalette(palette);
    }

private:
    qint64 m_correct;
    qint64 m_total;
    QLabel *m_text;
};

// Puts `trailing` at the right end of a new row. Adding it to the layout makes it a child of the
// row, whatever parent it was created with, so it is deleted together with the row.
QWidget *hStretchRow(QWidget *parent, QWidget *trailing)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(trailing);
    return row;
}

} // namespace review_quiz_mode_detail

using namespace review_quiz_mode_detail;

// --- QuizChoiceRow ---

class QuizChoiceRow::Letter : public QWidget
{
public:
    Letter(const QString &letter, QWidget *parent) : QWidget(parent), m_letter(letter) { setFixedSize(30, 30); }
    // Called from QuizChoiceRow::setState only, which keeps the letter and the row in the same
    // state.
    void setState(State state)
    {
        m_state = state;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF circle(rect());
        switch (m_state) {
        case State::correct:
        case State::wrong:
            // Once the question is answered, the right choice and a wrong pick show a mark in
            // place of their letter. No bounce is passed, so this mark stands still.
            paintMarkCircle(painter, circle, m_state == State::correct, 8.5);
            break;
        case State::open:
        case State::dimmed:
            painter.setBrush(themeBrandColor().withOpacity(0.12).color());
            painter.drawEllipse(circle);
            painter.setPen(themeBrandColor().color());
            painter.setFont(appFont(14, FontWeight::bold));
            painter.drawText(circle, Qt::AlignCenter, m_letter);
            break;
        }
    }

private:
    QString m_letter;
    State m_state = State::open;
};

// The text label and the letter must exist before setState runs at the end, since that call gives
// both their look.
QuizChoiceRow::QuizChoiceRow(const QString &letter, const QString &text, State state, QWidget *parent)
    : QAbstractButton(parent), m_state(state), m_letter(new Letter(letter, this)),
      m_text(new TextLabel(this))
{
    // Plain text from the set; font and colour follow the state and the look.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(text);
    // Inside a button a label would otherwise draw in the button text colour.
    m_text->setForegroundRole(QPalette::WindowText);
    // The palette holds colours already worked out for the look of the moment. Applying the same
    // state again fetches them anew when the look changes; without it the text would keep its old
    // colour.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, [this] { setState(m_state); });
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setAccessibleName(letter + u". "_s + text);
    m_text->setWordWrap(true);
    // The text and the letter let the mouse through, so a press on either of them reaches the
    // button and counts as a click on the row.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_letter->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(m_letter, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    setState(state);
}

QString QuizChoiceRow::text() const
{
    return m_text->text();
}

// Derives the font, the text colour and the fade from the state alone, so it can be called again
// with the same state, as updatePicks and the colour change do.
void QuizChoiceRow::setState(State state)
{
    m_state = state;
    m_letter->setState(state);
    const bool marked = state == State::correct || state == State::wrong;
    m_text->setFont(appFont(16, marked ? FontWeight::semibold : FontWeight::regular));
    const AdaptiveColor colour = state == State::correct ? quizGreen()
                                 : state == State::wrong ? dangerColor()
                                                         : primaryTextColor();
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, colour.color());
    m_text->setPalette(palette);
    // Dimmed fades the whole row, letter and text included.
    if (state == State::dimmed) {
        // The widget owns its effect: setting a new one deletes the one before, and nullptr below
        // removes the fade altogether. Repeated calls thus never stack several fades.
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.55);
        setGraphicsEffect(fade);
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

// Counts on from "A", so index 0 gives "A" and index 3 gives "D". An index that leads to no valid
// character gives a bullet.
QString QuizChoiceRow::letter(qint64 index)
{
    const qint64 code = 65 + index;
    // Negative indexes, codes past the end of Unicode and the surrogate range 0xD800 to 0xDFFF are
    // not characters on their own and must not reach fromUcs4.
    if (index < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return u"•"_s;
    const char32_t scalar = char32_t(code);
    return QString::fromUcs4(&scalar, 1);
}

// The look of one choice, given the right one and the pick. With right 2 and pick 1, choice 0 is
// dimmed, 1 is wrong, 2 is correct and 3 is dimmed; without a pick all are open.
QuizChoiceRow::State QuizChoiceRow::stateFor(qint64 choice, qint64 right, const std::optional<qint64> &pick)
{
    if (!pick)
        return State::open;
    // Tested before the pick, so the right choice is shown as correct whether or not it was the
    // one picked.
    if (choice == right)
        return State::correct;
    return choice == *pick ? State::wrong : State::dimmed;
}

void QuizChoiceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    AdaptiveColor fill = themePanelFill();
    AdaptiveColor border = themeBrandColor().withOpacity(0.3);
    qreal width = 1.2;
    if (m_state == State::correct) {
        fill = quizGreen().withOpacity(0.14);
        border = quizGreen().withOpacity(0.8);
        width = 2;
    } else if (m_state == State::wrong) {
        fill = dangerColor().withOpacity(0.14);
        border = dangerColor().withOpacity(0.85);
        width = 2;
    }
    const QRectF shape(rect());
    painter.fillPath(continuousRoundedRect(shape, 18), fill.color());
    // The border is moved in by half its width and its radius shrinks by as much, so it follows
    // the fill's corners: a width of 2 gives an inset of 1 and a radius of 17.
    const qreal inset = width / 2;
    painter.setPen(QPen(border.color(), width));
    painter.drawPath(continuousRoundedRect(shape.adjusted(inset, inset, -inset, -inset), 18 - inset));
}

// --- Small views ---

ReviewStatusBadge::ReviewStatusBadge(const QString &icon, const AdaptiveColor &tint, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_tint(tint)
{
    setFixedSize(26, 26);
}

void ReviewStatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_tint.withOpacity(0.14).color());
    painter.drawEllipse(QRectF(rect()));
    paintSymbol(painter, QRectF(rect()).adjusted(7, 7, -7, -7), m_icon, m_tint.color());
}

ReviewExplanation::ReviewExplanation(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    QLabel *heading = makeReviewTextLabel(bilingualText(u"解释"_s, u"Explanation"_s).toUpper(), 12,
                                          FontWeight::semibold, themeBrandColor(), this);
    TextLabel *body = makeReviewTextLabel(text, 16, FontWeight::medium, primaryTextColor(), this);
    body->setExtraLineSpacing(2);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(heading);
    column->addWidget(body);
    // An empty text hides the view and also pins its height to 0, so that it takes no room even if
    // something shows it later.
    setVisible(!text.isEmpty());
    if (text.isEmpty())
        setFixedHeight(0);
}

// --- Dots ---

class ReviewQuizDots::Dot : public QAbstractButton
{
public:
    // `index` is the question's index in the whole set, not the dot's place among those currently
    // built.
    Dot(ReviewQuizDots *dots, qsizetype index) : QAbstractButton(dots), m_dots(dots), m_index(index)
    {
        setAccessibleName(questionLabel(index + 1));
        setCursor(Qt::PointingHandCursor);
    }
    // The current dot is wider, so a change of question changes two size hints; the handler in
    // ReviewQuizDots calls updateGeometry to make the layout ask again.
    QSize sizeHint() const override { return QSize(isCurrent() ? 18 : 7, 23); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        AdaptiveColor fill = primaryTextColor().withOpacity(0.14);
        const ReviewQuizModel &model = m_dots->m_model;
        // The current question is tested first, so its dot stays in the brand colour even when it
        // is already answered. The others are green or red by their pick, and faint without one.
        if (isCurrent()) {
            fill = themeBrandColor();
        } else if (const auto pick = model.answers().constFind(m_index); pick != model.answers().cend()) {
            // The answers come from the model and the questions from the dots' set; the bounds
            // test keeps at() within the list if an answer has no question there, and such a dot
            // counts as wrong.
            const bool right = m_index < m_dots->m_set.questions.size()
                               && *pick == m_dots->m_set.questions.at(m_index).answer;
            fill = right ? quizGreen() : dangerColor();
        }
        painter.setBrush(fill.color());
        // The drawn capsule is 7 high in the middle of a dot 23 high (8 + 7 + 8), so the area that
        // takes clicks is taller than what is seen.
        const QRectF capsule(0, 8, width(), 7);
        painter.drawRoundedRect(capsule, 3.5, 3.5);
    }

private:
    // No dot is current once the quiz is finished, so the results page shows the last question's
    // dot in the colour of its answer as well.
    bool isCurrent() const { return m_dots->m_model.index() == m_index && !m_dots->m_model.isFinished(); }
    ReviewQuizDots *m_dots;
    qsizetype m_index;
};

ReviewQuizDots::ReviewQuizDots(const ReviewSet &set, ReviewQuizModel &model, QWidget *parent)
    : QWidget(parent), m_set(set), m_model(model), m_scroll(new QScrollArea(this))
{
    setFixedSize(widthFor(set.questions.size()), 23);
    m_scroll->setGeometry(rect());
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // While the row fits it sits at the trailing edge.
    m_scroll->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A negative start means that nothing is built yet and makes buildAroundCurrent go past its
    // early return.
    m_first = -1;
    buildAroundCurrent();
    // The order counts: the right stretch of dots has to exist, then take its new sizes, before
    // centreCurrent reads the position of the current dot.
    const auto changed = [this] {
        buildAroundCurrent();
        for (QAbstractButton *dot : std::as_const(m_dots)) {
            dot->updateGeometry();
            dot->update();
        }
        if (QWidget *content = m_scroll->widget())
            content->adjustSize();
        centreCurrent();
    };
    connect(&m_model, &ReviewQuizModel::indexChanged, this, changed);
    connect(&m_model, &ReviewQuizModel::answersChanged, this, changed);
    connect(&m_model, &ReviewQuizModel::finishedChanged, this, changed);
    centreCurrent();
}

// Keeps only a stretch of at most kBuiltDots dots around the current question, so a long quiz does
// not need a button for each question. The row is left alone as long as enough dots lie on both
// sides of the current one.
void ReviewQuizDots::buildAroundCurrent()
{
    const qsizetype count = m_set.questions.size();
    const qsizetype current = std::clamp<qsizetype>(m_model.index(), 0, std::max<qsizetype>(count - 1, 0));
    // Centres the stretch on the current question, then pushes it back inside the quiz at either
    // end. A quiz of no more than kBuiltDots questions always starts at 0 and is built whole.
    const qsizetype first
        = std::clamp<qsizetype>(current - kBuiltDots / 2, 0, std::max<qsizetype>(count - kBuiltDots, 0));
    const qsizetype built = std::min(count, kBuiltDots);
    // The row in view reaches about seven dots either side of the current one; the stretch is moved once the
    // current question comes that close to a built end that is not the quiz's own.
    constexpr qsizetype kReach = 8;
    // The start holds if it is the quiz's first question or at least 8 dots lie before the current
    // one. With a stretch starting at 20, question index 28 still holds, while 27 has only 7
    // before it and moves the stretch.
    const bool startHolds = m_first == 0 || current - m_first >= kReach;
    // The same test for the end. The last built index is m_first + size - 1, so "greater than"
    // here also asks for at least 8 dots after the current one.
    const bool endHolds = m_first + m_dots.size() == count || m_first + m_dots.size() - current > kReach;
    if (m_first >= 0 && m_dots.size() == built && startHolds && endHolds)
        return;

    m_first = first;
    // Drops the pointers only; the buttons themselves belong to the old row and are deleted with
    // it.
    m_dots.clear();
    auto *row = new QWidget;
    row->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(5);
    // Holds the row at the size its dots ask for, as the scroll area is told not to resize its
    // content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (qsizetype i = first; i < first + built; ++i) {
        auto *dot = new Dot(this, i);
        // The constructor makes the dot a child of the ReviewQuizDots it reads from; moving it
        // into the row lets it go when the row is replaced.
        dot->setParent(row);
        layout->addWidget(dot, 0, Qt::AlignVCenter);
        // The click carries the question's own index, so it stays right wherever the built stretch
        // begins.
        connect(dot, &QAbstractButton::clicked, this, [this, i] { m_model.goTo(m_set, i); });
        m_dots.append(dot);
    }
    layout->addStretch(0);
    row->adjustSize();
    // The old row goes once the event at hand is over: the move may come from a click on one of its dots.
    if (QWidget *old = m_scroll->takeWidget()) {
        // setWidget deletes the widget it replaces at once, which is why the old row is taken out
        // of the scroll area first and deleted by the event loop.
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(row);
}

// Each dot takes 7 plus a spacing of 5, hence 12 a question; the 24 covers the margins and the
// wider current dot. 5 questions give 84, and from 12 questions on the width stays at 160 and the
// row scrolls if it has to.
int ReviewQuizDots::widthFor(qsizetype questions)
{
    return int(std::min<qsizetype>(12 * questions + 24, 160));
}

void ReviewQuizDots::setSet(const ReviewSet &set)
{
    m_set = set;
    update();
}

void ReviewQuizDots::centreCurrent()
{
    if (m_dots.isEmpty())
        return;
    // Turns the question's index into a place in the built stretch: question index 30 in a stretch
    // starting at 20 is dot 10. The clamp holds it within the dots that exist.
    const qsizetype current = std::clamp<qsizetype>(m_model.index() - m_first, 0, m_dots.size() - 1);
    const QAbstractButton *dot = m_dots.at(current);
    const int centre = dot->x() + dot->width() / 2;
    // Puts the dot's middle at the middle of the viewport: a dot with its middle at 209 in a
    // viewport of 160 asks for 129. The scroll bar limits the value to its range, so near the ends
    // the dot sits off centre.
    m_scroll->horizontalScrollBar()->setValue(centre - m_scroll->viewport()->width() / 2);
}

// --- The mode ---

ReviewQuizMode::ReviewQuizMode(const ReviewSet &set, ReviewQuizModel &model, ReviewStore &store,
                               ReviewTranslator *translator, ReviewUI *ui, QWidget *parent)
    : QWidget(parent), m_set(set), m_model(model), m_store(store), m_translator(translator), m_ui(ui)
{
    // Comes before build, which hands the model to the dots, and before the signals are connected,
    // so loading does not reach views that do not exist yet.
    m_model.load(m_set);
    build();
    connect(&m_model, &ReviewQuizModel::finishedChanged, this, &ReviewQuizMode::showState);
    connect(&m_model, &ReviewQuizModel::indexChanged, this, &ReviewQuizMode::showState);
    // Answers can change on either page. While questions are shown only the picks are refreshed,
    // so the question stays in place without sliding; on the results page everything is built
    // again because the score may differ.
    connect(&m_model, &ReviewQuizModel::answersChanged, this, [this] {
        if (m_model.isFinished())
            buildResults();
        else
            updatePicks();
    });
    if (m_translator)
        connect(m_translator, &ReviewTranslator::shownChanged, this, [this] {
            // The index is unchanged when translations are switched, so without this showQuestion
            // would keep the content with the old texts.
            m_shownContent = -1;
            showState();
        });
    showState();
}

// Loads the model again with the current set each time the mode is shown, and measures the page
// again, as its size may have changed since the last time.
void ReviewQuizMode::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.load(m_set);
    fitToPage();
}

void ReviewQuizMode::fitToPage()
{
    // Inside a scrolling page the navigation sits at the bottom of what the page shows.
    if (!m_questionPage)
        return;
    // The minimum height follows the visible height of the page: 600 gives 535, and anything below
    // 65 gives 0 rather than a negative height. Without a scrolling page the minimum is 0 and the
    // layout alone decides.
    const std::optional<ReviewPageScroll> page = ReviewPageScrollKey::find(this);
    m_questionPage->setMinimumHeight(page ? std::max(0, page->viewportHeight - 65) : 0);
}

// The model's index held within the questions of the current set, so index 5 in a set of 3
// questions gives 2. An empty set gives 0 as well, so callers must rule that out before they use
// the result with at().
qint64 ReviewQuizMode::shownIndex() const
{
    return std::clamp<qint64>(m_model.index(), 0, std::max<qint64>(m_set.questions.size() - 1, 0));
}

void ReviewQuizMode::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 2, 20, 14);
    column->setSpacing(0);
    // This branch makes no question page, navigation or results, which is why fitToPage,
    // updateNavigation and buildResults test their pointers before using them.
    if (m_set.questions.isEmpty()) {
        m_empty = makeReviewTextLabel(bilingualText(u"这个复习集没有题目。"_s, u"This set has no questions."_s), 15,
                                      FontWeight::regular, secondaryTextColor(), this);
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setWordWrap(true);
        column->addStretch(1);
        column->addWidget(m_empty);
        column->addStretch(1);
        return;
    }

    m_questionPage = new QWidget(this);
    auto *page = new QVBoxLayout(m_questionPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(6);
    auto *header = new QWidget(m_questionPage);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 6, 0, 0);
    headerRow->setSpacing(8);
    m_questionLabel = new StudyCapsuleLabel(QString(), 12.5, FontWeight::semibold, themeBrandColor(), 9, 24, header);
    m_chapter = makeReviewTextLabel(QString(), 12, FontWeight::regular, secondaryTextColor(), header);
    m_chapter->setMinimumWidth(0);
    // The chapter takes the row's free room, hidden too (a question without one): the label stays at the start
    // and the dots at the end instead of both drifting to the middle of their halves.
    QSizePolicy chapterPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chapterPolicy.setRetainSizeWhenHidden(true);
    m_chapter->setSizePolicy(chapterPolicy);
    m_questionDots = new ReviewQuizDots(m_set, m_model, header);
    headerRow->addWidget(m_questionLabel);
    headerRow->addWidget(m_chapter, 1);
    headerRow->addWidget(m_questionDots);
    page->addWidget(header);

    m_stack = new ReviewSlideStack(ReviewSlideStack::Motion{60, 1.0, Spring::fromResponse(0.42, 0.88)},
                                   m_questionPage);
    page->addWidget(m_stack, 1);

    auto *navigation = new QWidget(m_questionPage);
    auto *navRow = new QHBoxLayout(navigation);
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->setSpacing(10);
    m_previous = new StyledButton(std::make_unique<StepCapsuleStyle>(), bilingualText(u"上一题"_s, u"Previous"_s),
                                  navigation);
    m_previous->setSymbolName(u"chevron.backward"_s);
    // Next is always active, so its own label keeps the active colour.
    m_next = new StyledButton(std::make_unique<StepCapsuleStyle>(), QString(), navigation);
    m_next->setContent(new TrailingSymbolLabel(bilingualText(u"下一题"_s, u"Next"_s), u"chevron.forward"_s, m_next));
    // The button's own text is empty because the label is set as its content, so screen readers
    // need the name given here.
    m_next->setAccessibleName(bilingualText(u"下一题"_s, u"Next"_s));
    m_finish = new StyledButton(std::make_unique<FinishCapsuleStyle>(), bilingualText(u"交卷"_s, u"Finish"_s),
                                navigation);
    // All three share the row equally, but updateNavigation shows either Next or Finish and not
    // both, so two buttons are seen, each taking half.
    for (StyledButton *button : {m_previous, m_next, m_finish}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        navRow->addWidget(button, 1);
    }
    connect(m_previous, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { step(1); });
    connect(m_finish, &QAbstractButton::clicked, this, [this] { m_model.finish(m_set); });
    page->addWidget(navigation);
    column->addWidget(m_questionPage, 1);

    m_results = new QWidget(this);
    new QVBoxLayout(m_results);
    column->addWidget(m_results, 1);

    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        // The arrows work wherever the focus is in the window, not just inside this widget.
        // pressKey therefore has to decide whether the key is meant for the quiz.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, key] { pressKey(key); });
    }
}

// Takes a changed set while staying on the same question. The content is only built again if its
// texts can differ; another change in the set leaves the question in place without a slide.
void ReviewQuizMode::setSet(const ReviewSet &set)
{
    if (set == m_set)
        return;
    // New question texts, or translations that arrived, show on the same question.
    const bool questionsChanged = set.questions != m_set.questions || set.translations != m_set.translations;
    m_set = set;
    if (m_questionDots)
        m_questionDots->setSet(m_set);
    if (questionsChanged)
        m_shownContent = -1;
    showState();
}

// Brings the page in line with the model: either the question page or the results, never both. It
// can be called at any time after build, as showQuestion skips content that is already there.
void ReviewQuizMode::showState()
{
    if (m_set.questions.isEmpty())
        return;
    fitToPage();
    const bool finished = m_model.isFinished();
    m_questionPage->setVisible(!finished);
    m_results->setVisible(finished);
    if (finished)
        buildResults();
    else
        showQuestion();
}

// Slides in new content only if the question differs from the one in the stack. The header, the
// picks and the navigation are refreshed in any case.
void ReviewQuizMode::showQuestion()
{
    const qint64 index = shownIndex();
    const ReviewQuestion &question = m_set.questions.at(index);
    m_questionLabel->setText(questionLabel(index + 1));
    const QString chapter = question.chapter.value_or(QString());
    m_chapter->setText(chapter);
    m_chapter->setVisible(!chapter.isEmpty());
    if (m_shownContent != index) {
        // The first content, and content built again after m_shownContent was reset, comes in as
        // if moving forward; otherwise the direction is that of the model's move.
        const bool forward = m_shownContent < 0 || m_model.isForward();
        m_shownContent = index;
        // The scroll view is given a function that makes the content. The index is captured by
        // value, so the content belongs to this question even if the model moves on.
        auto *scroll = new ReviewVerticalScroll(
            [this, index](QScrollArea *proxy) { return makeQuestionContent(index, proxy); });
        m_stack->replace(scroll, forward);
        // Inside a scrolling page the new question would start wherever the last one was left. The
        // page is scrolled so that the tabs are at its top; with no such page or no tabs nothing
        // moves.
        if (const std::optional<ReviewPageScroll> page = ReviewPageScrollKey::find(this); page && page->proxy)
            if (QWidget *tabs = page->proxy->widget() ? page->proxy->widget()->findChild<QWidget *>(
                                                            u"lectureReviewTabs"_s)
                                                      : nullptr)
                page->proxy->verticalScrollBar()->setValue(tabs->mapTo(page->proxy->widget(), QPoint()).y());
    }
    // Needed after new content too, since its rows are made open. If the answers went away while
    // the index stayed the same, this call opens the rows again and removes the feedback card.
    updatePicks();
    updateNavigation();
}

// Builds the text and the choices of one question, without any pick. updatePicks then adds the
// states and the feedback, using the properties set here. The content has no parent; the scroll
// view that asked for it receives it.
QWidget *ReviewQuizMode::makeQuestionContent(qint64 index, QScrollArea *proxy)
{
    const ReviewQuestion &stored = m_set.questions.at(index);
    // The translation supplies texts only. The number of choices and their indexes come from the
    // stored question, so that picks and the right answer refer to the same positions in every
    // language.
    const ReviewQuestion shown = m_translator ? m_translator->question(stored, m_set) : stored;
    auto *content = new QWidget;
    content->setObjectName(u"quizQuestion"_s);
    // updatePicks reads the index from here, so it works on the question that is really in the
    // stack rather than on the model's position, which may already have changed.
    content->setProperty("questionIndex", index);
    content->setProperty("proxy", QVariant::fromValue(static_cast<QObject *>(proxy)));
    content->setProperty("quizSwipe", true);
    // Remembers whether the question was opened without a pick. updatePicks uses it to tell a pick
    // made just now from one that was there before.
    content->setProperty("unpicked", !m_model.answers().contains(index));
    content->installEventFilter(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 6, 0, 16);
    column->setSpacing(16);
    QLabel *text = makeReviewTextLabel(shown.question, 20, FontWeight::semibold, primaryTextColor(), content);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *choices = new QVBoxLayout;
    choices->setSpacing(10);
    for (qsizetype i = 0; i < stored.choices.size(); ++i) {
        // A translation with fewer choices is filled up from the stored question: with 4 stored
        // and 3 translated, the fourth shows its stored text and no choice is lost.
        const QString choice = i < shown.choices.size() ? shown.choices.at(i) : stored.choices.at(i);
        auto *row = new QuizChoiceRow(QuizChoiceRow::letter(i), choice, QuizChoiceRow::State::open, content);
        row->setObjectName(u"choice"_s);
        row->setProperty("quizSwipe", true);
        row->installEventFilter(this);
        // Question and choice are fixed when the row is made, so a click always answers the
        // question the row belongs to.
        connect(row, &QAbstractButton::clicked, this, [this, index, i] { m_model.answer(m_set, index, i); });
        choices->addWidget(row);
    }
    column->addLayout(choices);
    // Must stay the last item of the column: updatePicks inserts the feedback card just before it.
    column->addStretch(1);
    return content;
}

// The content of the question in the stack, or null when there is no stack (a set without
// questions) or no such view in it. The lookups below and updatePicks all go through here.
QWidget *ReviewQuizMode::questionContent() const
{
    auto *scroll = m_stack ? qobject_cast<ReviewVerticalScroll *>(m_stack->view()) : nullptr;
    return scroll ? scroll->content() : nullptr;
}

QList<QuizChoiceRow *> ReviewQuizMode::choiceRows() const
{
    QWidget *content = questionContent();
    return content ? content->findChildren<QuizChoiceRow *>(u"choice"_s) : QList<QuizChoiceRow *>();
}

// Finds the card by the name makeFeedback gave it, which includes the question's index; null as
// long as the question has no pick.
QWidget *ReviewQuizMode::feedbackCard() const
{
    QWidget *content = questionContent();
    return content ? content->findChild<QWidget *>(u"explain-"_s + QString::number(shownIndex())) : nullptr;
}

QLabel *ReviewQuizMode::feedbackTitle() const
{
    QWidget *card = feedbackCard();
    return card ? card->findChild<QLabel *>(u"feedbackTitle"_s) : nullptr;
}

QLabel *ReviewQuizMode::scoreText() const
{
    return m_results ? m_results->findChild<QLabel *>(u"scoreText"_s) : nullptr;
}

// Brings the rows, the feedback card and the navigation in line with the model's answers, on the
// content already shown. It may run many times for the same pick: a fitting card is kept, and the
// bounce and the scrolling are not repeated.
void ReviewQuizMode::updatePicks()
{
    if (m_set.questions.isEmpty())
        return;
    QWidget *content = questionContent();
    if (!content) {
        updateNavigation();
        return;
    }
    const qint64 index = content->property("questionIndex").toLongLong();
    // The set may have been replaced by a shorter one while the old content is still in the stack.
    if (index < 0 || index >= m_set.questions.size())
        return;
    const ReviewQuestion &question = m_set.questions.at(index);
    const auto found = m_model.answers().constFind(index);
    const std::optional<qint64> pick = found == m_model.answers().cend() ? std::nullopt : std::optional(*found);
    // The rows come back in the order they were created, so the place in this list is the index of
    // the choice, as stateFor expects.
    const QList<QuizChoiceRow *> rows = content->findChildren<QuizChoiceRow *>(u"choice"_s);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows.at(i)->setState(QuizChoiceRow::stateFor(i, question.answer, pick));
        // A pick is final: the rows take no clicks once there is one.
        rows.at(i)->setAttribute(Qt::WA_TransparentForMouseEvents, pick.has_value());
        // Letting the mouse through does not stop the space key on a focused row, so the focus is
        // taken away as well. Mouse events then land on the content behind, which is watched for
        // swipes too, so a swipe over an answered row still works.
        rows.at(i)->setFocusPolicy(pick ? Qt::NoFocus : Qt::TabFocus);
    }
    // A pick made while the question is shown, not one it was opened with.
    const bool picking = pick && content->property("unpicked").toBool();
    // Updated only after `picking` has read it, so a second run for the same pick no longer counts
    // as new and plays no bounce.
    content->setProperty("unpicked", !pick);
    QWidget *card = content->findChild<QWidget *>(u"explain-"_s + QString::number(index));
    const bool hadCard = card != nullptr;
    // A card belongs to one pick, kept in its "pick" property. It goes when the pick is gone or
    // has changed, and a new one is made below if there still is a pick.
    if (card && (!pick || card->property("pick").toLongLong() != *pick)) {
        delete card;
        card = nullptr;
    }
    if (pick && !card) {
        card = makeFeedback(index, *pick);
        auto *column = static_cast<QVBoxLayout *>(content->layout());
        // The column holds the question, the choices and the closing stretch, so count() - 1 is 2
        // and the card lands between the choices and the stretch.
        column->insertWidget(column->count() - 1, card);
        if (picking) {
            // Shown now rather than on the layout's next turn, so that its mark bounces as it comes in.
            card->show();
            const QString mark = *pick == question.answer ? u"checkmark"_s : u"xmark"_s;
            if (QWidget *circle = card->findChild<QWidget *>(mark))
                if (auto *bounce = circle->findChild<SymbolBounce *>(QString(), Qt::FindDirectChildrenOnly))
                    bounce->play();
        }
        // Only a card where there was none is scrolled to; replacing one leaves the page where the
        // user has it. A question opened with a pick is scrolled to its card as well.
        if (!hadCard) {
            auto *proxy = qobject_cast<QScrollArea *>(content->property("proxy").value<QObject *>());
            // The user can move on before the timer fires, and then the card or the scroll area
            // may be gone. QPointer turns null in that case and the timer does nothing.
            QPointer<QWidget> target(card);
            QPointer<QScrollArea> area(proxy);
            QTimer::singleShot(250, this, [target, area] {
                if (target && area)
                    area->ensureWidgetVisible(target, 0, 0);
            });
        }
    }
    updateNavigation();
}

// The card is made without a parent and gets one when updatePicks inserts it into the column.
// Right or wrong is judged on the stored question, and only the explanation is taken from the
// translation.
QWidget *ReviewQuizMode::makeFeedback(qint64 index, qint64 pick)
{
    const ReviewQuestion &question = m_set.questions.at(index);
    const ReviewQuestion shown = m_translator ? m_translator->question(question, m_set) : question;
    const bool right = pick == question.answer;
    const AdaptiveColor tint = right ? quizGreen() : dangerColor();
    auto *card = new FeedbackCard(right, nullptr);
    card->setObjectName(u"explain-"_s + QString::number(index));
    // Compared with the model's pick in updatePicks to see whether the card still fits.
    card->setProperty("pick", pick);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(8);
    badgeRow->addWidget(new MarkCircle(right, card));
    QLabel *title = makeReviewTextLabel(right ? bilingualText(u"答对了"_s, u"Correct"_s)
                                              : bilingualText(u"答错了，交卷后会加进卡片"_s,
                                                              u"Wrong — will be added to your cards when you finish"_s),
                                        15, FontWeight::semibold, tint, card);
    title->setObjectName(u"feedbackTitle"_s);
    title->setWordWrap(true);
    badgeRow->addWidget(title, 1);
    column->addLayout(badgeRow);
    if (!shown.explanation.isEmpty())
        column->addWidget(new ReviewExplanation(shown.explanation, card));
    if (question.source) {
        auto *chip = new ReviewSourceChip(m_ui, *question.source, question.chapter, false, card);
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    return card;
}

void ReviewQuizMode::updateNavigation()
{
    if (!m_previous)
        return;
    // The clamped index, so the choice between Next and Finish stays sensible if the model's index
    // lies beyond the set. Of 3 questions, index 2 is the last: Next hides and Finish takes its
    // place.
    const qint64 index = shownIndex();
    const bool last = index + 1 == m_set.questions.size();
    m_previous->setEnabled(m_model.index() > 0);
    m_next->setVisible(!last);
    m_finish->setVisible(last);
    // A single pick is enough to finish; questions may be left unanswered.
    m_finish->setEnabled(!m_model.answers().isEmpty());
}

// Builds the whole results page anew at each call instead of updating it, as the score, the missed
// line and the dots can all have changed.
void ReviewQuizMode::buildResults()
{
    if (!m_results)
        return;
    QLayout *old = m_results->layout();
    // A click on Try Again leads here while that button is still handling it: the old views go afterwards.
    for (QObject *child : m_results->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            widget->hide();
            widget->deleteLater();
        }
    }
    // Qt refuses a second layout on a widget that still has one, so the old one must go now.
    // Deleting a layout leaves the widgets it arranged alone; they wait for their deleteLater.
    delete old;
    auto *column = new QVBoxLayout(m_results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_resultDots = new ReviewQuizDots(m_set, m_model, m_results);
    QWidget *dotsRow = hStretchRow(m_results, m_resultDots);
    dotsRow->layout()->setContentsMargins(0, 6, 0, 0);
    column->addWidget(dotsRow);

    const ReviewQuizModel::Score score = ReviewQuizModel::score(m_set, m_model.answers());
    auto *body = new QWidget(m_results);
    auto *centre = new QVBoxLayout(body);
    centre->setContentsMargins(24, 0, 24, 0);
    centre->setSpacing(14);
    centre->addStretch(1);
    m_ring = new ScoreRing(score.correct, score.total, body);
    centre->addWidget(m_ring, 0, Qt::AlignHCenter);
    const bool perfect = score.correct == score.total;
    m_resultTitle = makeReviewTextLabel(perfect ? bilingualText(u"全对！"_s, u"Perfect!"_s)
                                                : bilingualText(u"做完了"_s, u"Finished"_s),
                                        20, FontWeight::semibold, primaryTextColor(), body);
    m_resultTitle->setAlignment(Qt::AlignCenter);
    centre->addWidget(m_resultTitle);
    // The previous label is about to be deleted, so the pointer is cleared first; it stays null
    // when nothing was missed.
    m_missedLine = nullptr;
    if (score.missed >= 1) {
        const QString n = QString::number(score.missed);
        m_missedLine = makeReviewTextLabel(
            bilingualCountText(score.missed, n + u" 道错题已经加进卡片，复习卡片时会再出现。"_s,
                               u"1 missed question was added to your cards."_s,
                               LocalizedText(u"%@ missed questions were added to your cards."_s, {n})),
            14, FontWeight::regular, secondaryTextColor(), body);
        m_missedLine->setAlignment(Qt::AlignCenter);
        m_missedLine->setWordWrap(true);
        centre->addWidget(m_missedLine);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(10);
    m_reviewAnswers = new StyledButton(std::make_unique<GlassCapsuleStyle>(),
                                       bilingualText(u"看看每道题"_s, u"Review Answers"_s), body);
    m_tryAgain = new StyledButton(std::make_unique<ReviewCapsuleStyle>(TextStyle{15, FontWeight::semibold}, 22, 44,
                                                                       themeOnBrandColor(), themeBrandColor()),
                                  bilingualText(u"再做一遍"_s, u"Try Again"_s), body);
    // Neither button changes the views itself: both go through the model, and the page follows
    // from its signals.
    connect(m_reviewAnswers, &QAbstractButton::clicked, this, [this] { m_model.reviewAnswers(m_set); });
    connect(m_tryAgain, &QAbstractButton::clicked, this, [this] { m_model.tryAgain(m_set); });
    buttons->addStretch(1);
    buttons->addWidget(m_reviewAnswers);
    buttons->addWidget(m_tryAgain);
    buttons->addStretch(1);
    centre->addLayout(buttons);
    centre->addStretch(1);
    column->addWidget(body, 1);
}

// Moves one question back (-1) or on (1) and stops at both ends, so a swipe back on the first
// question asks for index 0 again and one on the last stays there. It never finishes the quiz.
void ReviewQuizMode::step(int direction)
{
    const qint64 target = std::clamp<qint64>(m_model.index() + direction, 0,
                                             std::max<qint64>(m_set.questions.size() - 1, 0));
    m_model.goTo(m_set, target);
}

// Handles the arrow keys and returns whether the key was used. Keys are left alone while a text
// field has the focus, while the mode is hidden and on the results page.
bool ReviewQuizMode::pressKey(int key)
{
    if (studyTextFieldHasFocus() || !isVisible() || m_model.isFinished())
        return false;
    StyledButton *button = key == Qt::Key_Left ? m_previous : key == Qt::Key_Right ? m_next : nullptr;
    // Next is hidden on the last question, so the right arrow does nothing there and cannot hand
    // in the quiz by accident. The button is null for other keys and in a set without questions.
    if (!button || !button->isEnabled() || !button->isVisibleTo(this))
        return false;
    // Goes through the button, so a key does just what a click on it does.
    button->click();
    return true;
}

void ReviewQuizMode::swipeEnded(QPointF translation)
{
    if (!isStudySwipe(translation))
        return;
    // Dragging to the left, with a negative x, brings the next question, as if pulling it in from
    // the right; dragging to the right goes back.
    step(translation.x() < 0 ? 1 : -1);
}

// Watches presses and releases on the content and its rows to recognise swipes. It passes each
// event on to the base class rather than swallowing it.
bool ReviewQuizMode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->property("quizSwipe").toBool()) {
        // The drag is watched alongside clicks: the rows still get theirs.
        if (event->type() == QEvent::MouseButtonPress) {
            // Global positions do not depend on which widget received the event, so a press and a
            // release can be compared even if the widget moved in between.
            m_dragStart = static_cast<QMouseEvent *>(event)->globalPosition();
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragStart) {
            const QPointF moved = static_cast<QMouseEvent *>(event)->globalPosition() - *m_dragStart;
            // Forgotten as soon as it is used, so one press gives at most one swipe, and a release
            // without a press of its own is ignored.
            m_dragStart.reset();
            if (std::hypot(moved.x(), moved.y()) >= kDragStart)
                swipeEnded(moved);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pelko
