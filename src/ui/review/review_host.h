#pragma once
// Keeps the review area in step with the account and the library, for the main window's root view: the review
// store follows the signed-in user, the coach marks learn when the account was made, and the recordings' display
// titles in the shared presentation state follow the library. Each of the three runs again only when its key
// changes (the user's id, the account's creation date, a digest of the recordings' ids and titles). It also
// presents the new-set sheet for each pending request, a fresh sheet per request, and clears the request once
// that sheet is closed by any path. Main thread.
#include "core/date.h"
#include "ui/review/review_view_context.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pelko {

class AccountStore;
class NewReviewSetSheet;

class ReviewHost : public QObject
{
    Q_OBJECT
public:
    struct Services {
        AccountStore *account = nullptr;
        // The review stores and the library of the moment (the library follows the account).
        std::function<ReviewViewContext()> context;
        // The recordings' titles are first worked out on the turn after root's first frame, or before it when a
        // page asks for them (titlesNeeded()): they read the whole library, and only the review pages show them.
        bool titlesAfterFirstFrame = false;
    };

    // Attached to `root` (it owns the host); the sheet opens over root's window.
    ReviewHost(QWidget *root, Services services);
    ~ReviewHost() override;

    // Recording UUID text (upper case) → display title, for every recording of the library, the bin included.
    static QHash<QString, QString> titles(LibraryStore *library);

    // The sheet on screen, and the request it was made for.
    NewReviewSetSheet *sheet() const;
    std::optional<QUuid> sheetRequest() const { return m_sheetRequest; }
    // How many times each task ran (tests read them to see that a key change, and only that, reruns a task).
    int titleRuns() const { return m_titleRuns; }
    // The turns of the event loop the titles' last working-out took, and whether one is still under way.
    int titleTurns() const { return m_titleTurns; }
    bool titlesPending() const { return m_titleWalk != nullptr; }

    // Recordings whose titles are worked out on one turn of the event loop: a large library's titles held the
    // window for more than two frames in one piece.
    static constexpr qsizetype kTitlesPerTurn = 1000;

    // The library of the account changed: its signals are followed and the titles worked out again.
    void libraryChanged();
    // A page that shows the titles is made: titles still waiting for root's first frame are worked out now.
    void titlesNeeded();

private:
    void userChanged();
    void followLibrary();
    void projectsChanged();
    struct TitleWalk;
    void walkTitles();
    void titlesWorkedOut(size_t digest, QHash<QString, QString> titles);
    void creatingChanged();
    void sheetClosed(NewReviewSetSheet *sheet, const QUuid &request);

    QWidget *m_root;
    Services m_services;
    QPointer<LibraryStore> m_library;
    bool m_firstRun = true;
    std::optional<QString> m_userKey;
    std::optional<Date> m_createdKey;
    std::optional<size_t> m_digest;
    bool m_titlesWaiting = false;
    int m_titleRuns = 0;
    int m_titleTurns = 0;
    std::unique_ptr<TitleWalk> m_titleWalk;
    quint64 m_titleWalks = 0;
    QPointer<NewReviewSetSheet> m_sheet;
    std::optional<QUuid> m_sheetRequest;
};

} // namespace pelko
