#pragma once
// The toolbar's record button. It never starts a recording itself: it opens the recording workspace, fresh when
// nothing records, or back onto the running recording, whose clock (or "paused" and the clock) it then shows.
#include <QWidget>

namespace pelko {

class AppRouter;
class StyledButton;
class ToolbarRecorder;

class ToolbarActions : public QWidget
{
    Q_OBJECT
public:
    ToolbarActions(AppRouter &router, ToolbarRecorder &recorder, bool prominent, bool iconOnly,
                   QWidget *parent = nullptr);

    bool prominent() const { return m_prominent; }
    // The primary look, given up while the chat control is on the row.
    void setProminent(bool prominent);
    StyledButton *recordButton() const { return m_record; }
    // The text the button shows now ("录音", the clock, "已暂停 …").
    QString recordLabelText() const;

    void tapRecord();

private:
    void refresh();

    AppRouter &m_router;
    ToolbarRecorder &m_recorder;
    bool m_prominent;
    bool m_iconOnly;
    StyledButton *m_record;
    QWidget *m_clockLabel = nullptr;
};

} // namespace pelko
