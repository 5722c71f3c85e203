/*
 * Builds a fixed-size sheet: a shared helper supplies the titled, closable column, and below it a
 * scroll area holds the image set's name, its use and the licence text read from the program's
 * resources. Closing runs the callback given to the constructor, which presentOpenSourceLicenses
 * gets from presentClosableSheet.
 */
#include "ui/account/avatar/open_source_licenses_view.h"

#include "core/bilingual_text.h"
#include "ui/account/account_text.h"
#include "ui/account/legal_sheet.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/sheet_parts.h"
#include "ui/settings/third_party_licenses_view.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

QString OpenSourceLicensesView::licenseText()
{
    return licenseResourceText(u":/legal/fluent-emoji-license.txt"_s);
}

OpenSourceLicensesView::OpenSourceLicensesView(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_onClose(std::move(onClose))
{
    setObjectName(u"OpenSourceLicensesView"_s);
    setFixedSize(kSize);
    // The callback is tested when closing is requested, so a view built without one simply ignores
    // the request.
    m_close = makeClosableSheetColumn(this, bilingualText(u"开源许可"_s, u"Open Source Licenses"_s), [this] {
        if (m_onClose)
            m_onClose();
    });
    // The cast is unchecked: it relies on the helper above having installed a QVBoxLayout on this
    // widget, so it must stay after that call.
    auto *column = static_cast<QVBoxLayout *>(layout());

    auto *scroll = new SheetScrollArea(this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll = scroll;
    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(20, 0, 20, 24);
    body->setSpacing(10);
    body->addWidget(new AccountText(u"Fluent Emoji"_s, {16, FontWeight::semibold}, [] { return primaryTextColor(); },
                                    content));
    body->addWidget(new AccountText(bilingualText(u"默认头像里的 3D 动物图片。"_s,
                                                  u"The 3D animal images in the default avatars."_s),
                                    {13, FontWeight::regular}, [] { return secondaryTextColor(); }, content));
    body->addWidget(licensePanel(licenseText(), [] { return themeControlBackground(); }));
    // Takes up spare height, so a short text stays at the top instead of spreading out.
    body->addStretch(1);
    scroll->setContent(content);
    column->addWidget(scroll, 1);
}

QWidget *presentOpenSourceLicenses(QWidget *window)
{
    return presentClosableSheet([](std::function<void()> close) { return new OpenSourceLicensesView(close); },
                                u"OpenSourceLicensesSheet"_s, window);
}

} // namespace pelko
