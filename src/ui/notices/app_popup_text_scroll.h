#pragma once
// The scrolling text of a popup: as high as its content, up to a cap when one is set, scrolling past it.
#include <QScrollArea>
#include <optional>

namespace pelko {

class AppPopupTextScroll : public QScrollArea
{
    Q_OBJECT
public:
    // Takes `content`, whose height follows its width.
    explicit AppPopupTextScroll(QWidget *content, QWidget *parent = nullptr);

    std::optional<qreal> maximumContentHeight() const { return m_cap; }
    void setMaximumContentHeight(std::optional<qreal> cap);
    // The content's height at `width`, whatever the cap.
    int contentHeightForWidth(int width) const;
    bool scrolls() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    std::optional<qreal> m_cap;
};

} // namespace pelko
