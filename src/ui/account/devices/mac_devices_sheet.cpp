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
    return presentClosableSheet(
        [account](std::function<void()> close) { return new MacDevicesSheet(account, std::move(close)); },
        u"MacDevicesSheetDialog"_s, window);
}

} // namespace pelko
