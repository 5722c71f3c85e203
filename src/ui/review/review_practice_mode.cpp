/*
 * Runs the practice page: it shows one question at a time, takes the typed answer, has it graded
 * and keeps the progress in the store. The members hold the state (index, answer, result and the
 * flags for grading, giving up and redoing); moving, submitting, giving up and retrying change
 * them and end in rebuild(), which replaces the whole content while the question's answer box
 * lives on. persist() writes the answer only when m_touched is set, so steps that change the grade
 * or the giving up set that flag first. Typing saves itself after a pause, and progress from
 * elsewhere comes in through refreshFromStore().
 */
#include "ui/review/review_practice_mode.h"

#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "processing/review_translator.h"
#include "review/review_store.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/practice_answer_box.h"
#include "ui/review/practice_motion.h"
#include "ui/review/practice_result.h"
#include "ui/review/practice_small_views.h"
#include "ui/review/practice_style.h"
#include "ui/review/review_centred_row.h"
#include "ui/review/review_error_text.h"
#include "ui/review/review_page_scroll.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace pelko {

namespace review_practice_mode_detail {

// Word wrap is on here; callers that need a single line switch it off afterwards. The colour is
// fixed when the label is made, so a label shows a new colour only after rebuild() has made it
// anew.
TextLabel *textLabel(const QString &text, qreal size, FontWeight weight, const QColor &color,
                     Qt::Alignment alignment = Qt::AlignLeft, qreal lineSpacing = 0)
{
    auto *label = new TextLabel;
    label->setText(text);
    label->setExtraLineSpacing(lineSpacing);
    // Questions, answers, points and feedback come from a server and a model: plain text, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    applyAppFont(label, size, weight);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A column on `host` with the given insets and spacing.
QVBoxLayout *stack(QWidget *host, const QMargins &margins = {}, int spacing = 0)
{
    // The layout becomes the host's own, so widgets added to the column become children of `host`
    // and go with it.
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return column;
}

// A section head: a rule, then the title.
QWidget *sectionHead(const QString &title)
{
    auto *head = new QWidget;
    QVBoxLayout *column = stack(head, QMargins(0, 14, 0, 8), 14);
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, hairlineColor().color());
    rule->setPalette(palette);
    column->addWidget(rule);
    column->addWidget(textLabel(title, 15.5, FontWeight::bold, primaryTextColor().color()));
    return head;
}

// Each point gets a row of its own with the bullet at the top, so a wrapped point continues beside
// its bullet rather than under it. An empty list gives an empty widget; buildResult() and
// buildGaveUp() check before calling.
QWidget *bulletRows(const QStringList &points)
{
    auto *rows = new QWidget;
    QVBoxLayout *column = stack(rows, {}, 8);
    for (const QString &point : points) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(textLabel(QString(QChar(0x2022)), 16.5, FontWeight::bold, practicePartialOrange().color()),
                       0, Qt::AlignTop);
        row->addWidget(textLabel(point, 16.5, FontWeight::regular, primaryTextColor().color()), 1);
        column->addLayout(row);
    }
    return rows;
}

// A rounded rectangle filled with the colour at `strength`, outlined with `pen`.
void paintTintedShape(QWidget *widget, const QColor &color, float strength, const QPen &pen, const QRectF &shape,
                      qreal radius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    fill.setAlphaF(strength);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
}

// The verdict's icon and label on a capsule of its colour at 12 %.
class VerdictBadge : public QWidget
{
public:
    VerdictBadge(const PracticeVerdict &verdict, const QColor &color) : m_color(color)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(9, 4, 9, 4);
        row->setSpacing(6);
        auto *icon = new TextLabel;
        icon->setObjectName(QStringLiteral("practiceVerdictIcon"));
        icon->setPixmap(symbolPixmap(verdict.icon, color, 13));
        row->addWidget(icon, 0, Qt::AlignVCenter);
        QLabel *label = textLabel(verdict.label, 12.5, FontWeight::bold, color);
        label->setWordWrap(false);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Half the height as radius turns the rectangle into a capsule: 24 points high gives
        // corners of 12.
        paintTintedShape(this, m_color, 0.12f, Qt::NoPen, QRectF(rect()), height() / 2.0);
    }

private:
    // The symbol tinted in the colour, on a clear square of `side` pixels.
    static QPixmap symbolPixmap(const QString &symbol, const QColor &color, int side)
    {
        QPixmap pixmap(side, side);
        // A new QPixmap holds undefined pixels, so it is cleared before the symbol is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintSymbol(painter, QRectF(0, 0, side, side), symbol, color);
        return pixmap;
    }

    QColor m_color;
};

// A legend's sample of a mark: a small rounded square of the colour at 25 % inside a line of the colour.
class LegendSwatch : public QWidget
{
public:
    explicit LegendSwatch(const QColor &color) : m_color(color) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        paintTintedShape(this, m_color, 0.25f, QPen(m_color, 1), QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2.5);
    }

private:
    QColor m_color;
};

// One item of the legend: its swatch and, 5 px after it, its text in the colour.
QWidget *legendItem(const QString &objectName, const QString &text, const QColor &color, bool struck)
{
    auto *item = new QWidget;
    item->setObjectName(objectName);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new LegendSwatch(color), 0, Qt::AlignVCenter);
    QLabel *label = textLabel(text, 13.5, FontWeight::regular, color);
    if (struck) {
        QFont font = label->font();
        font.setStrikeOut(true);
        label->setFont(font);
    }
    row->addWidget(label);
    return item;
}

// The width both of the action bar's buttons take side by side: each label lies over a hidden copy of the other's,
// Next's copy semibold and Previous's medium, and Next's label reaches 2 points into its padding at both sides.
int actionButtonWidth(const StyledButton &previous, const StyledButton &next)
{
    // The wider of the two labels, each measured in its own weight, is the base for both buttons.
    // With a label of 100.4 and paddings of 12 and 16, Previous needs 124.4 and Next 100.4 - 4 +
    // 32 = 128.4, so both become 129 wide.
    const qreal label = std::max(buttonLabelSize(appFont(14, FontWeight::medium), previous.text(), true).width(),
                                 buttonLabelSize(appFont(14, FontWeight::semibold), next.text(), true).width());
    const qreal previousWidth = label + 2 * previous.buttonStyle().horizontalPadding();
    const qreal nextWidth = label - 4 + 2 * next.buttonStyle().horizontalPadding();
    return int(std::ceil(std::max(previousWidth, nextWidth)));
}

// The action bar under a result: on one row when it fits, Previous and Next as wide as the wider of the two;
// else the actions above and the two buttons sharing a row equally, their labels shrinking to fit.
class ActionBar : public QWidget
{
public:
    // The actions widget joins through arrange(), not here. The row and the pair of buttons are
    // separate layouts so that the pair can move between the two arrangements.
    ActionBar(QWidget *actions, StyledButton *previous, StyledButton *next)
        : m_actions(actions), m_previous(previous), m_next(next), m_column(new QVBoxLayout(this)),
          m_row(new QHBoxLayout), m_buttons(new QHBoxLayout)
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(14);
        m_column->setSizeConstraint(QLayout::SetNoConstraint);
        m_column->addLayout(m_row);
        m_row->setSpacing(8);
        m_buttons->setSpacing(8);
        m_buttons->addWidget(previous, 1);
        m_buttons->addWidget(next, 1);
        arrange(true);
    }
    // Narrow enough for the narrow arrangement: the wide one's width must not hold the bar wide.
    QSize minimumSizeHint() const override
    {
        return {m_actions->sizeHint().width(), QWidget::minimumSizeHint().height()};
    }
    // The height of the arrangement a width picks, so that the column around gives the narrow one its two rows.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // With a top margin of 28, actions 20 high and buttons 36 high, the wide form asks for 28
        // + 36 = 64 and the narrow one for 28 + 20 + 14 + 36 = 98. The 14 has to match the
        // column's spacing.
        const QMargins margins = contentsMargins();
        const int actions = m_actions->sizeHint().height();
        const int buttons = std::max(m_previous->sizeHint().height(), m_next->sizeHint().height());
        // The same test as in resizeEvent(); if the two differed, the column around would reserve
        // the height of one arrangement while the bar showed the other.
        const bool wide = width - margins.left() - margins.right() >= wideWidth();
        return margins.top() + margins.bottom() + (wide ? std::max(actions, buttons) : actions + 14 + buttons);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const bool wide = contentsRect().width() >= wideWidth();
        if (wide != m_wide)
            arrange(wide);
    }

private:
    // Three gaps of 8: the row's spacing, the extra spacing before the buttons and the space
    // between them. Actions 160 wide and buttons of 129 need 160 + 24 + 258 = 442; at 441 the
    // narrow form is used.
    int wideWidth() const { return m_actions->sizeHint().width() + 8 + 8 + 2 * actionButtonWidth(*m_previous, *m_next) + 8; }
    void arrange(bool wide)
    {
        m_wide = wide;
        // The pair sits in at most one of these; removing it from the other does nothing. It has
        // to leave before the row is emptied, because the loop deletes what it takes out and would
        // delete m_buttons with it.
        m_column->removeItem(m_buttons);
        m_row->removeItem(m_buttons);
        // A layout taken out keeps its parent, and a layout with a parent cannot be added again.
        m_buttons->setParent(nullptr);
        // Deletes the layout items and spacers only; the actions widget itself stays a child of
        // the bar and is added again.
        while (m_row->count() > 0)
            delete m_row->takeAt(0);
        m_row->addWidget(m_actions);
        m_row->addStretch();
        if (wide) {
            m_row->addSpacing(8);
            m_row->addLayout(m_buttons);
        } else {
            m_column->addLayout(m_buttons);
        }
        const int width = actionButtonWidth(*m_previous, *m_next);
        for (StyledButton *button : {m_previous, m_next}) {
            PracticeButtonWidth{!wide, 0}.apply(button);
            if (wide) {
                button->setFixedWidth(width);
                button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            } else {
                // Lifts the upper limit that setFixedWidth() left; with the Ignored policy and
                // equal stretch the two then share the row in halves.
                button->setMaximumWidth(QWIDGETSIZE_MAX);
                button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            }
        }
    }

    QWidget *m_actions;
    StyledButton *m_previous;
    StyledButton *m_next;
    QVBoxLayout *m_column;
    QHBoxLayout *m_row;
    QHBoxLayout *m_buttons;
    bool m_wide = true;
};

// A section of a result: its head, then its body.
QWidget *section(const QString &title, QWidget *body)
{
    auto *section = new QWidget;
    QVBoxLayout *column = stack(section);
    column->addWidget(sectionHead(title));
    column->addWidget(body);
    return section;
}

QWidget *modelAnswer(const QString &answer)
{
    return section(bilingualText(QStringLiteral("参考答案"), u"Model answer"),
                   textLabel(answer, 16.5, FontWeight::regular, primaryTextColor().color(), Qt::AlignLeft, 6));
}

// Adds a section that comes in at its place in the reveal order.
void addRevealed(QVBoxLayout *column, QWidget *section, int position, bool on, bool reduce)
{
    auto *wrapped = new PracticeReveal(section, position, reduce);
    wrapped->setOn(on);
    column->addWidget(wrapped);
}

// Takes a saved card back out of the set; only that card, so one Undo never removes another save's card.
void removeCard(ReviewStore &store, const QUuid &setID, const QString &cardID)
{
    // Reads the set as the store has it now, so changes made since the card was saved survive the
    // Undo. A set deleted in the meantime is left alone.
    std::optional<ReviewSet> set = store.findSet(setID);
    if (!set)
        return;
    set->cards.removeIf([&](const ReviewCard &card) { return card.id == cardID; });
    store.upsertSet(*set);
}

// The question chevrons: the page's text colour while they lead somewhere, the disabled text colour at the first
// or last question (faded to a third, the symbol all but vanished against the page).
class ChevronStyle : public PlainBounceStyle
{
public:
    std::optional<QColor> foreground(const ButtonState &state) const override
    {
        if (state.enabled)
            return std::nullopt;
        return disabledTextColor().color();
    }
};

// Submit: a primary button that, while there is no answer to send, is a grey one in the disabled text colour, as
// the review area's other disabled calls to action (white on a faded brand fill read at under 2:1).
class SubmitStyle : public PrimaryButtonStyle
{
public:
    std::optional<QColor> foreground(const ButtonState &state) const override
    {
        if (state.enabled)
            return PrimaryButtonStyle::foreground(state);
        return disabledTextColor().color();
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        // Enabled, both overrides pass on to the primary style; only the disabled look is drawn
        // here, and without the passing on the button would lose its normal fill.
        if (state.enabled) {
            PrimaryButtonStyle::paintBackground(painter, rect, state);
            return;
        }
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect, 9), themePanelHoverFill().color());
        painter.restore();
    }
};

} // namespace review_practice_mode_detail

// `store` is held by reference and must outlive the page; generator, translator and library may be
// null and are checked where they are used. Grading goes through the m_grader member, which starts
// as ReviewGenerator::grade.
ReviewPracticeMode::ReviewPracticeMode(const ReviewSet &set, ReviewStore &store, ReviewGenerator *generator,
                                       ReviewTranslator *translator, LibraryStore *library,
                                       QList<CourseCategory *> categories, QWidget *parent)
    : QWidget(parent)
    , m_set(set)
    , m_store(store)
    , m_generator(generator)
    , m_translator(translator)
    , m_library(library)
    , m_categories(std::move(categories))
    , m_grader(&ReviewGenerator::grade)
    , m_progress(new PracticeTween(0, this))
    , m_gaveUpFade(new PracticeTween(1, this))
    , m_notesScroll(new PracticeTween(0, this))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(16, 0, 16, 24);
    connect(m_notesScroll, &PracticeTween::valueChanged, this, [this](qreal y) {
        if (m_notesBar)
            m_notesBar->setValue(int(std::lround(y)));
    });
    // The first question's id stands for the whole list of questions: setSet() starts over when it
    // differs.
    m_firstItemID = items().isEmpty() ? std::nullopt : std::optional(items().first().id);
    // The starting value against which later signals are compared; without it the first signal for
    // another set could look like a change of this one.
    m_remoteTick = m_store.remoteTick().value(m_set.id);
    connect(&m_store, &ReviewStore::remoteTickChanged, this, [this] {
        // Only this set's counter: another set's pulled progress is not this page's business.
        const qint64 tick = m_store.remoteTick().value(m_set.id);
        if (tick == m_remoteTick)
            return;
        m_remoteTick = tick;
        refreshFromStore();
    });
    // All three only trigger a rebuild, since showsIntro() and buildIntro() ask the generator
    // again.
    if (m_generator) {
        connect(m_generator, &ReviewGenerator::practiceRunningChanged, this, &ReviewPracticeMode::rebuild);
        connect(m_generator, &ReviewGenerator::serverJobsChanged, this, &ReviewPracticeMode::rebuild);
        connect(m_generator, &ReviewGenerator::practiceErrorsChanged, this, &ReviewPracticeMode::rebuild);
    }
    // When the application stops being active the typed answer is stored at once instead of after
    // the typing pause; on the way back the generator is asked for its running jobs.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) {
            persist(true);
        } else if (m_generator) {
            QCoro::Task<> fetch = m_generator->fetchRunningJobs();
            Q_UNUSED(fetch);
        }
    });
    // The context limits each shortcut to focus on the page or inside it, which is why rebuild()
    // takes care of the focus.
    auto shortcut = [this](const QKeySequence &keys, std::function<void()> action) {
        auto *made = new QShortcut(keys, this);
        made->setContext(Qt::WidgetWithChildrenShortcut);
        connect(made, &QShortcut::activated, this, std::move(action));
        return made;
    };
    // Stepping past either end does nothing: goToQuestion() ignores an index outside the list.
    m_alwaysShortcuts = {shortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), [this] { goToQuestion(displayIndex() - 1); }),
                         shortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight), [this] { goToQuestion(displayIndex() + 1); })};
    // These need a result or a given-up question; while an answer is being typed syncShortcuts()
    // keeps them off, so Up and Down reach the answer box.
    m_doneShortcuts = {shortcut(QKeySequence(Qt::Key_Up), [this] { goToQuestion(displayIndex() - 1); }),
                       shortcut(QKeySequence(Qt::Key_Down), [this] { goToQuestion(displayIndex() + 1); }),
                       shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { tryAgain(); })};
    // Created last: rebuild() takes a null m_submitShortcut as the sign that the shortcuts are not
    // ready and returns early.
    m_submitShortcut = shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { submit(); });
    rebuild();
}

ReviewPracticeMode::~ReviewPracticeMode()
{
    // Ends the waiting typing coroutine, so its delayed saves do not outlive the page.
    cancelTyping();
}

QList<ReviewPracticeItem> ReviewPracticeMode::items() const
{
    return m_set.practice.value_or(QList<ReviewPracticeItem>());
}

int ReviewPracticeMode::count() const
{
    return int(items().size());
}

int ReviewPracticeMode::displayIndex() const
{
    // Keeps the shown index within the list without changing m_index: with m_index 7 and five
    // questions it gives 4, and with none it gives 0.
    return std::clamp(m_index, 0, std::max(0, count() - 1));
}

bool ReviewPracticeMode::showsIntro() const
{
    return count() == 0 || (m_generator && m_generator->isPracticeRunning(m_set));
}

std::optional<ReviewPracticeItem> ReviewPracticeMode::shownItem() const
{
    if (count() == 0)
        return std::nullopt;
    // The translation is for display; grading and card saving go back to items() for the stored
    // wording.
    const ReviewPracticeItem item = items().at(displayIndex());
    return m_translator ? m_translator->practiceItem(item, m_set) : item;
}

void ReviewPracticeMode::setSet(const ReviewSet &set)
{
    m_set = set;
    const std::optional<QString> first = items().isEmpty() ? std::nullopt : std::optional(items().first().id);
    // The same first id counts as the same questions: index, answer and result stay, and only the
    // page is drawn again.
    if (first != m_firstItemID) {
        m_firstItemID = first;
        m_index = 0;
        // Reset before load(), because loadEntry() writes only what it finds stored and would
        // leave the previous question's answer in place.
        resetQuestion();
        load();
    }
    rebuild();
}

void ReviewPracticeMode::start()
{
    load();
    if (m_generator) {
        // A QCoro coroutine runs on after its Task object is gone, so nothing waits for the fetch
        // here.
        QCoro::Task<> fetch = m_generator->fetchRunningJobs();
        Q_UNUSED(fetch);
    }
    rebuild();
}

void ReviewPracticeMode::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing reads the stored progress again; leave() has stored the typed text at the
    // hiding before.
    start();
}

void ReviewPracticeMode::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    leave();
}

void ReviewPracticeMode::leave()
{
    // The typing wait ends first, so it cannot save a second time after the final persist().
    cancelTyping();
    m_refresh.reset();
    persist(true);
}

void ReviewPracticeMode::load()
{
    const QList<ReviewPracticeItem> list = items();
    if (list.isEmpty())
        return;
    const ReviewPracticeState state = m_store.practiceState(m_set.id);
    // A stored question that is no longer in the list leaves m_index as it is.
    if (state.current) {
        const auto found = std::find_if(list.cbegin(), list.cend(),
                                        [&](const ReviewPracticeItem &item) { return item.id == *state.current; });
        if (found != list.cend())
            m_index = int(found - list.cbegin());
    }
    // m_index may still point past a list that has become shorter: index 7 with five questions
    // loads entry 4.
    loadEntry(std::min(m_index, int(list.size()) - 1));
}

// Fills answer and outcome from the store and clears nothing. Without an entry for the question
// the members stay as they are, so a change of question calls resetQuestion() first.
void ReviewPracticeMode::loadEntry(int i)
{
    const QList<ReviewPracticeItem> list = items();
    if (i < 0 || i >= list.size())
        return;
    const ReviewPracticeState state = m_store.practiceState(m_set.id);
    const auto entry = state.entries.constFind(list.at(i).id);
    if (entry == state.entries.cend())
        return;
    // Set together with m_answer, so that answerChanged() does not take a loaded text for typing.
    m_loadedText = entry->answer;
    m_answer = entry->answer;
    // A grade wins over giving up; with neither, the question opens for input with the stored
    // text.
    if (entry->grade) {
        m_result = entry->grade;
        m_revealed = true;
    } else if (entry->gaveUp) {
        m_gaveUp = true;
        m_revealed = true;
    }
}

void ReviewPracticeMode::resetQuestion()
{
    m_result.reset();
    m_error.reset();
    // Clearing m_redoing also disarms a redo still waiting: finishRedo() returns when the flag is
    // down.
    m_revealed = m_reopening = m_redoing = m_grading = m_gaveUp = false;
    stopGaveUpLeaving();
    cancelTyping();
    m_touched = false;
    m_loadedText.clear();
    // Far in the past, so that refreshFromStore() sees no recent edit. Half of the lowest value is
    // used because subtracting the lowest itself from the present time would overflow.
    m_lastEdit = Milliseconds(std::numeric_limits<qint64>::min() / 2);
    m_answer.clear();
    ++m_focusTick;
}

void ReviewPracticeMode::persist(bool push)
{
    if (!inRange())
        return;
    std::optional<ReviewStore::PracticeInput> input;
    // Untouched, the store gets the question's id without an answer. Touched, answer, grade and
    // giving up go together, and the saved text becomes the loaded one so that only later typing
    // counts as a change.
    if (m_touched) {
        input = ReviewStore::PracticeInput{m_answer, m_result, m_gaveUp};
        m_loadedText = m_answer;
        m_touched = false;
    }
    m_store.recordPractice(m_set.id, items().at(m_index).id, input, push);
}

void ReviewPracticeMode::answerEdited(const QString &answer)
{
    if (answer == m_answer)
        return;
    m_answer = answer;
    answerChanged();
    syncShortcuts();
    // Typing does not rebuild the page, so the button on show is switched here.
    if (m_submitButton)
        m_submitButton->setEnabled(!m_answer.trimmed().isEmpty());
}

void ReviewPracticeMode::answerChanged()
{
    // Values the page set itself equal the loaded text while nothing is touched: only the user's typing goes on.
    if (!m_touched && m_answer == m_loadedText)
        return;
    // Stays set until persist(), so text typed and taken back again before the save still restarts
    // the wait.
    m_touched = true;
    // refreshFromStore() holds pulled progress back for kProtectSeconds from this moment.
    m_lastEdit = Clock::shared().monotonicNow();
    // Each edit ends the previous wait and starts a new one, so the saves come after a pause in
    // typing, not during it.
    cancelTyping();
    CancelToken token;
    m_typing = token;
    QCoro::Task<> task = typing(token);
    Q_UNUSED(task);
}

QCoro::Task<> ReviewPracticeMode::typing(CancelToken token)
{
    // After each wait the page may be gone or the token cancelled by a newer edit, so no member is
    // touched before both have been checked.
    QPointer<ReviewPracticeMode> self(this);
    const bool first = co_await Clock::shared().sleep(Milliseconds(500), token);
    if (!first || !self || token.isCancelled())
        co_return;
    // Half a second after the last edit the answer is stored without a push. This clears
    // m_touched, so if nothing else changes, the call 1.5 seconds later carries no answer, only
    // the question's id and the push.
    self->persist(false);
    const bool second = co_await Clock::shared().sleep(Milliseconds(1500), token);
    if (!second || !self || token.isCancelled())
        co_return;
    self->persist(true);
    self->m_typing.reset();
}

void ReviewPracticeMode::cancelTyping()
{
    if (m_typing) {
        const CancelToken token = *m_typing;
        // Emptied before cancel(), so that code run by the cancelling finds no wait left to
        // cancel.
        m_typing.reset();
        token.cancel();
    }
}

void ReviewPracticeMode::goToQuestion(int i)
{
    if (i < 0 || i >= count())
        return;
    // The first persist() stores the question being left and must run while m_index still names
    // it. The second, after the move, carries no answer because resetQuestion() cleared m_touched;
    // it only reports the new question.
    persist(true);
    m_index = i;
    resetQuestion();
    loadEntry(i);
    persist(true);
    rebuild();
}

void ReviewPracticeMode::submit()
{
    // m_grading keeps a second click or shortcut from sending the same answer twice. The trimming
    // serves only this check: an answer of blanks alone is refused.
    if (m_answer.trimmed().isEmpty() || m_grading || !inRange())
        return;
    m_grading = true;
    m_error.reset();
    // The pending typing save is replaced by an immediate one, so the answer is stored even if the
    // grading fails or the page is closed.
    cancelTyping();
    persist(true);
    // The untranslated item and the answer as typed, surrounding spaces included.
    QCoro::Task<> task = gradeAnswer(items().at(m_index), m_answer, m_set.language);
    Q_UNUSED(task);
    rebuild();
}

// The parameters are copies because the coroutine runs on after submit() has returned, when
// references into the caller would dangle.
QCoro::Task<> ReviewPracticeMode::gradeAnswer(ReviewPracticeItem item, QString response, QString language)
{
    // The page may be gone when the grade comes: the answer was stored on submit, the late grade is dropped.
    QPointer<ReviewPracticeMode> self(this);
    QCoro::Task<GradeResult> request = m_grader(item, response, language);
    const GradeResult reply = co_await std::move(request);
    if (!self)
        co_return;
    ReviewPracticeMode &page = *self;
    // A reply counts only while its question is still the current one.
    const bool same = page.inRange() && page.items().at(page.m_index).id == item.id;
    if (!same)
        co_return;
    if (reply.value) {
        // Someone who left the question and came back finds m_grading cleared by resetQuestion():
        // the id matches, yet the old grade no longer belongs to a waiting submission.
        if (!page.m_grading)
            co_return;
        // m_revealed is not set here: the panel appears once the box calls the function given to
        // setOnPainted(). m_touched is set so that persist() stores the grade.
        page.m_result = *reply.value;
        page.m_touched = true;
        page.persist(true);
        // Lowered after the save, so a refresh arriving during persist() is still put off.
        page.m_grading = false;
    } else {
        const QString description = reply.value.error().description();
        page.m_error = description.isEmpty()
                           ? bilingualText(QStringLiteral("没能批改，请稍后再试。"), u"Couldn’t grade it. Please try again later.")
                           : description;
        page.m_grading = false;
    }
    page.rebuild();
}

void ReviewPracticeMode::giveUp()
{
    if (m_grading || m_result)
        return;
    m_error.reset();
    // An earlier panel may still be fading out; its mark is cleared and the shared opacity goes
    // back to 1.
    stopGaveUpLeaving();
    m_revealed = true;
    m_gaveUp = true;
    // Set even when nothing was typed, since persist() would otherwise not store the giving up.
    m_touched = true;
    persist(true);
    rebuild();
}

void ReviewPracticeMode::clearGaveUp()
{
    m_gaveUp = false;
    m_revealed = false;
}

void ReviewPracticeMode::stopGaveUpLeaving()
{
    m_gaveUpLeaving = false;
    m_gaveUpFade->set(1);
}

qreal ReviewPracticeMode::progressShown() const
{
    return m_progress->value();
}

void ReviewPracticeMode::hideResult()
{
    m_revealed = false;
}

void ReviewPracticeMode::tryAgain()
{
    // A given-up question reopens at once with its text kept, and the store learns of it through
    // m_touched.
    if (m_gaveUp) {
        clearGaveUp();
        m_touched = true;
        persist(true);
        // The panel stays under the answer box while it fades out, and goes with the rebuild after.
        m_gaveUpLeaving = true;
        m_gaveUpFade->set(1);
        // This rebuild connects the old panel to the tween, so it has to come before the animation
        // starts; the one at the end takes the panel away.
        rebuild();
        m_gaveUpFade->animate(0, m_reduce ? PracticeCurve::easeOut(0.15) : PracticeCurve::spring(standardSpring()),
                              [this] {
                                  m_gaveUpLeaving = false;
                                  rebuild();
                              });
        return;
    }
    if (!m_result || m_redoing || !inRange())
        return;
    const QString itemID = items().at(m_index).id;
    // The result stays in m_result while the panel is taken off the page; finishRedo() clears it
    // after 300 ms, or 150 ms with reduced motion.
    m_redoing = true;
    hideResult();
    rebuild();
    m_redo = Clock::shared().callAfter(Milliseconds(m_reduce ? 150 : 300), this, [this, itemID] { finishRedo(itemID); });
}

void ReviewPracticeMode::finishRedo(const QString &itemID)
{
    // Moving to another question clears the flag, and the late timer then changes nothing.
    if (!m_redoing)
        return;
    if (inRange() && items().at(m_index).id == itemID && m_result) {
        m_redoing = false;
        // Holds the action row back until the box calls the function given to setOnReopened().
        m_reopening = true;
        m_result.reset();
        m_error.reset();
        // With m_result empty, this makes persist() store the same answer without its grade.
        m_touched = true;
        persist(true);
    } else {
        m_redoing = false;
    }
    rebuild();
}

void ReviewPracticeMode::refreshFromStore()
{
    if (!inRange())
        return;
    const double elapsed = double((Clock::shared().monotonicNow() - m_lastEdit).count()) / 1000.0;
    // Pulled progress must not overwrite text being typed, an answer out for grading or a redo
    // under way. The refresh is tried again later instead of being dropped.
    if (m_touched || m_grading || m_redoing || elapsed < kProtectSeconds) {
        // During a long grading the last edit may lie further back than kRetrySeconds, which makes
        // the difference negative; the retry then comes after 1 second.
        scheduleRefresh(std::max(1.0, kRetrySeconds - elapsed));
        return;
    }
    const ReviewPracticeState state = m_store.practiceState(m_set.id);
    const auto entry = state.entries.constFind(items().at(m_index).id);
    if (entry == state.entries.cend())
        return;
    if (entry->answer == m_answer && entry->grade == m_result && entry->gaveUp == m_gaveUp)
        return;
    m_loadedText = entry->answer;
    m_reopening = false;
    m_error.reset();
    m_answer = entry->answer;
    m_result = entry->grade;
    m_gaveUp = !entry->grade && entry->gaveUp;
    m_revealed = entry->grade || m_gaveUp;
    rebuild();
}

void ReviewPracticeMode::scheduleRefresh(double seconds)
{
    m_refresh = Clock::shared().callAfter(Milliseconds(qint64(seconds * 1000)), this, [this] { refreshFromStore(); });
}

void ReviewPracticeMode::makeQuestions()
{
    if (m_generator && m_library)
        m_generator->generatePractice(m_set, *m_library, m_categories);
}

std::optional<QString> ReviewPracticeMode::saveAsCard(const ReviewPracticeItem &shown)
{
    // `shown` may be a translation, so the stored question with the same id is used for the card;
    // `shown` itself serves only when that id is no longer in the list.
    const QList<ReviewPracticeItem> list = items();
    const auto stored = std::find_if(list.cbegin(), list.cend(),
                                     [&](const ReviewPracticeItem &item) { return item.id == shown.id; });
    const ReviewPracticeItem item = stored != list.cend() ? *stored : shown;
    // A fresh copy from the store, because cards may have been added since m_set was handed in;
    // writing m_set back would drop them.
    std::optional<ReviewSet> set = m_store.findSet(m_set.id);
    if (!set)
        return std::nullopt;
    ReviewCard card;
    // The id is built from the time in milliseconds, 12.5 seconds giving 12500, and from the cards
    // already there.
    card.id = practiceCardID(qint64(Clock::shared().now().timeIntervalSince1970() * 1000), set->cards);
    card.front = item.question;
    card.back = item.answer;
    card.chapter = item.chapter;
    card.source = item.source;
    set->cards.append(card);
    set->edited = true;
    m_store.upsertSet(*set);
    // Plain copies for the Undo, which may run after `set` and `card` are gone.
    const QUuid setID = set->id;
    const QString cardID = card.id;
    ReviewStore *store = &m_store;
    // The toast may outlive the page: its Undo holds the store, not the page.
    SnackbarCenter::shared().show(bilingualText(QStringLiteral("已存成卡片"), u"Saved as a card"),
                                  [store, setID, cardID] { review_practice_mode_detail::removeCard(*store, setID, cardID); },
                                  6);
    return cardID;
}

void ReviewPracticeMode::undoSaveCard(const QUuid &setID, const QString &cardID)
{
    review_practice_mode_detail::removeCard(m_store, setID, cardID);
}

void ReviewPracticeMode::syncShortcuts()
{
    const bool done = m_result || m_gaveUp;
    for (QShortcut *shortcut : std::as_const(m_doneShortcuts))
        shortcut->setEnabled(done);
    // Matches what submit() accepts and also keeps the shortcut off once there is a result or the
    // question was given up.
    m_submitShortcut->setEnabled(!m_answer.trimmed().isEmpty() && !m_grading && !m_result && !m_gaveUp);
}

void ReviewPracticeMode::rebuild()
{
    using namespace review_practice_mode_detail;
    if (!m_submitShortcut)
        return;
    syncShortcuts();
    // The page's shortcuts work only while the focus is inside it, and taking the old content down takes the
    // focus with it: it goes back where it was when that survives the rebuild, else to the page.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const bool focusInside = focused && isAncestorOf(focused);
    // Taken out of the old content first, otherwise the box would be deleted along with that
    // content.
    if (m_box)
        m_box->setParent(this);
    if (m_content) {
        // A click inside the old content may have led here, so it is hidden now and deleted only
        // once control is back in the event loop.
        m_content->hide();
        m_content->deleteLater();
    }
    // While the new content is built m_content still points to the old one, where
    // buildQuestionPage() looks for the leaving gave-up panel.
    m_content = showsIntro() ? buildIntro() : buildQuestionPage();
    m_column->addWidget(m_content);
    m_content->show();
    // Hiding the focused widget hands the focus on along the chain, maybe to something of the old content.
    const QWidget *now = QApplication::focusWidget();
    if (focusInside && !(now && isAncestorOf(now) && now->isVisibleTo(this))) {
        // What went down with the old content (or an old box) is hidden by now.
        if (focused && focused->isVisibleTo(this))
            focused->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT stateChanged();
}

void ReviewPracticeMode::scrollToNotes()
{
    // The page's scroll area when the page scrolls as a whole, else the one the mode sits in; none, no scrolling.
    QScrollArea *proxy = nullptr;
    if (const std::optional<ReviewPageScroll> page = ReviewPageScrollKey::find(this))
        proxy = page->proxy;
    // Looks further only if the page context gave no scroll area; qobject_cast gives null for
    // other widgets, so the walk goes on to the nearest enclosing one.
    for (QWidget *up = parentWidget(); !proxy && up; up = up->parentWidget())
        proxy = qobject_cast<QScrollArea *>(up);
    // The name is set in buildQuestionPage() and is found only while a revealed result is shown.
    QWidget *notes = m_content ? m_content->findChild<QWidget *>(QStringLiteral("practiceNotes")) : nullptr;
    if (!proxy || !proxy->widget() || !notes)
        return;
    QScrollBar *bar = proxy->verticalScrollBar();
    // Capped by the bar's range: notes at 1400 with a maximum of 1200 scroll to 1200, as far as
    // the page goes.
    const int target = std::min(notes->mapTo(proxy->widget(), QPoint(0, 0)).y(), bar->maximum());
    // From where the bar stands now: the user may have scrolled since the last move.
    m_notesBar = bar;
    m_notesScroll->set(bar->value());
    if (m_reduce)
        bar->setValue(target);
    else
        m_notesScroll->animate(target, PracticeCurve::spring(standardSpring()));
}

QList<QAbstractButton *> ReviewPracticeMode::buttons() const
{
    return m_content ? m_content->findChildren<QAbstractButton *>() : QList<QAbstractButton *>();
}

QWidget *ReviewPracticeMode::buildIntro()
{
    using namespace review_practice_mode_detail;
    // The intro has no answer box. Clearing the id as well makes ensureBox() start with a new one
    // when questions come.
    if (m_box) {
        m_box->deleteLater();
        m_box = nullptr;
        m_boxItemID.clear();
    }
    const bool running = m_generator && m_generator->isPracticeRunning(m_set);
    auto *intro = new QWidget;
    QVBoxLayout *column = stack(intro, QMargins(0, 28, 0, 0));
    column->addWidget(textLabel(bilingualText(QStringLiteral("自测"), u"Practice"), 20, FontWeight::semibold,
                                primaryTextColor().color(), Qt::AlignHCenter));
    column->addSpacing(6);
    QLabel *body = textLabel(bilingualText(QStringLiteral("用自己的话回答简答题，提交后逐句批改：对的标绿，错的标红，还会列出漏掉的要点。"),
                                           u"Answer short questions in your own words. Each answer is checked line by line: right parts in green, wrong parts in red, plus the points you missed."),
                             13.5, FontWeight::regular, secondaryTextColor().color(), Qt::AlignHCenter);
    body->setMaximumWidth(460);
    // Centred by a row, not by the column's alignment: an aligned item gets its size hint and no height for its
    // width, which leaves the wrapped text one line tall.
    column->addLayout(reviewCentredRow(body));
    column->addSpacing(18);
    auto *button = new StyledButton(std::make_unique<PrimaryButtonStyle>(),
                                    running ? bilingualText(QStringLiteral("正在出题…"), u"Making questions…")
                                            : bilingualText(QStringLiteral("出题"), u"Make questions"));
    if (!running)
        button->setSymbolName(QStringLiteral("sparkles"));
    button->setEnabled(!running);
    connect(button, &QAbstractButton::clicked, this, &ReviewPracticeMode::makeQuestions);
    column->addWidget(button, 0, Qt::AlignHCenter);
    if (running) {
        column->addSpacing(8);
        column->addWidget(textLabel(bilingualText(QStringLiteral("可以先离开，出好了会自动出现在这里"),
                                                  u"You can leave this page. The questions will be here when they’re ready"),
                                    12.5, FontWeight::regular, secondaryTextColor().color(), Qt::AlignHCenter));
    }
    // The page's own error comes first; the generator's counts only when filed under this set's
    // id.
    std::optional<QString> message = m_error;
    if (!message && m_generator && m_generator->practiceErrors().contains(m_set.id))
        message = m_generator->practiceErrors().value(m_set.id);
    if (message) {
        column->addSpacing(12);
        column->addWidget(new ReviewErrorText(*message, practiceWrongRed()));
    }
    column->addStretch();
    return intro;
}

// Needs at least one question; buildQuestionPage() runs only when showsIntro() is false, which
// ensures it.
void ReviewPracticeMode::ensureBox()
{
    const QString itemID = items().at(displayIndex()).id;
    if (m_box && m_boxItemID == itemID)
        return;
    // Each question gets a fresh box.
    if (m_box)
        m_box->deleteLater();
    m_box = new PracticeAnswerBox(this);
    m_boxItemID = itemID;
    m_box->setHint(bilingualText(QStringLiteral("用自己的话写下答案…"), u"Write your answer in your own words…"));
    m_box->setShowNotes(true);
    connect(m_box, &PracticeAnswerBox::textEdited, this, &ReviewPracticeMode::answerEdited);
    m_box->setOnSaveCard([this] {
        if (const std::optional<ReviewPracticeItem> item = shownItem())
            saveAsCard(*item);
    });
    // The result may have been cleared while the box was painting, so it is checked before the
    // panel is revealed.
    m_box->setOnPainted([this] {
        if (m_result) {
            m_revealed = true;
            rebuild();
        }
    });
    m_box->setOnTapGraded([this] { scrollToNotes(); });
    m_box->setOnReopened([this] {
        m_reopening = false;
        rebuild();
    });
}

QWidget *ReviewPracticeMode::buildQuestionPage()
{
    using namespace review_practice_mode_detail;
    const ReviewPracticeItem shown = *shownItem();
    auto *page = new QWidget;
    QVBoxLayout *column = stack(page, QMargins(0, 4, 0, 0));
    if (shown.chapter && !shown.chapter->isEmpty()) {
        column->addSpacing(8);
        column->addWidget(textLabel(*shown.chapter, 13, FontWeight::medium, secondaryTextColor().color(),
                                    Qt::AlignHCenter));
    }
    column->addSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(buildNavigator());
    row->addWidget(buildProgress(), 1);
    column->addLayout(row);
    column->addSpacing(48);
    QLabel *question =
        textLabel(shown.question, 22, FontWeight::semibold, primaryTextColor().color(), Qt::AlignHCenter, 6);
    question->setMaximumWidth(720);
    // Not aligned in the column: an aligned wrapping label gets a width of its own choosing but a height for the
    // column's, and a long question lost its last line.
    column->addLayout(reviewCentredRow(question));
    ensureBox();
    m_box->setText(m_answer);
    m_box->setResult(m_result);
    m_box->setPhase(m_result ? PracticePhase::graded : m_grading ? PracticePhase::grading : PracticePhase::input);
    m_box->setFocusTick(m_focusTick);
    m_box->setReduceMotion(m_reduce);
    // The box stays a hidden child of the mode while the question is given up, so the rebuild
    // after Try again can put it back.
    if (!m_gaveUp) {
        column->addSpacing(28);
        m_box->setParent(page);
        column->addWidget(m_box);
        m_box->show();
    } else {
        m_box->hide();
    }
    // While grading, and with a result not yet revealed or just being taken back, no panel or
    // button row stands below the box.
    const bool actionRow = !m_result && !m_grading && !m_reopening && !m_gaveUp;
    // The area under the box: at most 600 points wide, centred.
    auto area = [&](QWidget *widget, int above) {
        // The side stretches of 1 against 1000 leave the widget nearly the whole width up to its
        // limit; in a column 1000 wide it gets 600 and each side 200.
        widget->setMaximumWidth(600);
        column->addSpacing(above);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(widget, 1000);
        row->addStretch(1);
        column->addLayout(row);
    };
    if (m_gaveUp)
        area(buildGaveUp(shown), 14);
    else if (actionRow)
        area(buildActionRow(), 12);
    else if (m_result && m_revealed) {
        QWidget *notes = buildResult(shown, *m_result);
        notes->setObjectName(QStringLiteral("practiceNotes"));
        area(notes, 0);
    }
    // The gave-up panel on its way out: the one on screen moves over as it is, its sections in place, and fades.
    QWidget *leaving = m_gaveUpLeaving && !m_gaveUp && m_content
                           ? m_content->findChild<QWidget *>(QStringLiteral("practiceGaveUp"))
                           : nullptr;
    if (leaving) {
        // A rebuild in the middle of the fade takes the value reached so far; starting at 1 would
        // make the panel flash.
        setPracticeOpacity(leaving, m_gaveUpFade->value());
        // A rebuild during the fade moves the panel again: one connection all the same.
        disconnect(m_gaveUpFade, nullptr, leaving, nullptr);
        connect(m_gaveUpFade, &PracticeTween::valueChanged, leaving,
                [leaving](qreal opacity) { setPracticeOpacity(leaving, opacity); });
        // Adding it to the new page's layout also takes it out of the old content before that is
        // deleted.
        area(leaving, 14);
        leaving->show();
    }
    if (m_error)
        area(new ReviewErrorText(*m_error, practiceWrongRed()), 12);
    column->addStretch();
    return page;
}

QWidget *ReviewPracticeMode::buildNavigator()
{
    using namespace review_practice_mode_detail;
    const int index = displayIndex();
    auto *navigator = new QWidget;
    auto *row = new QHBoxLayout(navigator);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto chevron = [&](const QString &symbol, const QString &label, bool enabled, int target) {
        auto *button = new StyledButton(std::make_unique<ChevronStyle>());
        button->setSymbolName(symbol);
        button->setFixedSize(32, 32);
        button->setAccessibleName(label);
        button->setEnabled(enabled);
        connect(button, &QAbstractButton::clicked, this, [this, target] { goToQuestion(target); });
        return button;
    };
    row->addWidget(chevron(QStringLiteral("chevron.backward"), bilingualText(QStringLiteral("上一题"), u"Previous question"),
                           index > 0, index - 1));
    TextLabel *counter = textLabel(QString::number(index + 1) + QStringLiteral(" / ") + QString::number(count()), 13,
                                   FontWeight::semibold, themeBrandColor().color());
    // "3 / 12" keeps its width from question to question.
    counter->setTabularDigits(true);
    counter->setObjectName(QStringLiteral("PracticeCounter"));
    row->addWidget(counter);
    row->addWidget(chevron(QStringLiteral("chevron.forward"), bilingualText(QStringLiteral("下一题"), u"Next question"),
                           index < count() - 1, index + 1));
    return navigator;
}

QWidget *ReviewPracticeMode::buildProgress()
{
    // The track in the brand colour at 12 %, the part done over it as the page's progress value says.
    class Progress : public QWidget
    {
    public:
        // The bar is new with each rebuild while the tween belongs to the page, so an animation
        // goes on across rebuilds.
        explicit Progress(PracticeTween *fraction) : m_fraction(fraction)
        {
            setObjectName(QStringLiteral("practiceProgress"));
            setFixedHeight(5);
            connect(fraction, &PracticeTween::valueChanged, this, qOverload<>(&QWidget::update));
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            const QRectF track = QRectF(rect()).adjusted(6, 0, -6, 0);
            QColor brand = themeBrandColor().color();
            QColor faint = brand;
            faint.setAlphaF(0.12f);
            painter.setBrush(faint);
            painter.drawRoundedRect(track, 2.5, 2.5);
            painter.setBrush(brand);
            painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * m_fraction->value(), track.height()),
                                    2.5, 2.5);
        }

    private:
        PracticeTween *m_fraction;
    };
    const int index = displayIndex();
    // Counts the question on show as done: the third of twelve gives 3 / 12 = 0.25, the last one a
    // full bar.
    const qreal fraction = count() > 0 ? qreal(index + 1) / count() : 0;
    // A move to another question springs the bar there; the first showing and a new count only set it.
    if (m_progressIndex >= 0 && index != m_progressIndex)
        m_progress->animate(fraction, PracticeCurve::spring(standardSpring()));
    else if (!m_progress->isRunning())
        m_progress->set(fraction);
    // Stored after the comparison above; earlier, the index would be compared with itself and the
    // bar would not spring.
    m_progressIndex = index;
    return new Progress(m_progress);
}

QWidget *ReviewPracticeMode::buildActionRow()
{
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 10);
    row->setSpacing(10);
    row->addStretch();
    auto *giveUpButton = new StyledButton(std::make_unique<SecondaryButtonStyle>(),
                                          bilingualText(QStringLiteral("不知道"), u"I don’t know"));
    giveUpButton->setSymbolName(QStringLiteral("questionmark"));
    PracticeButtonWidth{false, 148}.apply(giveUpButton);
    connect(giveUpButton, &QAbstractButton::clicked, this, &ReviewPracticeMode::giveUp);
    auto *submitButton = new StyledButton(std::make_unique<review_practice_mode_detail::SubmitStyle>(),
                                          bilingualText(QStringLiteral("提交"), u"Submit"));
    submitButton->setSymbolName(QStringLiteral("checkmark"));
    PracticeButtonWidth{false, 144}.apply(submitButton);
    // Only the starting state; answerEdited() switches the button through m_submitButton while the
    // user types.
    submitButton->setEnabled(!m_answer.trimmed().isEmpty());
    connect(submitButton, &QAbstractButton::clicked, this, &ReviewPracticeMode::submit);
    m_submitButton = submitButton;
    row->addWidget(giveUpButton);
    row->addWidget(submitButton);
    row->addStretch();
    return actions;
}

QWidget *ReviewPracticeMode::buildResult(const ReviewPracticeItem &item, const PracticeGrade &grade)
{
    using namespace review_practice_mode_detail;
    auto *panel = new QWidget;
    QVBoxLayout *column = stack(panel, QMargins(0, 0, 0, 8));
    // The positions 0 to 4 are fixed per section, so one that is left out leaves a gap in the
    // order instead of moving the others up.
    auto reveal = [&](QWidget *section, int position) { addRevealed(column, section, position, m_revealed, m_reduce); };
    // The legend explains only marks that occur in the answer, and without either mark it is left
    // out.
    const bool anyRight = std::any_of(grade.segments.cbegin(), grade.segments.cend(),
                                      [](const auto &s) { return s.mark == QLatin1String("correct"); });
    const bool anyWrong = std::any_of(grade.segments.cbegin(), grade.segments.cend(),
                                      [](const auto &s) { return s.mark == QLatin1String("wrong"); });
    if (anyRight || anyWrong) {
        auto *legend = new QWidget;
        auto *row = new QHBoxLayout(legend);
        row->setContentsMargins(0, 10, 0, 0);
        row->setSpacing(12);
        row->addStretch();
        if (anyRight)
            row->addWidget(legendItem(QStringLiteral("practiceLegendRight"), bilingualText(QStringLiteral("说对了"), u"Right"),
                                      practiceCorrectGreen().color(), false));
        if (anyWrong)
            row->addWidget(legendItem(QStringLiteral("practiceLegendWrong"),
                                      bilingualText(QStringLiteral("明显错误"), u"Clearly wrong"),
                                      practiceWrongRed().color(), true));
        reveal(legend, 0);
    }
    if (!grade.missing.isEmpty()) {
        reveal(section(bilingualText(QStringLiteral("漏掉的要点"), u"Points you missed"), bulletRows(grade.missing)), 1);
    }
    const PracticeVerdict verdict = practiceVerdict(grade.verdict);
    auto *feedback = new QWidget;
    QVBoxLayout *inner = stack(feedback);
    inner->addWidget(sectionHead(bilingualText(QStringLiteral("点评"), u"Feedback")));
    auto *badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(8);
    auto *badge = new VerdictBadge(verdict, verdict.color.color());
    badge->setObjectName(QStringLiteral("practiceVerdict"));
    badge->setAccessibleName(verdict.label);
    badgeRow->addWidget(badge);
    badgeRow->addStretch();
    const QString score = QString::number(practiceEstimatedScore(grade.score));
    QLabel *scoreLabel = textLabel(bilingualText(QStringLiteral("预计得分"), u"Estimated score") + QStringLiteral("  ")
                                       + score + QStringLiteral(" / 10"),
                                   16.5, FontWeight::regular, primaryTextColor().color());
    // Only the number is bold and in the verdict's colour; every part of the text is ours, escaped all the same.
    scoreLabel->setWordWrap(false);
    scoreLabel->setObjectName(QStringLiteral("practiceScore"));
    // Taken while the text is still plain; after the switch to rich text it would contain markup.
    scoreLabel->setAccessibleName(scoreLabel->text());
    scoreLabel->setTextFormat(Qt::RichText);
    scoreLabel->setText(bilingualText(QStringLiteral("预计得分"), u"Estimated score").toHtmlEscaped()
                        + QStringLiteral("&nbsp;&nbsp;<b style=\"color:%1\">%2</b> / 10")
                              .arg(verdict.color.color().name(), score));
    badgeRow->addWidget(scoreLabel);
    inner->addLayout(badgeRow);
    if (!grade.feedback.isEmpty()) {
        inner->addSpacing(10);
        inner->addWidget(
            textLabel(grade.feedback, 16.5, FontWeight::regular, primaryTextColor().color(), Qt::AlignLeft, 4));
    }
    reveal(feedback, 2);
    reveal(modelAnswer(item.answer), 3);
    reveal(buildActionBar(item, verdict.kind == PracticeVerdictClass::correct), 4);
    return panel;
}

QWidget *ReviewPracticeMode::buildGaveUp(const ReviewPracticeItem &item)
{
    using namespace review_practice_mode_detail;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("practiceGaveUp"));
    QVBoxLayout *column = stack(panel, QMargins(0, 0, 0, 8));
    auto reveal = [&](QWidget *section, int position) { addRevealed(column, section, position, m_revealed, m_reduce); };
    if (!item.points.isEmpty())
        reveal(section(bilingualText(QStringLiteral("要点"), u"Key Points"), bulletRows(item.points)), 0);
    reveal(modelAnswer(item.answer), 1);
    reveal(buildActionBar(item, false), 2);
    return panel;
}

QWidget *ReviewPracticeMode::buildActionBar(const ReviewPracticeItem &item, bool correct)
{
    const int index = displayIndex();
    // At the last question, index 11 of 12, Next turns into Start over and leads to index 0. That
    // is an ordinary move: stored answers are loaded again, not cleared.
    const bool last = index >= count() - 1;
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto plain = [&](const QString &text, const QString &symbol) {
        auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), text);
        button->setSymbolName(symbol);
        applyAppFont(button, 14, FontWeight::medium);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, themeBrandColor().color());
        palette.setColor(QPalette::WindowText, themeBrandColor().color());
        button->setPalette(palette);
        return button;
    };
    if (!correct) {
        auto *save = plain(bilingualText(QStringLiteral("存成卡片"), u"Save as card"), QStringLiteral("rectangle.on.rectangle"));
        // The item is captured by copy, since the reference ends with the building of the page and
        // the click comes later.
        connect(save, &QAbstractButton::clicked, this, [this, item] { saveAsCard(item); });
        row->addWidget(save);
    }
    auto *again = plain(bilingualText(QStringLiteral("重答"), u"Try again"), QStringLiteral("arrow.counterclockwise"));
    connect(again, &QAbstractButton::clicked, this, &ReviewPracticeMode::tryAgain);
    row->addWidget(again);
    auto *previous = new StyledButton(std::make_unique<SecondaryButtonStyle>(),
                                      bilingualText(QStringLiteral("上一题"), u"Previous question"));
    previous->setSymbolName(QStringLiteral("arrow.left"));
    previous->setEnabled(index > 0);
    connect(previous, &QAbstractButton::clicked, this, [this, index] { goToQuestion(index - 1); });
    auto *next = new StyledButton(std::make_unique<PrimaryButtonStyle>(),
                                  last ? bilingualText(QStringLiteral("从头再来"), u"Start over")
                                       : bilingualText(QStringLiteral("下一题"), u"Next question"));
    next->setSymbolName(last ? QStringLiteral("arrow.counterclockwise.circle") : QStringLiteral("arrow.right"));
    connect(next, &QAbstractButton::clicked, this, [this, index, last] { goToQuestion(last ? 0 : index + 1); });
    auto *bar = new review_practice_mode_detail::ActionBar(actions, previous, next);
    bar->setContentsMargins(0, 28, 0, 0);
    return bar;
}

} // namespace pelko
