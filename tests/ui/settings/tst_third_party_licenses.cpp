/*
 * Checks the third-party licence view first with one hand-made entry per data row, then with the
 * program's own list, then inside a sheet, and last in pictures. A list given to the constructor
 * is shown in place of the shipped one. The tests reach the parts by object name: "entry-" and the
 * entry's name for the block, then "use", "link" or "licenseText" inside it, so renaming those
 * objects breaks the lookups. Settings and language are set before each test, since the texts
 * depend on the language.
 */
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
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

class ThirdPartyLicensesTest : public QObject
{
    Q_OBJECT

    using Entry = ThirdPartyLicensesView::Entry;

    // Gives null both when the entry is missing and when the entry has no such label. entryLines()
    // relies on the second case to see that no link is shown.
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
    // The language holds for the whole process, so it is put back for the tests of other classes.
    void cleanup() { AppLanguage::resetForTesting(); }

    void entryLines_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("useLine");
        QTest::addColumn<bool>("link");
        QTest::newRow("version and address") << u"v1.0.0 (c47864f)"_s << u"https://example.org/bars"_s
                                             << u"Bars · v1.0.0 (c47864f)"_s << true;
        // Without a version the line is the use alone, with no separator left hanging: "Bars", not
        // "Bars · ".
        QTest::newRow("no version") << QString() << u"https://example.org/bars"_s << u"Bars"_s << true;
        // An address becomes a link only if it can be opened as it stands. This row lacks a
        // scheme, the next has a space inside the host name, and the last is empty, so none of
        // them gets a link label.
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
        // Compares the label's presence with the expected flag before its text is read, so a
        // missing link fails here and is never dereferenced.
        QCOMPARE(linkLabel != nullptr, link);
        if (link)
            QVERIFY(linkLabel->text().contains(u">%1</a>"_s.arg(url)));
        QCOMPARE(view.findChild<QWidget *>(u"entry-Work"_s)->findChild<QPlainTextEdit *>(u"licenseText"_s)->toPlainText(),
                 entry.license);
    }

    // The shipped list: FFTW and the avatars' images in their roles among the others, each with its licence in
    // full, and only the licence texts selectable.
    void shippedEntries()
    {
        const QList<Entry> &entries = ThirdPartyLicensesView::entries();
        // A name that is not in the list gives an empty entry, so a missing licence fails at the
        // next text check instead of reading past the end. For the emoji the use is compared
        // first, because the two isEmpty() checks would pass on an empty entry.
        const auto named = [&entries](const QString &name) {
            const auto found = std::ranges::find(entries, name, &Entry::name);
            return found == entries.cend() ? Entry{} : *found;
        };
        const Entry fftw = named(u"FFTW"_s);
        QVERIFY(fftw.license.contains(u"Matteo Frigo"_s));
        QVERIFY(fftw.license.contains(u"either version 2 of the License, or"_s));
        QVERIFY(fftw.license.contains(u"GNU GENERAL PUBLIC LICENSE"_s));
        const Entry emoji = named(u"Fluent Emoji"_s);
        QCOMPARE(emoji.use, u"The 3D animal images in the default avatars."_s);
        QVERIFY(emoji.license.startsWith(u"MIT License"_s));
        QVERIFY(emoji.license.contains(u"Microsoft Corporation"_s));
        QVERIFY(emoji.version.isEmpty());
        QVERIFY(emoji.libraries.isEmpty());
        // A licence the copyright file only names is there in full.
        const Entry ffmpeg = named(u"FFmpeg"_s);
        QVERIFY(ffmpeg.license.startsWith(u"Format: https://www.debian.org/doc/packaging-manuals/copyright-format"_s));
        // The line break and the indent are part of the searched text, so the licence has to keep
        // its original layout as well as its words.
        QVERIFY(ffmpeg.license.contains(u"GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 2.1"_s));

        ThirdPartyLicensesView view({});
        view.show();
        QList<QWidget *> selectable;
        // Labels are searched too, although none should be selectable: one that is would raise the
        // count above the number of entries, and its object name would differ from "licenseText".
        for (QLabel *label : view.findChildren<QLabel *>()) {
            if (label->textInteractionFlags() & Qt::TextSelectableByMouse)
                selectable.append(label);
        }
        for (QPlainTextEdit *text : view.findChildren<QPlainTextEdit *>()) {
            if (text->textInteractionFlags() & Qt::TextSelectableByMouse)
                selectable.append(text);
        }
        QCOMPARE(selectable.size(), entries.size());
        for (const QWidget *widget : std::as_const(selectable))
            QCOMPARE(widget->objectName(), u"licenseText"_s);
        QClipboard *clipboard = QGuiApplication::clipboard();
        auto *emojiText = view.findChild<QWidget *>(u"entry-Fluent Emoji"_s)->findChild<QPlainTextEdit *>(u"licenseText"_s);
        emojiText->setFocus();
        QTextCursor cursor = emojiText->textCursor();
        cursor.setPosition(0);
        // Characters 0 to 11 are exactly "MIT License": three letters, a space and seven letters.
        // The box is given the focus first, since the copy shortcut is sent to it as key presses.
        cursor.setPosition(11, QTextCursor::KeepAnchor);
        emojiText->setTextCursor(cursor);
        QTest::keySequence(emojiText, QKeySequence::Copy);
        QCOMPARE(clipboard->text(), u"MIT License"_s);
        // A long notice scrolls in its own box.
        auto *qt = view.findChild<QWidget *>(u"entry-Qt"_s)->findChild<QPlainTextEdit *>(u"licenseText"_s);
        QVERIFY(qt->height() < view.height());
        // A maximum above zero means the text is taller than its box, so the box scrolls and the
        // entry does not grow to the licence's full length.
        QVERIFY(qt->verticalScrollBar()->maximum() > 0);
    }

    // The view's callback and the sheet's callback raise the same counter. Each action must
    // therefore reach exactly one of them: if Escape set off both, the count would be 2 at the
    // first check. The callbacks only count and close nothing, so the button can still be clicked
    // afterwards.
    void escapeAndButtonClose()
    {
        int closes = 0;
        // A window of the program's own size, which leaves the sheet its whole size.
        QWidget window;
        window.resize(1320, 840);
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
        QList<Entry> entries;
        // Each entry is copied, so the new use line does not change the shared shipped list.
        // Entries other than these two are skipped, which keeps the pictures short.
        for (Entry entry : ThirdPartyLicensesView::entries()) {
            if (entry.name == u"FFTW"_s)
                entry.use = bilingualText(u"录音页的实时频谱柱"_s, u"Live spectrum bars on the recording screen"_s);
            else if (entry.name == u"Fluent Emoji"_s)
                entry.use = bilingualText(u"默认头像里的 3D 动物图片。"_s, u"The 3D animal images in the default avatars."_s);
            else
                continue;
            entries.append(entry);
        }
        ThirdPartyLicensesView view({}, entries);
        view.resize(ThirdPartyLicensesView::kIdealSize);
        view.show();
        QCoreApplication::processEvents();
        test::saveWidgetPng(&view, u"third-party-licenses-"_s + look.suffix());
        // Brings the second entry into view, so the second picture shows what the first may have
        // cut off.
        view.scrollArea()->ensureWidgetVisible(view.findChild<QWidget *>(u"entry-Fluent Emoji"_s), 0, 0);
        test::saveWidgetPng(&view, u"third-party-licenses-"_s + look.suffix() + u"-fluent"_s);
    }
};

PELKO_TEST(ThirdPartyLicensesTest)

} // namespace pelko

#include "tst_third_party_licenses.moc"
