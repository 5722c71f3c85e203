/*
 * Puts one settings page into a sheet: a fixed header above a scroll area that holds the page's
 * section. The constructor does all the work, choosing the section by page and handing it what it
 * needs from the environment.
 */
#include "ui/settings/mac_settings_subpage.h"

#include "account/account_store.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/data_export_section.h"
#include "ui/settings/mac_delete_account_section.h"
#include "ui/settings/mac_privacy_data_sections.h"
#include "ui/settings/offline_pack_section.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

// The base class is built first and takes onClose, which is why closeAction() can already be used
// for the header.
MacSettingsSubpage::MacSettingsSubpage(MacSettingsPage page, SettingsEnvironment environment,
                                       std::function<void()> onClose, QWidget *parent)
    : SheetPage(std::move(onClose), [] { return themeWindowBackground(); }, parent)
    , m_page(page)
    , m_header(new SheetHeader(macSettingsPageTitle(page), TextStyle{20, FontWeight::bold}, false,
                               QMargins(20, 18, 20, 4), closeAction(), this))
    , m_scroll(new SheetScrollArea(this))
{
    setObjectName(u"MacSettingsSubpage"_s);
    setFixedSize(sizeFor(page));
    stackHeaderAndScroll(m_header, m_scroll);

    switch (page) {
    case MacSettingsPage::offline: m_content = new OfflinePackSection; break;
    case MacSettingsPage::privacy: m_content = new MacPrivacyDataSections(environment); break;
    case MacSettingsPage::export_:
        m_content = new DataExportSection(environment.exports(), environment.context);
        break;
    case MacSettingsPage::deleteAccount:
        // The section takes the account by reference, so it is built only when there is one.
        // Otherwise the test on m_content below guards the layout.
        if (environment.account)
            m_content = new MacDeleteAccountSection(*environment.account, environment.recorderOrShared(),
                                                    environment.coordinatorOrCurrent());
        break;
    }
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 12, 20, 20);
    if (m_content)
        layout->addWidget(m_content);
    // Takes up the spare height, so a short section stays at the top instead of being stretched.
    layout->addStretch(1);
    m_scroll->setContent(form);
}

QSize MacSettingsSubpage::sizeFor(MacSettingsPage page)
{
    return page == MacSettingsPage::privacy ? kPrivacySize : kSize;
}

} // namespace pelko
