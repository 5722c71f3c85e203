/*
 * Checks the picker helpers that need no widget: the order in which translation languages are
 * listed, the lookup of a chosen id, and the text read out for a language. Plain values go in and
 * the result is compared, with no state carried from one test to the next.
 */
#include "support/test_registry.h"
#include "ui/kit/menu_pickers.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class MenuPickersTest : public QObject
{
    Q_OBJECT

    static QStringList codes(const QList<TranslationLanguage> &languages)
    {
        // Codes rather than language values, so the expected rows and a failure message are plain
        // strings.
        QStringList out;
        for (const TranslationLanguage language : languages)
            out << language.code();
        return out;
    }

private Q_SLOTS:
    // The first row covers every position of the fixed order. The shorter ones show that a subset
    // keeps the same relative order: ko, nl becomes nl, ko.
    void translationLanguageOrder_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all eleven, reversed")
            << QStringList{u"vi"_s, u"es"_s, u"ru"_s, u"ko"_s, u"ja"_s, u"id"_s, u"de"_s, u"fr"_s, u"nl"_s,
                           u"en"_s, u"zh-Hans"_s}
            << QStringList{u"zh-Hans"_s, u"en"_s, u"nl"_s, u"fr"_s, u"de"_s, u"id"_s, u"ja"_s, u"ko"_s, u"ru"_s,
                           u"es"_s, u"vi"_s};
        QTest::newRow("English before Chinese given") << QStringList{u"en"_s, u"de"_s, u"zh-Hans"_s}
                                                      << QStringList{u"zh-Hans"_s, u"en"_s, u"de"_s};
        QTest::newRow("Korean and Dutch") << QStringList{u"ko"_s, u"nl"_s} << QStringList{u"nl"_s, u"ko"_s};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }
    void translationLanguageOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, shown);
        QList<TranslationLanguage> languages;
        for (const QString &code : given)
            languages << *TranslationLanguage::fromRaw(code);
        QCOMPARE(codes(sortedTranslationLanguages(languages)), shown);
    }

    void selectionLookups()
    {
        // Two options share the id a. The first in the list wins, so the title is Alpha and not
        // Again.
        const QList<MenuOption> options{{u"a"_s, u"Alpha"_s}, {u"b"_s, u"Beta"_s}, {u"a"_s, u"Again"_s}};
        QCOMPARE(selectedTitle(options, u"a"_s), u"Alpha"_s);
        QCOMPARE(selectedTitle(options, u"A"_s), QString()); // exact match only
        QCOMPARE(selectedTitle(QList<MenuOption>{}, u"a"_s), QString());
        // A language is found only among those offered: fr is a known code, but French is not in
        // this list, so the result is empty.
        const QList<TranslationLanguage> languages{TranslationLanguage::german, TranslationLanguage::english};
        QCOMPARE(selectedLanguage(languages, u"en"_s), std::optional<TranslationLanguage>(TranslationLanguage::english));
        QVERIFY(!selectedLanguage(languages, u"fr"_s));
    }

    // The native name comes first and the English one after a comma, unless the two are the same,
    // as for English.
    void accessibilityTexts()
    {
        QCOMPARE(accessibilityText(TranslationLanguage::english), u"English"_s);
        QCOMPARE(accessibilityText(TranslationLanguage::spanish), u"Español, Spanish"_s);
        const TranslationLanguage chinese = TranslationLanguage::zhHans;
        QCOMPARE(accessibilityText(chinese), chinese.nativeName() + u", Simplified Chinese"_s);
    }
};

PELKO_TEST(MenuPickersTest)

} // namespace pelko

#include "tst_menu_pickers.moc"
