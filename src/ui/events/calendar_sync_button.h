#pragma once
// The events page header's "Sync to Calendar" button and the panel it opens under itself: the calendar file card,
// the Google calendar column (hidden when the server does not offer Google to this user) and a note that both
// can be on. The Google status is asked for when the button comes on screen and each time the application comes
// back to the front; there is no timer. Main thread only.
#include <QFrame>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPainterPath;

namespace pelko {

class CalendarSyncCard;
class EventsState;
class GoogleCalendarColumn;
class GoogleCalendarStore;
class HeaderPill;
class SyncEngine;

class CalendarSyncPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr qreal kRadius = 12;

    CalendarSyncPanel(GoogleCalendarStore &google, EventsState *events, SyncEngine *sync, QWidget *parent = nullptr);

    CalendarSyncCard *card() const { return m_card; }
    GoogleCalendarColumn *googleColumn() const { return m_google; }
    QLabel *note() const { return m_note; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The rounded outline the window is cut to.
    QPainterPath shape() const;
    void sync();

    QPointer<GoogleCalendarStore> m_store;
    CalendarSyncCard *m_card;
    GoogleCalendarColumn *m_google;
    QLabel *m_note;
};

class CalendarSyncButton : public QWidget
{
    Q_OBJECT
public:
    CalendarSyncButton(GoogleCalendarStore &google, EventsState *events = nullptr, SyncEngine *sync = nullptr,
                       QWidget *parent = nullptr);
    ~CalendarSyncButton() override;

    HeaderPill *pill() const { return m_pill; }
    // The open panel, null while closed.
    CalendarSyncPanel *panel() const { return m_panel; }
    bool isPanelShown() const;
    // Opens the panel under the button, or closes it.
    void togglePanel();
    // Status refreshes asked for so far.
    int refreshCount() const { return m_refreshes; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshGoogle();

    QPointer<GoogleCalendarStore> m_google;
    QPointer<EventsState> m_events;
    QPointer<SyncEngine> m_sync;
    HeaderPill *m_pill;
    QPointer<CalendarSyncPanel> m_panel;
    bool m_wasActive;
    int m_refreshes = 0;
};

} // namespace pelko
