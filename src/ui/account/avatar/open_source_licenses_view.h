#pragma once
// The attribution of the animal images of the default avatars: the image set's name, what it is used for and its
// licence text, selectable and copyable. The account menu opens it; it has nothing to do but close.
#include <QString>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace pelko {

class SheetIconButton;

class OpenSourceLicensesView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kSize{520, 560};
    // The licence file shipped with the images.
    static QString licenseText();

    explicit OpenSourceLicensesView(std::function<void()> onClose, QWidget *parent = nullptr);

    QSize sizeHint() const override { return kSize; }
    SheetIconButton *closeButton() const { return m_close; }
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    std::function<void()> m_onClose;
    SheetIconButton *m_close;
    QScrollArea *m_scroll;
};

// Shows the view as a window-modal sheet over `window`; its close button and Escape take it away.
QWidget *presentOpenSourceLicenses(QWidget *window);

} // namespace pelko
