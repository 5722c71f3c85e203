#pragma once
// What the sidebar reads and drives of the window's router: the page shown, the library's folder filter and
// navigation. The shell adapts its router to it (the router lives above the views).
#include "model/library_filter.h"
#include "model/route.h"

#include <QObject>

namespace pelko {

class SidebarRouter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The top of the page stack, the today page when the stack is empty.
    virtual Route currentRoute() const = 0;
    virtual LibraryFilter libraryFilter() const = 0;
    // Tells observers only when the filter changes.
    virtual void setLibraryFilter(const LibraryFilter &filter) = 0;
    // Opens a page; opening the page already shown does nothing.
    virtual void navigate(const Route &route) = 0;

Q_SIGNALS:
    void currentRouteChanged();
    void libraryFilterChanged();
};

} // namespace pelko
