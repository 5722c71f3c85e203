#pragma once
// The pages of the root view's detail column, one per route, and how each learns where its content starts under
// the toolbar: some lay their content out under the toolbar themselves (they read underToolbarInset), the others
// get the distance as top padding. Pages whose subsystems are not built yet are placeholders named after their
// views.
#include "app/route.h"

#include <QWidget>
#include <functional>

namespace pelko {

class AppRouter;
class LibraryStore;
class OneLineText;

// The property through which a page that lays out its content under the toolbar reads where that content starts.
inline constexpr auto kUnderToolbarInsetProperty = "underToolbarInset";

// How the distance from the window's top reaches a route's page.
enum class PageInset : quint8 { environment, topPadding };
PageInset pageInsetFor(Route::Kind kind);

// The page's own name ("today", "home", ...), which is its key where it shows no item.
QString pageName(Route::Kind kind);

// The name of the view that shows a route: "TodayView", "ProjectDetailContainer", ...
QString pageViewName(Route::Kind kind);

// A page still to be built: its view's name, quietly in the middle of the page.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &viewName, QWidget *parent = nullptr);
    QString viewName() const { return m_viewName; }

private:
    QString m_viewName;
};

// The page of `route`, with the distance `topInset` applied the way that page takes it. A detail route's page
// follows its recording in the library of `context`.
// The library page, bound to the router's filters and navigation.
QWidget *makeHomePage(AppRouter &router, LibraryStore *context, qreal topInset, QWidget *parent);
QWidget *makePage(const Route &route, qreal topInset, QWidget *parent, AppRouter *router = nullptr,
                  const std::function<LibraryStore *()> &context = {});

} // namespace pelko
