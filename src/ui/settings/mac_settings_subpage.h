#pragma once
// A settings page in a sheet of its own: the page's title with the round close button (Escape closes too) over a
// scrolling form of the page's content. The data-and-privacy page is taller than the others.
#include "ui/settings/mac_settings_page.h"
#include "ui/settings/sheet_parts.h"

#include <QSize>

namespace pelko {

class SheetScrollArea;

class MacSettingsSubpage : public SheetPage
{
    Q_OBJECT
public:
    static constexpr QSize kSize{640, 480};
    static constexpr QSize kPrivacySize{640, 660};

    MacSettingsSubpage(MacSettingsPage page, SettingsEnvironment environment, std::function<void()> onClose,
                       QWidget *parent = nullptr);

    MacSettingsPage page() const { return m_page; }
    static QSize sizeFor(MacSettingsPage page);
    SheetHeader *header() const { return m_header; }
    // The page's own content inside the form.
    QWidget *pageContent() const { return m_content; }

private:
    MacSettingsPage m_page;
    SheetHeader *m_header;
    SheetScrollArea *m_scroll;
    QWidget *m_content = nullptr;
};

} // namespace pelko
