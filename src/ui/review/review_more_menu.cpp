/*
 * Builds the menu's actions once and runs what each stands for. History and Rename go to the
 * host's callbacks, Regenerate goes to the generator, and a deletion tells the host first and then
 * removes the set through the store. The Regenerate action is switched on or off at each
 * runningChanged signal, and regenerate() checks that flag before it starts.
 */
#include "ui/review/review_more_menu.h"

#include "ai/review_generator.h"
#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "review/review_order.h"
#include "review/review_store.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/delete_review_set.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace pelko {

ReviewMoreMenu::ReviewMoreMenu(const ReviewViewContext &context, const ReviewSet &set, bool canRegenerate,
                               Actions actions, QWidget *parent)
    : QToolButton(parent), m_context(context), m_set(set), m_canRegenerate(canRegenerate),
      m_actions(std::move(actions)), m_menu(new QMenu(this))
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(bilingualText(u"更多"_s, u"More"_s));
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    // Without the callback m_history stays null, so callers of historyAction() must check it.
    if (m_actions.onHistory) {
        m_history = m_menu->addAction(symbolIcon(u"clock.arrow.circlepath"_s), bilingualText(u"历史"_s, u"History"_s));
        connect(m_history, &QAction::triggered, this, [this] { m_actions.onHistory(); });
        m_menu->addSeparator();
    }
    m_regenerate = m_menu->addAction(symbolIcon(u"arrow.clockwise"_s), bilingualText(u"重新生成"_s, u"Regenerate"_s));
    connect(m_regenerate, &QAction::triggered, this, &ReviewMoreMenu::regenerate);
    m_rename = m_menu->addAction(symbolIcon(u"pencil"_s), bilingualText(u"重命名"_s, u"Rename"_s));
    connect(m_rename, &QAction::triggered, this, [this] {
        if (m_actions.onRename)
            m_actions.onRename();
    });
    m_menu->addSeparator();
    m_delete = m_menu->addAction(symbolIcon(u"trash"_s), bilingualText(u"删除复习集"_s, u"Delete Review Set"_s));
    connect(m_delete, &QAction::triggered, this, &ReviewMoreMenu::deleteSet);
    if (m_context.generator)
        connect(m_context.generator, &ReviewGenerator::runningChanged, this, &ReviewMoreMenu::updateRegenerate);
    updateRegenerate();
}

void ReviewMoreMenu::updateRegenerate()
{
    // Only this set's own run counts; another set being generated leaves the action enabled.
    const bool running = m_context.generator && m_context.generator->isGenerating(m_set.id);
    m_regenerate->setEnabled(m_canRegenerate && !running);
}

void ReviewMoreMenu::regenerate()
{
    // isEnabled() carries both the permission and the running mark that updateRegenerate() worked
    // out.
    if (!m_context.generator || !m_context.library || !m_regenerate->isEnabled())
        return;
    // A failed fetch counts as no courses: ReviewOrder::courses() then gets an empty list and the
    // regeneration still goes ahead.
    const QList<CourseCategory *> categories =
        ReviewOrder::courses(m_context.library->fetchCategories().value_or(QList<CourseCategory *>()));
    m_context.generator->regenerate(m_set, *m_context.library, categories);
}

void ReviewMoreMenu::deleteSet()
{
    // The host may close the page that holds this button; everything needed afterwards is copied first.
    const ReviewSet set = m_set;
    ReviewStore *store = m_context.store;
    if (m_actions.onDeleted)
        m_actions.onDeleted();
    // Uses only the two locals: if onDeleted() destroyed this object, reading m_set or m_context
    // here would touch freed memory.
    if (store)
        deleteReviewSetWithUndo(*store, set);
}

void ReviewMoreMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in, so that the 1-point ring is not cut at the widget's edge: on 34 points the
    // circle spans 33.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = themeBrandColor().color();
    fill.setAlphaF(0.10);
    QColor ring = themeBrandColor().color();
    ring.setAlphaF(0.22);
    painter.setPen(QPen(ring, 1));
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    const QRectF glyph(rect().center().x() - 7, rect().center().y() - 7, 14, 14);
    paintSymbol(painter, glyph, u"ellipsis"_s, secondaryTextColor().color());
}

} // namespace pelko
