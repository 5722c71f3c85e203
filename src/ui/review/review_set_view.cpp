/*
 * Shows one review set as a page and follows the store while it is open. The page keeps only the
 * set's id and looks the set up again in refresh, which runs at construction and at every
 * setsChanged. The first successful lookup builds the content, later ones update the title and
 * menu, and a failed one swaps the content for the deleted text. Without a store the page goes
 * straight to that text.
 */
#include "ui/review/review_set_view.h"

#include "core/bilingual_text.h"
#include "review/review_store.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/review_centred_row.h"
#include "ui/review/review_more_menu.h"
#include "ui/review/review_regenerate_status.h"
#include "ui/review/review_rename_dialog.h"
#include "ui/review/review_text_label.h"
#include "ui/study/review_set_body.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

ReviewSetView::ReviewSetView(const ReviewViewContext &context, const QUuid &setID, bool startWithQuiz,
                             std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_context(context), m_setID(setID), m_startWithQuiz(startWithQuiz),
      m_onClose(std::move(onClose)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (m_context.store)
        connect(m_context.store, &ReviewStore::setsChanged, this, &ReviewSetView::refresh);
    refresh();
}

void ReviewSetView::refresh()
{
    const std::optional<ReviewSet> set = m_context.store ? m_context.store->findSet(m_setID) : std::nullopt;
    if (!set) {
        // setsChanged also fires for other sets, so a second pass must not add another label and
        // two more stretches.
        if (m_deleted)
            return;
        if (m_content) {
            m_content->hide();
            // The menu that deleted the set may still be inside its action; the content goes after it.
            m_content->deleteLater();
            // The title, status and body are children of the content and go with it, so their
            // pointers are cleared now rather than left dangling until the deferred deletion.
            // m_menu is a QPointer and clears itself.
            m_content = nullptr;
            m_title = nullptr;
            m_status = nullptr;
            m_body = nullptr;
        }
        m_deleted = makeReviewTextLabel(bilingualText(u"这个复习集已经删除了。"_s, u"This review set was deleted."_s), 15,
                                        FontWeight::regular, secondaryTextColor(), this);
        m_deleted->setAlignment(Qt::AlignCenter);
        m_column->addStretch(1);
        m_column->addWidget(m_deleted, 0, Qt::AlignHCenter);
        m_column->addStretch(1);
        return;
    }
    // Once the deleted text is up, the content is not built again on this page.
    if (!m_content && !m_deleted)
        buildContent();
    if (m_title) {
        m_title->setText(set->title);
        if (m_menu)
            m_menu->setSet(*set);
    }
}

void ReviewSetView::buildContent()
{
    // Dereferenced without a check: the caller must have just found the set, as refresh has, which
    // also means that the store is not null.
    const ReviewSet set = *m_context.store->findSet(m_setID);
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(m_content);
    header->setMaximumWidth(kMaxWidth);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 18, 20, 4);
    headerRow->setSpacing(12);
    m_title = makeReviewTextLabel(set.title, 18, FontWeight::semibold, primaryTextColor(), header);
    m_title->setWordWrap(true);
    // Room for two lines of the title plus 2 pixels; a longer title wraps on but is cut off at
    // this height.
    m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 2);
    headerRow->addWidget(m_title, 1);
    headerRow->addSpacing(8);
    column->addLayout(reviewCentredRow(header));

    m_status = new ReviewRegenerateStatus(m_context.generator, m_setID, m_content);
    m_status->setMaximumWidth(kMaxWidth);
    column->addLayout(reviewCentredRow(m_status));

    const ReviewViewContext context = m_context;
    // The body calls this with its own history action to get the menu, and the page adds renaming
    // and closing. The context and set are captured by value because the function outlives
    // buildContent. The menu is remembered so that refresh can hand it the changed set.
    const auto menu = [this, context, set](std::function<void()> history) -> QWidget * {
        m_menu = new ReviewMoreMenu(context, set, true,
                                    ReviewMoreMenu::Actions{std::move(history), [this] { startRename(); },
                                                            [this] {
                                                                if (m_onClose)
                                                                    m_onClose();
                                                            }});
        return m_menu;
    };
    m_body = new ReviewSetBody(m_context, set, m_startWithQuiz, menu, m_content);
    m_body->setMaximumHeight(kMaxBodyHeight);
    // The body takes the page's height up to its limit, and what is left lies below it. Aligned to the top, a
    // layout would give it only its own size hint, and the mode's scroll area under it hints at little.
    column->addWidget(m_body, 1);
    column->addStretch(0);
    m_column->addWidget(m_content, 1);
}

ReviewMoreMenu *ReviewSetView::moreMenu() const
{
    return m_menu;
}

QInputDialog *ReviewSetView::renameDialog() const
{
    return m_rename;
}

void ReviewSetView::startRename()
{
    // Looked up afresh, so the dialog starts from the current title; if the set is gone, no dialog
    // opens.
    const std::optional<ReviewSet> set = m_context.store ? m_context.store->findSet(m_setID) : std::nullopt;
    if (set)
        m_rename = openReviewRenameDialog(this, *m_context.store, m_setID, set->title);
}

void ReviewSetView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeSurfaceColor().color());
}

} // namespace pelko
