/*
 * Shows a toolbar pill that sends the router to the upload route on a click and rewrites its texts
 * when the language-changed notification is posted.
 */
#include "app/upload_toolbar_button.h"

#include "app/app_router.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "ui/kit/button_styles.h"

using namespace Qt::StringLiterals;

namespace pelko {

UploadToolbarButton::UploadToolbarButton(AppRouter &router, bool iconOnly, QWidget *parent)
    : StyledButton(std::make_unique<PressDownToolbarPillStyle>(ToolbarPillStyle::Kind::secondary, iconOnly),
                   QString(), parent)
    , m_router(router)
    , m_iconOnly(iconOnly)
{
    setObjectName(u"UploadToolbarButton"_s);
    setSymbolName(u"square.and.arrow.up"_s);
    connect(this, &QAbstractButton::clicked, this, &UploadToolbarButton::tap);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            retranslate();
    });
    // The connection above only covers later changes, so the first texts are set here.
    retranslate();
}

void UploadToolbarButton::tap()
{
    // Cleared before navigating, so code reacting to the route change already reads false.
    m_router.setUploadStartsWithPaste(false);
    m_router.navigate(Route::upload());
}

void UploadToolbarButton::retranslate()
{
    // An icon-only pill has no text; its tooltip still says what it does.
    setText(m_iconOnly ? QString() : appLocalized(u"上传"_s));
    setToolTip(appLocalized(u"上传音频、视频、PDF、Word、字幕或文本文件"_s));
    updateGeometry();
}

} // namespace pelko
