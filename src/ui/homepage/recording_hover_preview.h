#pragma once
// The preview of a finished recording that opens beside its card when the pointer rests on the card, and the pair
// of small glass buttons that open a recording on its AI chat or its notes.
//
// RecordingHoverPreview watches the card: every change of hover cancels the wait in flight; an entry onto an
// enabled card whose recording has a summary starts a new 0.9-second wait on the Clock, after which the popover
// opens; anything else closes it at once. The popover is a frameless tool-tip window beside the card (to its right,
// to its left where the screen has no room) that takes neither focus nor clicks; it closes when the pointer leaves
// the card, when the card goes away and at the next mouse press anywhere.
#include "core/clock.h"
#include "ui/chat/chat_panel_state.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace pelko {

class MeetingProject;
struct MeetingSummary;
class StyledButton;

// The popover's content: title, date and length, overview, the first topics and the first to-dos.
class RecordingPreviewCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 10;
    static constexpr int kTitleLines = 2;
    static constexpr int kOverviewLines = 8;
    static constexpr int kMaxTopics = 4;
    static constexpr int kMaxToDos = 3;

    explicit RecordingPreviewCard(const MeetingProject &project, QWidget *parent = nullptr);

    // "date · length", the length only when it is above 0.
    static QString metaLine(const MeetingProject &project);
    // The overview trimmed, or empty when nothing but white space is left.
    static QString overviewText(const MeetingSummary &summary);
    // The first four non-empty section titles (titles are not trimmed).
    static QStringList topicTitles(const MeetingSummary &summary);
    // The first three action items' tasks.
    static QStringList toDoTasks(const MeetingSummary &summary);

    QString title() const { return m_title; }
    QString meta() const { return m_meta; }
    QString overview() const { return m_overview; }
    const QStringList &topics() const { return m_topics; }
    const QStringList &toDos() const { return m_toDos; }

private:
    QString m_title;
    QString m_meta;
    QString m_overview;
    QStringList m_topics;
    QStringList m_toDos;
};

class RecordingHoverPreview : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kWait{900};
    // Room between the card and the popover.
    static constexpr int kGap = 8;

    // Watches `card` (and lives as its child). `enabled` is the caller's condition, asked at each change of hover.
    RecordingHoverPreview(QWidget *card, MeetingProject *project, std::function<bool()> enabled);
    ~RecordingHoverPreview() override;

    bool shown() const { return m_shown; }
    bool waiting() const { return m_pending != nullptr; }
    // The popover window while it is shown, else null.
    QWidget *popover() const { return m_shown ? m_popover.data() : nullptr; }
    RecordingPreviewCard *previewCard() const;

    // Where a popover of `size` goes for a card at `card` (global coordinates) on a screen offering `available`:
    // right of the card, left of it when the right has no room, vertically centred on it and kept on the screen.
    static QPoint placement(const QRect &card, const QSize &size, const QRect &available);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hoverChanged(bool entered);
    void cancelPending();
    void setShown(bool shown);

    QPointer<QWidget> m_card;
    MeetingProject *m_project;
    std::function<bool()> m_enabled;
    bool m_shown = false;
    std::unique_ptr<ScheduledCall> m_pending;
    QPointer<QWidget> m_popover;
    QPointer<QObject> m_pressWatcher;
};

// The two round glass buttons: open on the AI chat, open on the notes.
class RecordingCardHoverActions : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 6;
    static constexpr qreal kSmallSize = 24;

    RecordingCardHoverActions(bool small, std::function<void(ChatPanelState::Mode)> open, QWidget *parent = nullptr);

    // The symbols' sizes in points: chat 10.5 / 13, notes 11.5 / 14.
    static qreal chatIconSize(bool small) { return small ? 10.5 : 13; }
    static qreal notesIconSize(bool small) { return small ? 11.5 : 14; }

    StyledButton *chatButton() const { return m_chat; }
    StyledButton *notesButton() const { return m_notes; }

private:
    StyledButton *m_chat;
    StyledButton *m_notes;
};

} // namespace pelko
