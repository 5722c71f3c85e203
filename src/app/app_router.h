#pragma once
// Which page the main window shows, the back and forward history of pages, and the bits of state that the
// toolbar and several pages share (library search, find-in-page, the library's filters, the upload page's mode).
// One router per main scene; the first one created is also reachable process-wide through shared(), for code
// outside the view tree (Dock menu, links, notification taps). Main thread only.
#include "app/route.h"
#include "core/date.h"
#include "model/library_filter.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace pelko {

class AppRouter : public QObject
{
    Q_OBJECT
public:
    // A navigation held back until performPendingLeave() carries it out: no target is a step back.
    struct PendingLeave
    {
        QUuid id;
        std::optional<Route> target;
        bool operator==(const PendingLeave &) const = default;
    };

    // What the New Recording command needs of the scene's recording controller; the scene adapts its controller.
    class Recorder
    {
    public:
        virtual ~Recorder() = default;
        // Starting, recording or paused.
        virtual bool isActive() const = 0;
        // In the idle phase (not merely inactive: stopping and finished are neither).
        virtual bool isIdle() const = 0;
        virtual bool holdsProject() const = 0;
        // Clears a finished recording; does nothing while one is under way.
        virtual void reset() = 0;
    };

    static constexpr qsizetype kMaxStackDepth = 30;

    explicit AppRouter(QObject *parent = nullptr);

    // The first router created while it lives, then nothing (a later router does not take its place).
    static AppRouter *shared();

    // The top of the stack, or the today page when the stack is empty.
    Route currentRoute() const;
    // The pages opened on top of the today page, the shown one last. Never holds today, never more than
    // kMaxStackDepth pages.
    const QList<Route> &stack() const { return m_stack; }
    // The pages left by going back, oldest first; Forward goes to the last.
    const QList<Route> &forwardStack() const { return m_forwardStack; }

    // Opens a page; opening the shown page does nothing, anything else forgets the forward history.
    void navigate(const Route &route);
    void goBack();
    void goForward();
    // The New Recording command (startNow true from the menu): shows the workspace, or asks an idle, empty
    // workspace to start recording. Never interrupts a recording under way.
    void requestNewRecording(Recorder &recorder, bool startNow);
    // Another library is shown: the pages of the old one's items (a recording, a review set) leave the history
    // both ways, and when one of them, or `shownBelongsToOldLibrary`, is the page shown, the window goes back to the
    // today page it starts on.
    void leaveLibraryPages(bool shownBelongsToOldLibrary);
    // How requestNewRecording raises the process-wide quick-record request; handed in by the scene.
    void setQuickRecordRequest(std::function<void()> raise) { m_raiseQuickRecord = std::move(raise); }

    // Set by a page that holds a navigation back; the root view calls performPendingLeave() as soon as it appears.
    const std::optional<PendingLeave> &pendingLeave() const { return m_pendingLeave; }
    void setPendingLeave(const std::optional<PendingLeave> &leave);
    void performPendingLeave();

    // True only while a switch to the workspace or the events page is being applied: views reacting to it
    // must not animate, not even with animations of their own. No route change is animated by the router.
    bool animationsDisabled() const { return m_animationsDisabled; }

    bool uploadStartsWithPaste() const { return m_uploadStartsWithPaste; }
    void setUploadStartsWithPaste(bool paste);
    // The upload page in paste or file mode: it opens so, or switches to it when it is the page already shown.
    void openUpload(bool paste);
    // Kept equal to the recording controller's isActive by the root view.
    bool recordingActive() const { return m_recordingActive; }
    void setRecordingActive(bool active);
    // The toolbar's library search, by which the library and today pages filter their lists.
    const QString &searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    // The find-in-page text of pages that search their own content.
    const QString &pageQuery() const { return m_pageQuery; }
    void setPageQuery(const QString &query);
    const LibraryFilter &libraryFilter() const { return m_libraryFilter; }
    void setLibraryFilter(const LibraryFilter &filter);
    const std::optional<Date> &filterDate() const { return m_filterDate; }
    void setFilterDate(const std::optional<Date> &date);
    // Raised by one each time the user asks for the next match; searching pages move on when it changes.
    int pageSearchAdvance() const { return m_pageSearchAdvance; }
    void setPageSearchAdvance(int advance);

Q_SIGNALS:
    void stackChanged();
    void forwardStackChanged();
    void pendingLeaveChanged();
    void uploadStartsWithPasteChanged();
    void uploadModeRequested(bool paste);
    void recordingActiveChanged();
    void searchQueryChanged();
    void pageQueryChanged();
    void libraryFilterChanged();
    void filterDateChanged();
    void pageSearchAdvanceChanged();

private:
    void show(const Route &route);
    void place(const Route &route);
    void stepBack();
    Route takeLastForward();
    void setStack(QList<Route> stack);
    void setForwardStack(QList<Route> stack);
    // Stores the value and tells observers, unless it equals the stored one.
    template<typename T>
    void assign(T &member, const T &value, void (AppRouter::*changed)());

    QList<Route> m_stack;
    QList<Route> m_forwardStack;
    std::optional<PendingLeave> m_pendingLeave;
    bool m_uploadStartsWithPaste = false;
    bool m_recordingActive = false;
    QString m_searchQuery;
    QString m_pageQuery;
    LibraryFilter m_libraryFilter = LibraryFilter::all();
    std::optional<Date> m_filterDate;
    int m_pageSearchAdvance = 0;
    bool m_animationsDisabled = false;
    std::function<void()> m_raiseQuickRecord;
};

} // namespace pelko
