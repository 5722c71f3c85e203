#pragma once
// The banner form of a popup notice, at the top of the window without dimming it: a thumbnail of the picture (or
// an accent dot), the title and body on two lines each, the compact buttons and, when the notice may be
// dismissed, a close button; an upward drag of more than 16 points closes a dismissible banner too.
#include "ui/notices/app_popup_form.h"

#include <QPointF>
#include <QPointer>
#include <functional>
#include <optional>

namespace pelko {

class AppPopupButton;
class AppPopupImage;
class FittedText;
class StyledButton;

class AppPopupBanner : public AppPopupForm
{
    Q_OBJECT
public:
    static constexpr qreal kMaximumWidth = 520;
    static constexpr qreal kCornerRadius = 24;
    static constexpr qreal kDragMinimum = 12;
    static constexpr qreal kCloseDrag = 16;

    AppPopupBanner(AppPopupNotice notice, std::function<void()> onClose, QWidget *parent = nullptr);

    // None when the notice has no picture or it failed.
    AppPopupImage *thumbnail() const { return m_thumbnail; }
    // The accent dot shown in place of a picture.
    QWidget *accentDot() const { return m_dot; }
    FittedText *titleText() const { return m_title; }
    FittedText *bodyText() const { return m_body; }
    const QList<AppPopupButton *> &buttons() const { return m_buttons; }
    // None when the notice is not dismissible.
    StyledButton *closeButton() const { return m_close; }
    // The row's padding on the trailing side: 8 with a close button, 12 without.
    int trailingPadding() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<QWidget> m_row;
    QPointer<AppPopupImage> m_thumbnail;
    QWidget *m_dot = nullptr;
    FittedText *m_title = nullptr;
    FittedText *m_body = nullptr;
    QList<AppPopupButton *> m_buttons;
    StyledButton *m_close = nullptr;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
};

} // namespace pelko
