// The quote chip above the composer: two lines at most with line feeds shown as spaces, the whole passage as the
// tooltip, and its remove button.
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "core/bilingual_text.h"
#include "ui/chat/quote_chip.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class QuoteChipTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aLongQuoteShowsOnTwoLinesAndGoesOnRemove()
    {
        // Twelve sentences joined by eleven line feeds; trimmed() removes the last one. At 360
        // pixels this needs far more than the two lines allowed.
        const QString passage = u"We walked from the old café to the station.\n"_s.repeated(12).trimmed();
        int cleared = 0;
        QuoteChip chip({QUuid::createUuid(), passage, 4.0, {}}, [&cleared] { ++cleared; });
        chip.resize(360, chip.heightForWidth(360));
        chip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chip));
        QCOMPARE(chip.lineCount(), QuoteChip::kMaxLines);
        // The tooltip keeps the line feeds that shownText() takes out, so it equals the passage
        // itself.
        QCOMPARE(chip.toolTip(), passage);
        QVERIFY(!QuoteChip::shownText(passage).contains(u'\n'));
        QCOMPARE(chip.removeButton()->toolTip(), appLocalized(u"移除引用"_s));
        QTest::mouseClick(chip.removeButton(), Qt::LeftButton);
        // The chip only reports the press; taking the quote away is up to the callback.
        QCOMPARE(cleared, 1);

        QuoteChip one({QUuid::createUuid(), u"Short"_s, {}, {}}, {});
        one.resize(360, one.heightForWidth(360));
        QCOMPARE(one.lineCount(), 1);
        // The height follows the number of lines, so a chip with one line does not reserve room
        // for a second.
        QVERIFY(one.height() < chip.height());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    // Saves one picture for each row of look and language and compares nothing itself. The look is
    // created before the widgets and so outlives them, and its suffix goes into the file name.
    void pictures()
    {
        kit_test::RowLook look;
        QWidget host;
        host.setAutoFillBackground(true);
        // Chinese and English with a line feed between them, so the picture shows both scripts and
        // the join.
        auto *chip = new QuoteChip({QUuid::createUuid(),
                                    u"我们从老咖啡馆走到车站，一路上讨论了下学期的计划。\nThen we talked about the budget "
                                    u"for the field trip and who would book the coach."_s,
                                    {}, {}},
                                   {}, &host);
        // The chip is 340 wide with 20 on either side, which makes 380; the 20 added to its height
        // are 10 above and 10 below.
        host.resize(380, chip->heightForWidth(340) + 20);
        chip->setGeometry(20, 10, 340, chip->heightForWidth(340));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        test::saveWidgetPng(&host, u"quote_chip-"_s + look.suffix());
    }
};

PELKO_TEST(QuoteChipTest)

} // namespace pelko

#include "tst_quote_chip.moc"
