#pragma once
// The notices of the outside works this build ships: what each does in the application, its version and address,
// and its licence text in full, which alone can be selected and copied.
#include "ui/settings/sheet_parts.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;

namespace pelko {

// The text of a bundled licence file, trimmed; empty when it cannot be read.
QString licenseResourceText(const QString &path);
// A licence text monospaced at 12 points in the primary colour at 85 %, selectable and copyable, with 14 points
// around it on a panel of corner radius 14 filled with `fill`.
QWidget *licensePanel(const QString &text, std::function<AdaptiveColor()> fill);

class SheetScrollArea;
class StyledButton;

class ThirdPartyLicensesView : public SheetPage
{
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{520, 520};
    static constexpr QSize kIdealSize{600, 640};

    struct Entry {
        QString name;
        QString use;
        QString url;
        QString version;
        QString license;
        // The shared libraries of the work that the program or its modules link, by file name without ".so"
        // and what follows it; none for a work that is not a library.
        QStringList libraries;
    };

    // The works credited, built the first time it is asked for; the use texts keep the language of that moment.
    static const QList<Entry> &entries();
    // The line under an entry's name: the use, then " · " and the version when there is one.
    static QString useLine(const Entry &entry);
    // Whether an address is one a link can open.
    static bool isLinkable(const QString &url);
    // The copyright files `copyrights` (":/legal/<name>-copyright.txt"), then the licence texts `licenses`
    // (":/legal/common/<name>.txt") in full.
    static QString noticeText(const QStringList &copyrights, const QStringList &licenses);

    explicit ThirdPartyLicensesView(std::function<void()> onClose, QWidget *parent = nullptr);
    ThirdPartyLicensesView(std::function<void()> onClose, const QList<Entry> &shown, QWidget *parent = nullptr);

    QSize sizeHint() const override { return kIdealSize; }
    StyledButton *closeButton() const { return m_close; }
    SheetScrollArea *scrollArea() const { return m_scroll; }

protected:

private:
    static QString rawResourceText(const QString &path);
    QWidget *makeEntry(const Entry &entry);

    StyledButton *m_close;
    SheetScrollArea *m_scroll;
};

} // namespace pelko
