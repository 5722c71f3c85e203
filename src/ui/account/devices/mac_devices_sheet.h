#pragma once
// The devices sheet of the manage page: 460 × 480 (presented over another sheet, that sheet's size), the title
// "设备" / "Devices" with the close button, and the device sections under it. The close button and Escape run
// `onClose`; closing ends a load in flight, never a sign-out.
#include <QWidget>
#include <functional>

namespace pelko {

class AccountStore;
class DevicesSections;
class SheetIconButton;

class MacDevicesSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kSize{460, 480};

    MacDevicesSheet(AccountStore *account, std::function<void()> onClose, QWidget *parent = nullptr);

    DevicesSections *sections() const { return m_sections; }
    SheetIconButton *closeButton() const { return m_close; }
    QSize sizeHint() const override { return kSize; }

private:
    DevicesSections *m_sections;
    SheetIconButton *m_close;
};

// Shows the sheet window-modal over `window`, covering it whole when `window` is a sheet itself; its close button
// and Escape take it away.
QWidget *presentMacDevicesSheet(AccountStore *account, QWidget *window);

} // namespace pelko
