#pragma once
// What the three forms of a popup notice (card, banner, full screen) share: the notice they show, the action that
// closes the popup, and the flag that the notice's picture failed, after which the form builds itself again without
// the picture. The card and the full screen answer Return and Escape through their button stack.
#include "notices/app_popup_notice.h"

#include <QWidget>
#include <functional>

class QKeyEvent;

namespace pelko {

class AppPopupButtons;

class AppPopupForm : public QWidget
{
    Q_OBJECT
public:
    const AppPopupNotice &notice() const { return m_notice; }
    // Set for the rest of this presentation once the picture could not be had.
    bool imageFailed() const { return m_imageFailed; }
    // The notice has a picture that has not failed.
    bool hasImage() const { return m_notice.imageURL && !m_imageFailed; }
    bool hasImageAt(AppPopupNotice::ImagePosition position) const
    {
        return hasImage() && m_notice.imagePosition == position;
    }
    // The vertical button stack with its keys; none in the banner.
    virtual AppPopupButtons *buttonStack() const { return nullptr; }

Q_SIGNALS:
    // The form took its shape without the picture; its size may have changed.
    void imageFailedChanged();

protected:
    AppPopupForm(AppPopupNotice notice, std::function<void()> onClose, QWidget *parent);

    const std::function<void()> &onClose() const { return m_onClose; }
    void close();
    // Builds the form for the notice and the flag as they are now; called again after the picture failed.
    virtual void build() = 0;
    // Connected to the pictures' failure.
    void setImageFailed();
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppPopupNotice m_notice;
    std::function<void()> m_onClose;
    bool m_imageFailed = false;
};

} // namespace pelko
