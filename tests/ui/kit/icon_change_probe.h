#pragma once
// Runs a piece of a test once, while the application's window icon is being replaced: the moment an icon switch
// is under way. Installed on the application.
#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

namespace pelko::kit_test {

class DuringIconChange : public QObject
{
public:
    explicit DuringIconChange(std::function<void()> during) : m_during(std::move(during)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ApplicationWindowIconChange && m_during)
            std::exchange(m_during, {})();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_during;
};

} // namespace pelko::kit_test
