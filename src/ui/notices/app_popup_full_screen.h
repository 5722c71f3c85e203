#pragma once
// The full-screen form of a popup notice: the window colour (with the picture and a readable fade behind everything
// when the picture is the background), the picture at the top at 46 % of the height otherwise, the title and body
// scrolling (up to 40 % of the height over a background picture), the buttons, and a round close button in the top
// trailing corner when the notice may be dismissed.
#include "ui/notices/app_popup_form.h"

#include <QPointer>
#include <functional>

class QLabel;

namespace pelko {

class AppPopupButtons;
class AppPopupImage;
class AppPopupTextScroll;
class StyledButton;

class AppPopupFullScreen : public AppPopupForm
{
    Q_OBJECT
public:
    static constexpr qreal kImageHeightShare = 0.46;
    static constexpr qreal kTextHeightShare = 0.40;
    static constexpr qreal kTextMaximumWidth = 520;
    static constexpr qreal kButtonsMaximumWidth = 420;

    AppPopupFullScreen(AppPopupNotice notice, std::function<void()> onClose, QWidget *parent = nullptr);

    bool hasBackgroundImage() const { return hasImageAt(AppPopupNotice::ImagePosition::background); }
    // The picture at the top (its place also for a leading picture); none otherwise.
    AppPopupImage *topImage() const { return m_topImage; }
    AppPopupImage *backgroundImage() const { return m_background; }
    QLabel *titleLabel() const { return m_title; }
    AppPopupTextScroll *textScroll() const { return m_scroll; }
    AppPopupButtons *buttons() const { return m_buttons; }
    AppPopupButtons *buttonStack() const override { return m_buttons; }
    // None when the notice is not dismissible.
    StyledButton *closeButton() const { return m_close; }

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySizes();

    QPointer<QWidget> m_content;
    QPointer<AppPopupImage> m_background;
    QWidget *m_fade = nullptr;
    AppPopupImage *m_topImage = nullptr;
    QLabel *m_title = nullptr;
    AppPopupTextScroll *m_scroll = nullptr;
    AppPopupButtons *m_buttons = nullptr;
    StyledButton *m_close = nullptr;
};

} // namespace pelko
