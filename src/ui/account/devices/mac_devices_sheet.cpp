#include "ui/account/devices/mac_devices_sheet.h"

#include "core/bilingual_text.h"
#include "ui/account/devices/devices_sections.h"
#include "ui/account/legal_sheet.h"
#include "ui/settings/sheet_parts.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

MacDevicesSheet::MacDevicesSheet(AccountStore *account, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"MacDevicesSheet"_s);
    setFixedSize(kSize);
    m_sections = new DevicesSections(account);
    m_close = makeClosableSheetColumn(this, bilingualText(u"设备"_s, u"Devices"_s),
                                      [sections = m_sections, onClose = std::move(onClose)] {
                                          sections->cancelLoads();
                                          if (onClose)
                                              onClose();
                                      });
    auto *column = static_cast<QVBoxLayout *>(layout());
    auto *scroll = new SheetScrollArea(this);
    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(20, 6, 20, 20);
    body->addWidget(m_sections);
    scroll->setContent(content);
    column->addWidget(scroll, 1);
}

QWidget *presentMacDevicesSheet(AccountStore *account, QWidget *window)
{
    // Over another sheet (the account sheet) it takes that sheet's whole card: one card and one close button in
    // sight, instead of a shorter card over a taller one with both close buttons showing.
    const QSize size = window && window->windowType() == Qt::Sheet ? window->size().expandedTo(MacDevicesSheet::kSize)
                                                                    : MacDevicesSheet::kSize;
    return presentClosableSheet(
        [account, size](std::function<void()> close) {
            auto *sheet = new MacDevicesSheet(account, std::move(close));
            sheet->setFixedSize(size);
            return sheet;
        },
        u"MacDevicesSheetDialog"_s, window);
}

} // namespace pelko
