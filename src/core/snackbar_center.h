#pragma once
// The one toast of the application. Any code reports something briefly by showing an item here; the toast hosts
// in the views draw whatever is current. A new toast replaces the shown one at once, and only the newest toast's
// timer may take it away.
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class ScheduledCall;

class SnackbarCenter : public QObject
{
    Q_OBJECT
public:
    // What the toast reports: work done (a check mark beside it) or something refused or failed (a warning mark),
    // so that a refusal never looks like a success.
    enum class Kind { done, refusal };

    struct Item {
        QUuid id;
        QString message; // already in the user's language; shown as it is
        std::function<void()> undo; // empty: no Undo button
        Kind kind = Kind::done;
    };

    // Main thread; made on first use and kept for the life of the process.
    static SnackbarCenter &shared();
    explicit SnackbarCenter(QObject *parent = nullptr);
    ~SnackbarCenter() override;

    const std::optional<Item> &current() const { return m_current; }
    bool inboxPresented() const { return m_inboxPresented; }
    // Set by the inbox while its sheet is on screen, so the toast shows in the inbox's host only.
    void setInboxPresented(bool presented);

    // Shows `message` for `seconds` on the process clock, replacing any toast; a replaced toast's undo never runs.
    void show(const QString &message, std::function<void()> undo, double seconds, Kind kind = Kind::done);
    // Removes the toast when `id` is the one shown; a stale or missing id leaves the toast alone.
    void dismiss(const std::optional<QUuid> &id);
    // The Undo button: the toast goes first, then its undo action runs (once).
    void undo();

Q_SIGNALS:
    void currentChanged();
    void inboxPresentedChanged(bool presented);

private:
    void autoDismiss();
    void clear();

    std::optional<Item> m_current;
    bool m_inboxPresented = false;
    std::unique_ptr<ScheduledCall> m_dismissTask;
};

} // namespace pelko
