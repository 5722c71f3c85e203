#include "core/bilingual_text.h"
#include "core/settings.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/sheet_parts.h"
#include "ui/settings/third_party_licenses_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class ThirdPartyLicensesTest : public QObject
{
    Q_OBJECT

    using Entry = ThirdPartyLicensesView::Entry;

    static QLabel *entryLabel(const ThirdPartyLicensesView &view, const QString &name, const QString &part)
    {
        const QWidget *entry = view.findChild<QWidget *>(u"entry-"_s + name);
        return entry ? entry->findChild<QLabel *>(part) : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup() { AppLanguage::resetForTesting(); }

    void entryLines_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("useLine");
        QTest::addColumn<bool>("link");
        QTest::newRow("version and address") << u"v1.0.0 (c47864f)"_s << u"https://example.org/bars"_s
                                             << u"Bars · v1.0.0 (c47864f)"_s << true;
        QTest::newRow("no version") << QString() << u"https://example.org/bars"_s << u"Bars"_s << true;
        QTest::newRow("address without a scheme") << QString() << u"example.org/bars"_s << u"Bars"_s << false;
        QTest::newRow("address with spaces") << u"2"_s << u"https://exa mple.org"_s << u"Bars · 2"_s << false;
        QTest::newRow("no address") << u"2"_s << QString() << u"Bars · 2"_s << false;
    }
    void entryLines()
    {
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(QString, useLine);
        QFETCH(bool, link);
        const Entry entry{u"Work"_s, u"Bars"_s, url, version, u"MIT License\n\nCopyright (c) Someone"_s};
        ThirdPartyLicensesView view({}, {entry});
        QCOMPARE(entryLabel(view, u"Work"_s, u"use"_s)->text(), useLine);
        QLabel *linkLabel = entryLabel(view, u"Work"_s, u"link"_s);
        QCOMPARE(linkLabel != nullptr, link);
        if (link)
            QVERIFY(linkLabel->text().contains(u">%1</a>"_s.arg(url)));
        QCOMPARE(entryLabel(view, u"Work"_s, u"licenseText"_s)->text(), entry.license);
    }

    // The shipped list: the two works in their roles, each with its licence in full, and only the licence texts
    // selectable.
    void shippedEntries()
    {
        const QList<Entry> &entries = ThirdPartyLicensesView::entries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).name, u"FFTW"_s);
        QVERIFY(entries.at(0).license.contains(u"Matteo Frigo"_s));
        QVERIFY(entries.at(0).license.contains(u"either version 2 of the License, or"_s));
        QVERIFY(entries.at(0).license.contains(u"GNU GENERAL PUBLIC LICENSE"_s));
        QCOMPARE(entries.at(1).name, u"Fluent Emoji"_s);
        QCOMPARE(entries.at(1).use, u"The 3D animal images in the default avatars."_s);
        QVERIFY(entries.at(1).license.startsWith(u"MIT License"_s));
        QVERIFY(entries.at(1).license.contains(u"Microsoft Corporation"_s));
        QVERIFY(entries.at(1).version.isEmpty());

        ThirdPartyLicensesView view({});
        view.show();
        QList<QLabel *> selectable;
        for (QLabel *label : view.findChildren<QLabel *>()) {
            if (label->textInteractionFlags() & Qt::TextSelectableByMouse)
                selectable.append(label);
        }
        QCOMPARE(selectable.size(), 2);
        for (QLabel *label : std::as_const(selectable))
            QCOMPARE(label->objectName(), u"licenseText"_s);
        QClipboard *clipboard = QGuiApplication::clipboard();
        selectable.at(1)->setFocus();
        selectable.at(1)->setSelection(0, 11);
        QTest::keySequence(selectable.at(1), QKeySequence::Copy);
        QCOMPARE(clipboard->text(), u"MIT License"_s);
    }

    void escapeAndButtonClose()
    {
        int closes = 0;
        QWidget window;
        window.show();
        auto *view = new ThirdPartyLicensesView([&closes] { ++closes; });
        SheetDialog sheet(view, [] { return themeSurfaceColor(); }, [&closes] { ++closes; }, &window);
        sheet.show();
        QCOMPARE(sheet.size(), ThirdPartyLicensesView::kIdealSize);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(closes, 1);
        QTest::mouseClick(view->closeButton(), Qt::LeftButton);
        QCOMPARE(closes, 2);
        QCOMPARE(view->closeButton()->accessibleName(), u"Close"_s);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        // A list of the moment's language, as a first showing in that language would build it.
        QList<Entry> entries = ThirdPartyLicensesView::entries();
        entries[0].use = bilingualText(u"录音页的实时频谱柱"_s, u"Live spectrum bars on the recording screen"_s);
        entries[1].use = bilingualText(u"默认头像里的 3D 动物图片。"_s, u"The 3D animal images in the default avatars."_s);
        ThirdPartyLicensesView view({}, entries);
        view.resize(ThirdPartyLicensesView::kIdealSize);
        view.show();
        QCoreApplication::processEvents();
        test::saveWidgetPng(&view, u"third-party-licenses-"_s + look.suffix());
        view.scrollArea()->ensureWidgetVisible(view.findChild<QWidget *>(u"entry-Fluent Emoji"_s), 0, 0);
        test::saveWidgetPng(&view, u"third-party-licenses-"_s + look.suffix() + u"-fluent"_s);
    }
};

PELKO_TEST(ThirdPartyLicensesTest)

} // namespace pelko

#include "tst_third_party_licenses.moc"
