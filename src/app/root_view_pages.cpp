#include "app/root_view_pages.h"

#include "ui/kit/page_header.h"
#include "ui/kit/theme_colors.h"

#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

PageInset pageInsetFor(Route::Kind kind)
{
    switch (kind) {
    case Route::Kind::detail:
    case Route::Kind::home:
    case Route::Kind::workspace:
    case Route::Kind::today:
        return PageInset::environment;
    case Route::Kind::reviewSet:
    case Route::Kind::settings:
    case Route::Kind::upload:
    case Route::Kind::trash:
    case Route::Kind::events:
    case Route::Kind::review:
        return PageInset::topPadding;
    }
    return PageInset::topPadding;
}

QString pageViewName(Route::Kind kind)
{
    switch (kind) {
    case Route::Kind::detail: return u"ProjectDetailContainer"_s;
    case Route::Kind::reviewSet: return u"ReviewSetView"_s;
    case Route::Kind::home: return u"HomeView"_s;
    case Route::Kind::settings: return u"SettingsView"_s;
    case Route::Kind::upload: return u"UploadView"_s;
    case Route::Kind::workspace: return u"RecordingWorkspaceView"_s;
    case Route::Kind::trash: return u"TrashView"_s;
    case Route::Kind::events: return u"MacEventsPage"_s;
    case Route::Kind::today: return u"TodayView"_s;
    case Route::Kind::review: return u"MacReviewPage"_s;
    }
    return {};
}

PlaceholderPage::PlaceholderPage(const QString &viewName, QWidget *parent)
    : QWidget(parent)
    , m_viewName(viewName)
{
    setObjectName(viewName);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *name = new OneLineText(viewName, TextStyle{15, FontWeight::medium}, secondaryTextColor(), this);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addStretch();
}

QWidget *makePage(const Route &route, qreal topInset, QWidget *parent)
{
    auto *page = new PlaceholderPage(pageViewName(route.kind()), parent);
    if (pageInsetFor(route.kind()) == PageInset::environment)
        page->setProperty(kUnderToolbarInsetProperty, topInset);
    // A placeholder starts its content at the inset either way, as the real page will.
    page->layout()->setContentsMargins(0, int(std::lround(topInset)), 0, 0);
    return page;
}

} // namespace pelko
