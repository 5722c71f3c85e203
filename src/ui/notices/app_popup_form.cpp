#include "ui/notices/app_popup_form.h"

#include "ui/notices/app_popup_buttons.h"

#include <QKeyEvent>

namespace pelko {

AppPopupForm::AppPopupForm(AppPopupNotice notice, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_notice(std::move(notice)), m_onClose(std::move(onClose))
{
    // One element for assistive technology, named by the notice.
    setAccessibleName(m_notice.title);
    setAccessibleDescription(m_notice.body);
}

void AppPopupForm::close()
{
    if (m_onClose)
        m_onClose();
}

void AppPopupForm::setImageFailed()
{
    if (m_imageFailed)
        return;
    m_imageFailed = true;
    // The failing picture is still sending its signal: the old shape goes once it returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            build();
            updateGeometry();
            Q_EMIT imageFailedChanged();
        },
        Qt::QueuedConnection);
}

void AppPopupForm::keyPressEvent(QKeyEvent *event)
{
    if (AppPopupButtons *buttons = buttonStack(); buttons && buttons->handleKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pelko
