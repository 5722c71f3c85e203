#pragma once
// The window chrome's shared flag: while true the window's header hairline is hidden (a page draws its own line,
// as the detail page does while its tab bar is pinned). Main thread.
#include <QObject>

namespace pelko {

class ChromeState : public QObject
{
    Q_OBJECT
public:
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
