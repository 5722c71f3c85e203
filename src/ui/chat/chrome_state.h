#pragma once
// The window chrome's shared flag: while true the hairline under the window toolbar is hidden (a page draws its
// own line, as the project page does while its tab bar is pinned). The project page sets it and puts it back to
// false when it goes away; the root view reads it. Main thread.
#include <QObject>

namespace pelko {

class ChromeState : public QObject
{
    Q_OBJECT
public:
    explicit ChromeState(QObject *parent = nullptr) : QObject(parent) {}
    // Made on first use, kept for the life of the process.
    static ChromeState &shared();

    bool lineHidden() const { return m_lineHidden; }
    // Notifies only on a change.
    void setLineHidden(bool hidden);

Q_SIGNALS:
    void lineHiddenChanged();

private:
    bool m_lineHidden = false;
};

} // namespace pelko
