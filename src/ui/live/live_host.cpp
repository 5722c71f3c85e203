/*
 * Ties the content's first frame, the account's user, the application's state and the hand-off
 * store to the watcher, the relays and the viewer. A show event leads through startOnceShown to
 * contentShown. The store decides whether a viewer is up: presentedChanged opens or rejects the
 * dialog to match it, and closing the dialog empties the presentation in turn.
 */
#include "ui/live/live_host.h"

#include "account/account_store.h"
#include "live/handoff/live_ui.h"
#include "live/watcher/live_watcher.h"
#include "ui/kit/first_frame.h"
#include "ui/live/live_transcript_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace pelko {

LiveHost::LiveHost(QWidget *content, AccountStore &account, Services services, LiveWatcher *watcher, LiveUI *ui)
    : QObject(content), m_content(content), m_account(account), m_services(std::move(services)),
      m_watcher(watcher ? *watcher : LiveWatcher::shared()), m_ui(ui ? *ui : LiveUI::shared())
{
    // Noted before userChanged is connected, so the first signal is compared with the user present
    // now and not with none.
    m_userID = m_account.user() ? std::optional(m_account.user()->id) : std::nullopt;
    content->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_watcher.activate();
    });
    connect(&m_account, &AccountStore::userChanged, this, [this] { userChanged(); });
    connect(&m_ui, &LiveUI::presentedChanged, this, [this] { presentedChanged(); });
    // Content that is already visible sends no further show event to wait for.
    if (content->isVisible())
        startOnceShown();
    // Picks up a session presented before the connection above was made.
    presentedChanged();
}

LiveTranscriptView *LiveHost::viewer() const
{
    return m_viewer;
}

bool LiveHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Show)
        startOnceShown();
    return QObject::eventFilter(watched, event);
}

void LiveHost::startOnceShown()
{
    // The relays and the watcher ask the server about the account's live sessions at once: once the content has
    // painted, as that request is no part of the frame the user waits for.
    if (std::exchange(m_startWaiting, true))
        return;
    afterFirstFrame(m_content, [self = QPointer(this)] {
        if (!self)
            return;
        // Cleared before the start, so hiding and showing the content later starts again.
        self->m_startWaiting = false;
        self->contentShown();
    });
}

void LiveHost::contentShown()
{
    if (m_services.startRelay)
        m_services.startRelay();
    if (m_services.startNotesRelay)
        m_services.startNotesRelay();
    m_watcher.launch();
}

void LiveHost::userChanged()
{
    const std::optional<QString> user = m_account.user() ? std::optional(m_account.user()->id) : std::nullopt;
    // A signal that leaves the id the same must not restart the watcher.
    if (std::exchange(m_userID, user) == user)
        return;
    // Clears the cached token; restarts for a user, else stops and forgets the other device.
    m_watcher.accountChanged(user.has_value());
    // Emptying the presentation comes back through presentedChanged, which closes an open viewer.
    if (!user)
        m_ui.setPresented(std::nullopt);
}

void LiveHost::presentedChanged()
{
    const std::optional<LiveSession> &session = m_ui.presented();
    if (!session) {
        if (m_viewer)
            m_viewer->reject();
        return;
    }
    if (m_viewer)
        return;
    LibraryStore *library = m_services.library ? m_services.library() : nullptr;
    QWidget *window = m_content ? m_content->window() : nullptr;
    auto *viewer = new LiveTranscriptView(*session, library, window, &m_watcher);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    m_viewer = viewer;
    // Closing the viewer, by whatever way, ends the presentation.
    connect(viewer, &QDialog::finished, this, [this, viewer] {
        if (m_viewer == viewer) {
            // Cleared first: emptying the presentation calls presentedChanged, which would
            // otherwise reject the dialog that is just finishing.
            m_viewer = nullptr;
            m_ui.setPresented(std::nullopt);
        }
    });
    viewer->show();
}

} // namespace pelko
