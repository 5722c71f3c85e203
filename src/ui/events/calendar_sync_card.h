#pragma once
// The calendar export controls of the events page: the status dot both channels show, the capsule label of the
// header button, and the card that turns the export of events into Pelko's own calendar file on and off. Turning
// it on asks the export engine (which asks for access where a store needs it) and then withdraws the local
// reminders of manual events where the calendar rings them; turning it off removes the exported events, brings
// the local reminders back and offers Undo on a toast. While the export is on the card offers to open the calendar
// file in the desktop's calendar program and shows where the file lies, so a program can subscribe to it.
// Main thread only.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/styled_button.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace pelko {

class ElasticSwitch;
class EventsState;
class PelkoLoader;
class SpringAnimation;

// An 8-point dot: green synced, yellow syncing, grey not synced; its accessible name says which. It grows in from
// its centre with a fade when it appears, and its colour springs from one tone to the next.
class SyncStatusDot : public QWidget
{
    Q_OBJECT
public:
    enum class Tone : quint8 { synced, syncing, notSynced };

    explicit SyncStatusDot(QWidget *parent = nullptr);
    // None hides the dot.
    std::optional<Tone> tone() const { return m_tone; }
    void setTone(std::optional<Tone> tone);

    static AdaptiveColor color(Tone tone);
    static QString accessibleLabel(Tone tone);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<Tone> m_tone;
    // 0 ... 1 while it grows in.
    qreal m_presence = 1;
    QColor m_from;
    qreal m_blend = 1;
    SpringAnimation *m_enter;
    SpringAnimation *m_recolor;
};

// The capsule label of a header button: a symbol and a title on the panel fill, with a faint outline.
class HeaderPill : public StyledButton
{
    Q_OBJECT
public:
    HeaderPill(const QString &title, const QString &icon, QWidget *parent = nullptr);
};

// A channel's icon tile: the symbol in the brand colour on a faint brand square.
QWidget *makeChannelIconTile(const QString &icon, QWidget *parent);

class CalendarSyncCard : public QWidget
{
    Q_OBJECT
public:
    // How long the turn-off toast stays.
    static constexpr double kToastSeconds = 6;

    // `events`: the store whose manual reminders follow the export; the shared one unless given.
    CalendarSyncCard(const QString &title, const QString &icon, EventsState *events = nullptr,
                     QWidget *parent = nullptr);
    ~CalendarSyncCard() override;

    // The stored export setting.
    static bool on();
    bool busy() const { return m_busy; }
    bool denied() const { return m_denied; }
    QString subtitle() const;
    // The dot beside the title: none while off; green with access to the calendar, grey without.
    std::optional<SyncStatusDot::Tone> dotTone() const;

    // The switch's write: on asks the export engine; off removes the exported events with Undo on a toast.
    void setOn(bool on);
    // The export is on but the store has no access to the calendar.
    void refreshDenied();
    // The events calendar file, made when missing, opened with the desktop's program for calendars.
    void openInCalendar();
    // Where the events calendar file lies; none before the export made it.
    static std::optional<QString> eventsCalendarFile();

    ElasticSwitch *toggle() const { return m_switch; }
    PelkoLoader *loader() const { return m_loader; }
    SyncStatusDot *dot() const { return m_dot; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    StyledButton *openButton() const { return m_open; }
    QLabel *fileLabel() const { return m_file; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The turn-on sequence; it finishes its work on the stores even when the card is gone by then.
    static void startTurnOn(QPointer<CalendarSyncCard> card, QPointer<EventsState> events);
    void setBusy(bool busy);
    void sync();

    QPointer<EventsState> m_events;
    bool m_busy = false;
    bool m_denied = false;
    bool m_syncing = false;

    SyncStatusDot *m_dot;
    QLabel *m_subtitle;
    StyledButton *m_open;
    QLabel *m_file;
    ElasticSwitch *m_switch;
    PelkoLoader *m_loader = nullptr;
};

} // namespace pelko
