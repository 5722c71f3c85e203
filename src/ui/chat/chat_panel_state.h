#pragma once
// The side panel's state shared by the pages beside which it shows: where the page header ends, so that the
// panel's own header lines up with it.
#include <QObject>
#include <optional>

namespace pelko {

class ChatPanelState : public QObject
{
    Q_OBJECT
public:
    static ChatPanelState &shared();

    // In window points from the top; none until a page reports it.
    std::optional<double> headerBottom() const { return m_headerBottom; }
    // Tells observers only when the value changes.
    void setHeaderBottom(std::optional<double> bottom);

Q_SIGNALS:
    void headerBottomChanged();

private:
    using QObject::QObject;
    std::optional<double> m_headerBottom;
};

} // namespace pelko
