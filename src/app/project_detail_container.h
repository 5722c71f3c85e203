#pragma once
// The page of a detail route. The route carries only the recording's id, and the recording can go while the route
// is on the stack (to the bin, here or on another device, or for good through a sync), so the page follows the
// library: the recording's detail page while it exists outside the bin; as soon as it is in the bin, off to the
// library; and when it is gone for good, a short note with a way home. Main thread only.
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

namespace pelko {

class AppRouter;
class LibraryStore;
class MeetingProject;

class ProjectDetailContainer : public QWidget
{
    Q_OBJECT
public:
    enum class Content : quint8 { detail, binned, missing };

    // `context` gives the open library (none reads as an empty library); `makeDetailPage` builds the recording's
    // detail page.
    ProjectDetailContainer(AppRouter &router, std::function<LibraryStore *()> context, const QUuid &projectID,
                           std::function<QWidget *(MeetingProject &)> makeDetailPage, QWidget *parent = nullptr);

    QUuid projectID() const { return m_projectID; }
    Content content() const { return m_content; }
    QWidget *shownView() const { return m_view; }
    // The placeholder's way home.
    void goHome();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void watch(LibraryStore *store);
    QWidget *makeMissingView();
    void leaveIfBinned();

    AppRouter &m_router;
    std::function<LibraryStore *()> m_context;
    QUuid m_projectID;
    std::function<QWidget *(MeetingProject &)> m_makeDetailPage;
    Content m_content = Content::missing;
    QPointer<MeetingProject> m_project;
    QPointer<LibraryStore> m_store;
    QPointer<QWidget> m_view;
};

} // namespace pelko
