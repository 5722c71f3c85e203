#pragma once
// What the main window's content carries for following the user's other devices: it starts the live relay, the
// notes relay and the watcher when the content is first shown, restarts the watcher when the application becomes
// active or another user signs in, forgets the other device when the user signs out, and shows the live viewer
// while the hand-off store presents a session. Main thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace pelko {

class AccountStore;
class LibraryStore;
class LiveTranscriptView;
class LiveUI;
class LiveWatcher;

class LiveHost : public QObject
{
    Q_OBJECT
public:
    struct Services {
        // Each starts its relay once; calling again does nothing.
        std::function<void()> startRelay;
        std::function<void()> startNotesRelay;
        // The signed-in user's library for the viewer's notes; may give none.
        std::function<LibraryStore *()> library;
    };

    // Installs itself on `content` and belongs to it. Empty `watcher` and `ui` take the shared ones.
    LiveHost(QWidget *content, AccountStore &account, Services services, LiveWatcher *watcher = nullptr,
             LiveUI *ui = nullptr);

    // The viewer while one is shown.
    LiveTranscriptView *viewer() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startOnceShown();
    void contentShown();
    void userChanged();
    void presentedChanged();

    QPointer<QWidget> m_content;
    // A start waits for the content's first frame.
    bool m_startWaiting = false;
    AccountStore &m_account;
    Services m_services;
    LiveWatcher &m_watcher;
    LiveUI &m_ui;
    std::optional<QString> m_userID;
    QPointer<LiveTranscriptView> m_viewer;
};

} // namespace pelko
