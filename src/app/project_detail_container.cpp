/*
 * Turns a recording id into one child view and keeps that view in step with the library. The
 * decision is made in refresh(), which runs on construction, when the watched store reports a
 * content change and when the record's deletion date changes. It swaps the view only if the kind
 * of content differs. A binned recording gets an empty widget and a queued move to the home page,
 * which is started only while the page is visible or as it becomes so.
 */
#include "app/project_detail_container.h"

#include "app/app_router.h"
#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/page_header.h"
#include "ui/kit/theme_colors.h"
#include "ui/shell/symbol_glyph.h"
#include "ui/kit/discard_widget.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

ProjectDetailContainer::ProjectDetailContainer(AppRouter &router, std::function<LibraryStore *()> context,
                                               const QUuid &projectID,
                                               std::function<QWidget *(MeetingProject &)> makeDetailPage,
                                               QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_context(std::move(context))
    , m_projectID(projectID)
    , m_makeDetailPage(std::move(makeDetailPage))
{
    setObjectName(u"ProjectDetailContainer"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    refresh();
}

// Moves the subscription to the store in use now. The early return matters because every refresh
// calls this: connecting the same store again would run refresh() once more for each change.
void ProjectDetailContainer::watch(LibraryStore *store)
{
    if (store == m_store)
        return;
    if (m_store)
        m_store->disconnect(this);
    m_store = store;
    if (store)
        connect(store, &LibraryStore::contentsChanged, this, &ProjectDetailContainer::refresh);
}

void ProjectDetailContainer::refresh()
{
    LibraryStore *store = m_context ? m_context() : nullptr;
    watch(store);
    MeetingProject *project = store ? store->project(m_projectID) : nullptr;
    // Both sides may be null. m_project is a QPointer, so a record already destroyed reads as null
    // here and there is nothing left to disconnect.
    if (project != m_project) {
        if (m_project)
            m_project->disconnect(this);
        m_project = project;
        // Binning and restoring are edits of the record, which the store does not count as content changes.
        if (project)
            connect(project, &StoredRecord::changed, this, [this](int property) {
                if (property == int(MeetingProject::Property::deletedAt))
                    refresh();
            });
    }
    const Content content = !project ? Content::missing
                                     : project->deletedAt() ? Content::binned : Content::detail;
    // m_content starts as missing, so for a recording that is absent from the outset only the null
    // m_view lets the first call through to build the placeholder.
    if (content == m_content && m_view)
        return;
    m_content = content;
    discardWidget(m_view.data());
    switch (content) {
    case Content::detail:
        m_view = m_makeDetailPage ? m_makeDetailPage(*project) : new QWidget;
        break;
    case Content::binned:
        m_view = new QWidget;
        break;
    case Content::missing:
        m_view = makeMissingView();
        break;
    }
    layout()->addWidget(m_view);
    // During construction the widget is not yet visible, so a recording binned by then is left to
    // showEvent().
    if (isVisible())
        leaveIfBinned();
}

QWidget *ProjectDetailContainer::makeMissingView()
{
    auto *view = new QWidget;
    view->setObjectName(u"deletedPlaceholder"_s);
    auto *layout = new QVBoxLayout(view);
    layout->setSpacing(12);
    layout->addStretch();
    layout->addWidget(new SymbolGlyph(u"trash"_s, 40, secondaryTextColor()), 0, Qt::AlignHCenter);
    layout->addWidget(new OneLineText(appLocalized(u"这条记录已被删除"_s), TextStyle{17, FontWeight::semibold},
                                      primaryTextColor()),
                      0, Qt::AlignHCenter);
    auto *home = new StyledButton(std::make_unique<SecondaryButtonStyle>(), appLocalized(u"回到主页"_s));
    home->setObjectName(u"goHome"_s);
    connect(home, &QAbstractButton::clicked, this, &ProjectDetailContainer::goHome);
    layout->addWidget(home, 0, Qt::AlignHCenter);
    layout->addStretch();
    return view;
}

void ProjectDetailContainer::goHome()
{
    m_router.navigate(Route::home());
}

void ProjectDetailContainer::leaveIfBinned()
{
    if (m_content != Content::binned)
        return;
    // On the next turn: the page may be shown from inside the router's own change.
    QMetaObject::invokeMethod(this, [this] {
        // Checked again because a restore may have come in before the queued call runs; the user
        // then stays on the page.
        if (m_content == Content::binned)
            goHome();
    }, Qt::QueuedConnection);
}

void ProjectDetailContainer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    leaveIfBinned();
}

} // namespace pelko
