#pragma once
// The card form of a popup notice, centred (card) or at the bottom of the window (bottom sheet): the picture in
// the background, on top or beside the title, the title, the body scrolling past 220 points, and the buttons, on
// the popup surface. A picture that cannot be had is dropped and the card takes its plain form.
#include "ui/notices/app_popup_form.h"

#include <QPointer>
#include <functional>

class QLabel;

namespace pelko {

class AppPopupButtons;
class AppPopupImage;
class AppPopupSurface;
class AppPopupTextScroll;

class AppPopupCard : public AppPopupForm
{
    Q_OBJECT
public:
    static constexpr qreal kPadding = 22;
    static constexpr qreal kBodyMaximumHeight = 220;
    static constexpr qreal kBackgroundSpace = 150;
    static constexpr qreal kTopImageHeight = 160;
    static constexpr qreal kLeadingImageSide = 56;

    AppPopupCard(AppPopupNotice notice, qreal maxWidth, std::function<void()> onClose, QWidget *parent = nullptr);

    qreal maxWidth() const { return m_maxWidth; }
    bool hasLeadingImage() const { return hasImageAt(AppPopupNotice::ImagePosition::leading); }
    bool hasBackgroundImage() const { return hasImageAt(AppPopupNotice::ImagePosition::background); }

    AppPopupSurface *surface() const { return m_surface; }
    QLabel *titleLabel() const { return m_title; }
    // None for an empty body.
    AppPopupTextScroll *bodyScroll() const { return m_body; }
    AppPopupButtons *buttons() const { return m_buttons; }
    AppPopupButtons *buttonStack() const override { return m_buttons; }
    // The picture on top or beside the title, or in the background; none without one.
    AppPopupImage *image() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void build() override;

private:
    qreal m_maxWidth;
    QPointer<AppPopupSurface> m_surface;
    QLabel *m_title = nullptr;
    AppPopupTextScroll *m_body = nullptr;
    AppPopupButtons *m_buttons = nullptr;
    AppPopupImage *m_inlineImage = nullptr;
};

} // namespace pelko
