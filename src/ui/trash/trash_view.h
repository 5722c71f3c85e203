#pragma once
// The bin page: every recording whose bin date is set, the most recently deleted first, to restore (with an undo
// on the toast) or to delete forever after a confirmation. The page changes no record itself: the processing
// coordinator restores, puts back and deletes. It follows the library store's changes, so a recording binned or
// restored anywhere arrives or leaves at once.
#include <QList>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace pelko {

class LibraryStore;
class MeetingProject;
class OneLineText;
class ProcessingCoordinator;
class SpringAnimation;
class StyledButton;
class TextLabel;
class TrashList;

class TrashView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kToastSeconds = 6.0;
    static constexpr double kDialogWidth = 400;

    // Either may be missing: the page then lists nothing, or its actions do nothing.
    TrashView(LibraryStore *context, ProcessingCoordinator *coordinator, QWidget *parent = nullptr);
    ~TrashView() override;

    // The binned records by bin date, latest first; equal dates keep the store's order.
    QList<MeetingProject *> sortedTrashed() const;

    void restore(const QList<MeetingProject *> &projects);
    void undoRestore(const QList<QPointer<MeetingProject>> &projects);
    void confirmDelete(const QList<MeetingProject *> &projects);
    void purge(const QList<QPointer<MeetingProject>> &projects);

    // Brings the list up to date now instead of on the next turn of the event loop.
    void refresh();

    TrashList *list() const { return m_list; }
    StyledButton *restoreAllButton() const { return m_restoreAll; }
    StyledButton *deleteAllButton() const { return m_deleteAll; }
    // The empty state is shown (it may still be fading in).
    bool showsEmptyState() const;
    QString emptyText() const;
    QString titleText() const;

private:
    void scheduleRefresh();
    void retranslate();
    void showEmptyState(bool empty, bool animated);

    QPointer<LibraryStore> m_context;
    QPointer<ProcessingCoordinator> m_coordinator;
    OneLineText *m_title;
    TextLabel *m_explanation;
    StyledButton *m_restoreAll;
    StyledButton *m_deleteAll;
    TrashList *m_list;
    QWidget *m_empty;
    OneLineText *m_emptyText;
    QGraphicsOpacityEffect *m_emptyOpacity;
    SpringAnimation *m_emptyFade;
    bool m_refreshPending = false;
    bool m_built = false;
    bool m_emptyShown = false;
};

} // namespace pelko
