#pragma once
// Keeps the library's toolbar pieces in step with the router and the open library: the recordings not in the bin
// (newest first) and the folders (by their order), fetched again after the library's contents or a record change;
// the router's folder, day and search text; a day picked or cleared on the date button stored in the router. The
// title shows only while the library is the current page, faded in and out over 0.18 s. Main thread only.
#include <QObject>
#include <QPointer>

namespace pelko {

class AppRouter;
class LibraryStore;
class SpringAnimation;
class ToolbarDateButton;
class ToolbarLibraryTitle;

class LibraryToolbarBinding : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTitleFadeMilliseconds = 180;

    LibraryToolbarBinding(AppRouter &router, LibraryStore &store, QObject *parent = nullptr);

    void bindTitle(ToolbarLibraryTitle *title);
    void bindDateButton(ToolbarDateButton *button);

private:
    void scheduleRefetch();
    void refetch();
    // Fetches for the pieces given: a piece bound later is filled alone, not the one bound before it again.
    void fill(ToolbarDateButton *button, ToolbarLibraryTitle *title);
    void pushRouterState();
    void followRoute(bool animated);

    AppRouter &m_router;
    // Gone with the library it belongs to (an account switch): the pieces then keep their last values.
    QPointer<LibraryStore> m_store;
    QPointer<ToolbarLibraryTitle> m_title;
    QPointer<ToolbarDateButton> m_button;
    SpringAnimation *m_titleFade = nullptr;
    bool m_refetchPending = false;
    // The title counts the library's recordings: while it is hidden (every page but the library) it is not filled,
    // and it is filled once it shows if the library changed meanwhile.
    bool m_titleStale = false;
};

} // namespace pelko
