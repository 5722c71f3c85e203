#pragma once
// The Google calendar block of the calendar sync panel. The maker's server holds the connection and keeps a
// "Pelko" calendar in the user's Google account up to date; the column shows that connection's state from the
// shared store (and the library sync's), starts a connection in the browser, offers to reconnect when Google took
// its access back, and ends the connection after a confirmation that asks whether to delete the Google calendar.
// Every text from the server is shown as plain text. Main thread only.
#include "ui/events/calendar_sync_card.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QMessageBox;

namespace pelko {

class ElasticSwitch;
class GoogleCalendarStore;
class PelkoLoader;
class StyledButton;
class SyncEngine;

class GoogleCalendarColumn : public QWidget
{
    Q_OBJECT
public:
    // `sync`: the library sync whose run and failure the dot shows; none leaves them out.
    GoogleCalendarColumn(GoogleCalendarStore &store, SyncEngine *sync, QWidget *parent = nullptr);
    ~GoogleCalendarColumn() override;

    static bool signedIn();
    // Connected, or waiting for the browser.
    bool isOn() const;
    QString subtitle() const;
    std::optional<SyncStatusDot::Tone> statusDotTone() const;

    // The switch's write: on connects; off asks to disconnect when connected and otherwise changes nothing.
    void setOn(bool on);
    void reconnect();
    // The open turn-off confirmation, null when none is open.
    QMessageBox *confirmation() const;

    ElasticSwitch *toggle() const { return m_switch; }
    PelkoLoader *loader() const { return m_loader; }
    SyncStatusDot *dot() const { return m_dot; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *reauthRow() const { return m_reauthRow; }
    StyledButton *reconnectButton() const { return m_reconnect; }
    QLabel *failureLabel() const { return m_failure; }
    QLabel *errorLabel() const { return m_error; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    // Cuts the subtitle to the width its label has now; again whenever that width changes (the switch and the
    // spinner beside it take different room in the same column).
    void elideSubtitle();
    void confirmTurnOff();

    QPointer<GoogleCalendarStore> m_store;
    QPointer<SyncEngine> m_sync;
    bool m_syncing = false;

    SyncStatusDot *m_dot;
    QLabel *m_subtitle;
    ElasticSwitch *m_switch;
    PelkoLoader *m_loader;
    QWidget *m_reauthRow;
    StyledButton *m_reconnect;
    QLabel *m_failure;
    QLabel *m_error;
    QPointer<QObject> m_confirmation;
};

} // namespace pelko
