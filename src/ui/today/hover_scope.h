#pragma once
// A wrapper that tells its content whether the pointer is over it. The content animates its own hover changes;
// the wrapper only reports entering and leaving.
#include <QWidget>
#include <functional>

namespace pelko {

class HoverScope : public QWidget
{
    Q_OBJECT
public:
    // `content` is made once, with the hover flag of that moment (false), and told every later change through
    // `onHover`.
    HoverScope(const std::function<QWidget *(bool hovering)> &content, std::function<void(bool hovering)> onHover,
               QWidget *parent = nullptr);

    bool hovering() const { return m_hovering; }
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    void hoveringChanged(bool hovering);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);

    std::function<void(bool)> m_onHover;
    QWidget *m_content = nullptr;
    bool m_hovering = false;
};

} // namespace pelko
