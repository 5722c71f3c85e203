#pragma once
// The side panel's shared state: where, in window points from the top, the page header beside it ends, so the
// panel's own header lines up with it. Pages write it; main thread.
#include <QObject>
#include <optional>

namespace pelko {

class ChatPanelState : public QObject
{
    Q_OBJECT
public:
    static ChatPanelState &shared();

    std::optional<qreal> headerBottom() const { return m_headerBottom; }
    // Notifies only on a change.
    void setHeaderBottom(std::optional<qreal> bottom);

Q_SIGNALS:
    void headerBottomChanged();

private:
    std::optional<qreal> m_headerBottom;
};

} // namespace pelko
