#include "ui/study/review_set_body.h"

#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "review/review_store.h"
#include "ui/live/live_segmented.h"
#include "ui/review/review_centred_row.h"
#include "ui/review/review_practice_mode.h"
#include "ui/review/review_set_mode.h"
#include "ui/review/review_ui.h"
#include "ui/review/review_vertical_scroll.h"
#include "ui/study/review_cards_mode.h"
#include "ui/study/review_cram_mode.h"
#include "ui/study/review_mistakes_mode.h"
#include "ui/study/review_quiz_mode.h"
#include "ui/study/review_quiz_model.h"
#include "ui/review/review_content_slot.h"
#include "ui/study/review_slide_stack.h"
#include "ui/study/review_translate_controls.h"

#include <QFocusEvent>
#include <QMetaObject>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

ReviewSetBody::ReviewSetBody(const ReviewViewContext &context, const ReviewSet &set, bool startWithQuiz,
                             const MenuBuilder &menu, QWidget *parent)
    : QWidget(parent), m_context(context), m_set(set),
      m_modes(new ReviewSetModeModel(context.store, set, startWithQuiz, this)), m_translateMenu(new QWidget(this)),
      m_translateStatus(new QWidget(this)), m_top(new QWidget(this)), m_column(new QWidget(this)),
      m_stack(new ReviewSlideStack(ReviewSlideStack::Motion{kSlideDistance, 1.0, Spring::fromResponse(0.38, 0.92)},
                                   m_column))
{
    // Given the focus as it comes in, the body hands it on to its mode a turn later (see focusInEvent).
    setProperty(ReviewContentSlot::kHandsFocusOnProperty, true);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(reviewCentredRow(m_column));

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_top->setMaximumWidth(kMaxWidth);
    // A quiz inside a scrolling page brings the tabs back to the top when it moves to another question.
    m_top->setObjectName(u"lectureReviewTabs"_s);
    auto *top = new QHBoxLayout(m_top);
    top->setContentsMargins(20, 10, 20, 6);
    top->setSpacing(10);
    // The tabs take the free width; which size of them shows follows the width, so none of them may hold the row
    // (and the window) at its own width.
    auto *tabHolder = new QWidget(m_top);
    tabHolder->setMinimumWidth(1);
    auto *tabRow = new QHBoxLayout(tabHolder);
    tabRow->setContentsMargins(0, 0, 0, 0);
    const QStringList titles = reviewModeTabTitles();
    const std::array<std::pair<qreal, qreal>, 3> sizes{{{12, 1}, {7, 1}, {5, 0.6}}};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        m_tabs[i] = new LiveSegmented(titles, sizes[i].first, sizes[i].second, tabHolder);
        m_tabs[i]->setAccessibleName(bilingualText(u"复习方式"_s, u"Review mode"_s));
        m_tabs[i]->setSelection(m_modes->tabSelection());
        connect(m_tabs[i], &LiveSegmented::activated, m_modes, &ReviewSetModeModel::setTabSelection);
        tabRow->addWidget(m_tabs[i], i + 1 == sizes.size() ? 1 : 0);
    }
    tabRow->addStretch(1);
    top->addWidget(tabHolder, 1);
    auto *translateRow = new QHBoxLayout(m_translateMenu);
    translateRow->setContentsMargins(0, 0, 0, 0);
    if (m_context.translator) {
        m_translateControl = new ReviewTranslateMenu(m_set, *m_context.translator,
                                                     m_modes->mode() == ReviewSetMode::practice, m_translateMenu);
        translateRow->addWidget(m_translateControl);
    }
    top->addWidget(m_translateMenu);
    if (menu) {
        m_menu = menu([this] { showHistory(); });
        if (m_menu)
            top->addWidget(m_menu);
    }
    column->addLayout(reviewCentredRow(m_top));

    m_translateStatus->setMaximumWidth(kMaxWidth);
    auto *statusColumn = new QVBoxLayout(m_translateStatus);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    if (m_context.translator) {
        m_translateLine = new ReviewTranslateStatus(m_set, *m_context.translator, m_translateStatus);
        statusColumn->addWidget(m_translateLine);
    }
    column->addLayout(reviewCentredRow(m_translateStatus));
    column->addWidget(m_stack, 1);

    connect(m_modes, &ReviewSetModeModel::modeChanged, this, &ReviewSetBody::modeChanged);
    makeQuizModel();
    connect(this, &ReviewSetBody::remoteProgressChanged, this, [this] {
        if (m_quiz)
            m_quiz->refresh(m_set);
    });
    if (m_context.store) {
        m_remoteTick = m_context.store->remoteTick().value(m_set.id);
        connect(m_context.store, &ReviewStore::setsChanged, this, &ReviewSetBody::setChanged);
        connect(m_context.store, &ReviewStore::remoteTickChanged, this, [this] {
            const qint64 tick = m_context.store->remoteTick().value(m_set.id);
            if (tick == m_remoteTick)
                return;
            m_remoteTick = tick;
            Q_EMIT remoteProgressChanged();
        });
    }
    showMode();
    chooseTabs();
}

QString ReviewSetBody::contentSignature(const ReviewSet &set)
{
    return (set.cards.isEmpty() ? QString() : set.cards.first().id) + u'|'
           + (set.questions.isEmpty() ? QString() : set.questions.first().id);
}

bool ReviewSetBody::hasContent(const ReviewSet &set, qint64 mode)
{
    switch (mode) {
    case ReviewSetMode::cards:
        return !set.cards.isEmpty();
    case ReviewSetMode::quiz:
        return !set.questions.isEmpty();
    case ReviewSetMode::practice:
        return set.practice && !set.practice->isEmpty();
    case ReviewSetMode::overview:
        return set.cram && !set.cram->isEmpty();
    default:
        return false;
    }
}

LiveSegmented *ReviewSetBody::tabs() const
{
    for (LiveSegmented *tabs : m_tabs)
        if (!tabs->isHidden())
            return tabs;
    return m_tabs.back();
}

QWidget *ReviewSetBody::modeView() const
{
    return m_stack->view();
}

QWidget *ReviewSetBody::modeContent() const
{
    QWidget *view = modeView();
    if (auto *scroll = qobject_cast<ReviewVerticalScroll *>(view))
        return scroll->content();
    return view;
}

void ReviewSetBody::select(qint64 mode)
{
    m_modes->selectMode(mode);
}

void ReviewSetBody::showHistory()
{
    m_modes->showHistory();
}

void ReviewSetBody::openCard(const QString &cardID)
{
    if (m_context.ui)
        m_context.ui->focusCard.insert(m_set.id, cardID);
    m_modes->selectMode(ReviewSetMode::cards);
}

void ReviewSetBody::modeChanged(qint64 mode)
{
    m_modes->recordMode(mode);
    showMode();
}

void ReviewSetBody::setChanged()
{
    const std::optional<ReviewSet> stored = m_context.store->findSet(m_set.id);
    if (!stored || *stored == m_set)
        return;
    const bool replaced = contentSignature(*stored) != contentSignature(m_set);
    m_set = *stored;
    if (m_translateControl)
        m_translateControl->setSet(m_set);
    if (m_translateLine)
        m_translateLine->setSet(m_set);
    if (replaced) {
        // New material: whatever was shown belonged to the old one, so the set starts over on its cards.
        if (m_modes->mode() == ReviewSetMode::cards)
            showMode();
        else
            m_modes->returnToCards();
        // The quiz of the old questions is over (its view is gone by now); the new one reads its saved state.
        makeQuizModel();
        return;
    }
    // Material that comes to the mode shown (practice questions made while Practice shows) brings its translation
    // menu, and material that goes takes it away.
    const bool material = hasContent(m_set, m_modes->mode());
    if (m_translateMenu->isHidden() == material) {
        m_translateMenu->setVisible(material);
        chooseTabs();
    }
    QWidget *view = modeContent();
    if (auto *cards = qobject_cast<ReviewCardsMode *>(view))
        cards->setSet(m_set);
    else if (auto *quiz = qobject_cast<ReviewQuizMode *>(view))
        quiz->setSet(m_set);
    else if (auto *practice = qobject_cast<ReviewPracticeMode *>(view))
        practice->setSet(m_set);
    else if (auto *mistakes = qobject_cast<ReviewMistakesMode *>(view))
        mistakes->setSet(m_set);
    else if (auto *cram = qobject_cast<ReviewCramMode *>(view))
        cram->setSet(m_set);
}

void ReviewSetBody::showMode()
{
    const qint64 mode = m_modes->mode();
    const int tab = m_modes->tabSelection();
    for (LiveSegmented *tabs : m_tabs)
        tabs->setSelection(tab);
    m_translateMenu->setVisible(hasContent(m_set, mode));
    if (m_translateControl)
        m_translateControl->setPracticeOnly(mode == ReviewSetMode::practice);
    m_column->setMaximumWidth(mode == ReviewSetMode::practice ? kPracticeMaxWidth : kMaxWidth);
    m_stack->replace(makeModeView(mode), mode >= m_modes->lastMode());
}

QWidget *ReviewSetBody::makeModeView(qint64 mode)
{
    if (mode == ReviewSetMode::practice && m_context.store) {
        const ReviewSet set = m_set;
        const ReviewViewContext context = m_context;
        return new ReviewVerticalScroll([set, context](QScrollArea *) -> QWidget * {
            QList<CourseCategory *> categories;
            if (context.library)
                categories = context.library->fetchCategories().value_or(QList<CourseCategory *>());
            return new ReviewPracticeMode(set, *context.store, context.generator, context.translator,
                                          context.library, categories);
        });
    }
    if (mode == ReviewSetMode::history && m_context.store) {
        const ReviewSet set = m_set;
        const ReviewViewContext context = m_context;
        QPointer<ReviewSetBody> body(this);
        return new ReviewVerticalScroll([set, context, body](QScrollArea *) -> QWidget * {
            return new ReviewMistakesMode(set, *context.store, context.ui, [body](const QString &cardID) {
                if (body)
                    body->openCard(cardID);
            });
        });
    }
    if (mode == ReviewSetMode::overview && m_context.store) {
        const ReviewSet set = m_set;
        const ReviewViewContext context = m_context;
        return new ReviewVerticalScroll([set, context](QScrollArea *) -> QWidget * {
            return new ReviewCramMode(set, context.library, context.translator, context.ui);
        });
    }
    // Cards and Quiz scroll in their frame as the other modes do: where the pane is shorter than the card with its
    // buttons or the results with their ring, a layout squeezed below its least height draws them over one another.
    if (mode == ReviewSetMode::quiz && m_quiz) {
        const ReviewSet set = m_set;
        const ReviewViewContext context = m_context;
        QPointer<ReviewQuizModel> quiz(m_quiz);
        return new ReviewVerticalScroll([set, context, quiz](QScrollArea *) -> QWidget * {
            if (!quiz)
                return new QWidget;
            return new ReviewQuizMode(set, *quiz, *context.store, context.translator, context.ui);
        });
    }
    if (m_context.store) {
        const ReviewSet set = m_set;
        const ReviewViewContext context = m_context;
        return new ReviewVerticalScroll([set, context](QScrollArea *) -> QWidget * {
            return new ReviewCardsMode(set, *context.store, context.translator, context.ui);
        });
    }
    // Without a store there is no progress to study from.
    return new QWidget;
}

void ReviewSetBody::makeQuizModel()
{
    if (!m_context.store)
        return;
    if (m_quiz)
        m_quiz->deleteLater();
    m_quiz = new ReviewQuizModel(m_set.id, *m_context.store, this);
    m_quiz->load(m_set);
}

void ReviewSetBody::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // On the next turn: focus moved on from inside this focus change would be told to assistive technologies
    // before this one, which they would then take as the last word. A mode built as the body was first shown is
    // shown by then too (its layout shows new children on the next turn).
    QMetaObject::invokeMethod(
        this, [this, reason = event->reason()] {
            if (QWidget *content = modeContent(); hasFocus() && content && content->isVisible())
                content->setFocus(reason);
        },
        Qt::QueuedConnection);
}

void ReviewSetBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    // The first mode raises no change of its own, so a set opened for its quiz records the quiz here.
    if (m_modes->startWithQuiz())
        m_modes->recordMode(ReviewSetMode::quiz);
}

void ReviewSetBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseTabs();
}

void ReviewSetBody::chooseTabs()
{
    // The room the tabs have: the row's width less its insets, the menus and the space beside them.
    const int rowWidth = std::min(width(), kMaxWidth);
    int room = rowWidth - 40;
    for (const QWidget *item : {static_cast<const QWidget *>(m_translateMenu), static_cast<const QWidget *>(m_menu)})
        if (item && !item->isHidden())
            room -= item->sizeHint().width() + 10;
    std::size_t chosen = m_tabs.size() - 1;
    for (std::size_t i = 0; i + 1 < m_tabs.size(); ++i)
        if (m_tabs[i]->naturalWidth() <= room) {
            chosen = i;
            break;
        }
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setVisible(i == chosen);
}

} // namespace pelko
