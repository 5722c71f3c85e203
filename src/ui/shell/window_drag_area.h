#pragma once
// A transparent area that moves its window when dragged, and on a double click does what the user's
// "AppleActionOnDoubleClick" preference asks: minimise, nothing, or zoom (the default).
#include <QWidget>
#include <optional>

namespace pelko {

class WindowDragArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr auto kDoubleClickKey = "AppleActionOnDoubleClick";
    enum class DoubleClickAction : quint8 { minimize, none, zoom };

    explicit WindowDragArea(QWidget *parent = nullptr);

    static DoubleClickAction doubleClickAction(const std::optional<QString> &preference);
    // What a double click does with the stored preference.
    static DoubleClickAction storedDoubleClickAction();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace pelko
