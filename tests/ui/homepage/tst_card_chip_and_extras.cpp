// The folder suggestion chip (its words by case and count, its tooltips, its two clicks, the dismiss circle
// darkening under the pointer) and the extras row of a library card (nothing for no extras, counts, the notes and
// chat shortcuts, the terms item that only informs, a row that keeps its size), with their pictures.
#include "core/app_language.h"
#include "core/settings.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/homepage/card_extra_icons.h"
#include "ui/homepage/suggested_category_chip.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_card_chip_and_extras_detail {

// The look and language the pictures switch need a settings file of their own.
struct TestSettings {
    // Removed with its contents when the struct goes. Members are destroyed after the destructor's
    // body, so the standard settings are already let go by then.
    QTemporaryDir folder;
    TestSettings() { Settings::setStandard(std::make_shared<Settings>(folder.filePath(u"settings.json"_s))); }
    ~TestSettings() { Settings::setStandard(nullptr); }
};

// Sends the event straight to the widget, so the real pointer neither matters nor moves. sendEvent
// returns once the widget has handled it, so a caller can check the result on its next line.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        // The enter event wants the same point three times: in the widget's, the window's and the
        // screen's coordinates.
        QEnterEvent enter(QPointF(2, 2), widget->mapTo(widget->window(), QPointF(2, 2)), widget->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// The summed darkness of the row of pixels through the circle's middle, left of the cross, laid on white.
int darkness(const QImage &image)
{
    // RGB32 has no transparency: pixels the button leaves clear come out white and add nothing to
    // the sum.
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // pixels are read below.
    QPainter(&onWhite).drawImage(0, 0, image);
    int sum = 0;
    const int y = onWhite.height() / 2;
    // White adds 0 and black 255 for each pixel. For an image 18 pixels wide, 18 / 4 is 4, so x
    // runs over 1, 2 and 3 in row 9 and the sum lies between 0 and 765.
    for (int x = 1; x < onWhite.width() / 4; ++x)
        sum += 255 - qGray(onWhite.pixel(x, y));
    return sum;
}

// One extra of each kind, in the order the tests index them. Only the chat's count varies; its
// words stay "4 questions" whatever is passed, and notes carry no count at all.
QList<CardExtra> sampleExtras(std::optional<qint64> chatCount = 4)
{
    return {CardExtra{CardExtra::Kind::notes, u"square.and.pencil"_s, u"Has notes"_s, std::nullopt},
            CardExtra{CardExtra::Kind::terms, u"character.book.closed"_s, u"12 terms"_s, 12},
            CardExtra{CardExtra::Kind::chat, u"bubble.left.and.bubble.right"_s, u"4 questions"_s, chatCount}};
}

} // namespace tst_card_chip_and_extras_detail

class CardChipAndExtrasTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, failed ones too, so a language
    // set by one row does not reach the next.
    void cleanup() { AppLanguage::resetForTesting(); }

    // The count changes the words only for a new folder and only above one: 0 and 1 read alike, 3
    // adds "for 3 recordings". The tooltips never name it.
    void chipTexts_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<bool>("newFolder");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        const QString timetableEn = u"Your timetable says this is Calculus: click to create that folder and move it there"_s;
        const QString timetableZh = u"按课表这是「Calculus」的课：点一下新建这个分类并放进去"_s;
        QTest::newRow("new, 0, en") << false << true << qint64(0) << u"New folder Calculus"_s << timetableEn;
        QTest::newRow("new, 1, en") << false << true << qint64(1) << u"New folder Calculus"_s << timetableEn;
        QTest::newRow("new, 1, zh") << true << true << qint64(1) << u"新建「Calculus」"_s << timetableZh;
        QTest::newRow("new, 3, en") << false << true << qint64(3) << u"New folder Calculus for 3 recordings"_s
                                    << timetableEn;
        QTest::newRow("new, 3, zh") << true << true << qint64(3) << u"新建「Calculus」并放进 3 条录音"_s << timetableZh;
        // A count of 7 here shows that the words for an existing folder ignore it.
        QTest::newRow("existing, en") << false << false << qint64(7) << u"Move to Calculus"_s
                                      << u"Click to move this recording to Calculus"_s;
        QTest::newRow("existing, zh") << true << false << qint64(1) << u"放进「Calculus」"_s
                                      << u"点一下把这条录音放进「Calculus」"_s;
    }
    void chipTexts()
    {
        QFETCH(bool, chinese);
        QFETCH(bool, newFolder);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        SuggestedCategoryChip chip(u"Calculus"_s, newFolder, count, {}, {});
        // The factory takes no new-folder flag, so its chip is compared only in the rows that
        // expect a new folder.
        if (newFolder) {
            // The course slot's chip is the same new-folder chip.
            std::unique_ptr<QWidget> built(SuggestedCategoryChip::courseChipFactory()(u"Calculus"_s, count, {}, {}));
            // The cast gives null for a widget of another class, so it is checked before the pill
            // is asked for.
            auto *course = qobject_cast<SuggestedCategoryChip *>(built.get());
            QVERIFY(course);
            QCOMPARE(course->pill()->accessibleName(), text);
        }
        QCOMPARE(chip.pill()->accessibleName(), text);
        QCOMPARE(chip.pill()->toolTip(), toolTip);
        QCOMPARE(chip.dismissButton()->toolTip(), chinese ? u"不放进这个分类"_s : u"Don't move it to this folder"_s);
        QCOMPARE(chip.dismissButton()->accessibleName(),
                 chinese ? u"不采纳推荐的分类"_s : u"Dismiss the suggested folder"_s);
    }

    void chipClicksAndHover()
    {
        namespace d = tst_card_chip_and_extras_detail;
        // Both counters are declared before the window, which owns the chip, so they outlive the
        // callbacks that hold references to them.
        int accepted = 0;
        int dismissed = 0;
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *chip = new SuggestedCategoryChip(u"Calculus"_s, false, 1, [&] { ++accepted; }, [&] { ++dismissed; });
        layout->addWidget(chip);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The click below relies on this height: a rounded end 20 high has a radius of 10 around
        // (10, 10), and (1, 1) lies about 12.7 away, outside the curve.
        QCOMPARE(chip->pill()->height(), 20);
        QCOMPARE(chip->dismissButton()->size(), QSize(18, 18));

        // The capsule's rounded end is no target; its middle is.
        QTest::mouseClick(chip->pill(), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(accepted, 0);
        QTest::mouseClick(chip->pill(), Qt::LeftButton, {}, chip->pill()->rect().center());
        QCOMPARE(accepted, 1);
        QCOMPARE(dismissed, 0);
        QTest::mouseClick(chip->dismissButton(), Qt::LeftButton, {}, chip->dismissButton()->rect().center());
        QCOMPARE(dismissed, 1);
        QCOMPARE(accepted, 1);

        StyledButton *dismiss = chip->dismissButton();
        QVERIFY(!chip->hoverX());
        const int resting = d::darkness(dismiss->grab().toImage());
        d::hover(dismiss, true);
        QVERIFY(chip->hoverX());
        const int hovered = d::darkness(dismiss->grab().toImage());
        // Only the order is compared, not exact shades; on failure the message gives both sums.
        QVERIFY2(hovered > resting, qPrintable(u"%1 <= %2"_s.arg(hovered).arg(resting)));
        d::hover(dismiss, false);
        QVERIFY(!chip->hoverX());
        // Leaving must bring back exactly the resting sum, and at once, since nothing waits
        // between the event and the picture.
        QCOMPARE(d::darkness(dismiss->grab().toImage()), resting);
    }

    void emptyExtrasDrawNothing()
    {
        // The callback fails the test if it is ever called.
        CardExtraIcons row({}, [](ChatPanelState::Mode) { QFAIL("nothing to click"); });
        QVERIFY(row.items().isEmpty());
        // A size is empty when its width or height is zero or less.
        QVERIFY(row.sizeHint().isEmpty());
    }

    void extrasItems()
    {
        namespace d = tst_card_chip_and_extras_detail;
        QList<ChatPanelState::Mode> opened;
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *row = new CardExtraIcons(d::sampleExtras(0), [&](ChatPanelState::Mode mode) { opened.append(mode); });
        layout->addWidget(row);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(row->items().size(), 3);
        QWidget *notes = row->items().at(0);
        QWidget *terms = row->items().at(1);
        QWidget *chat = row->items().at(2);

        // Notes has no count: the symbol's frame alone. A count of 0 still takes a digit's room and is drawn.
        QCOMPARE(notes->sizeHint().width(), CardExtraIcons::kSymbolFrame.width());
        QVERIFY(chat->sizeHint().width() > CardExtraIcons::kSymbolFrame.width() + CardExtraIcons::kItemSpacing);
        const QImage chatImage = chat->grab().toImage();
        // The corner pixel stands for the background; a pixel that differs from it counts as ink.
        const QRgb ground = chatImage.pixel(0, 0);
        bool digitInked = false;
        for (int x = CardExtraIcons::kSymbolFrame.width() + CardExtraIcons::kItemSpacing; x < chatImage.width(); ++x) {
            for (int y = 0; y < chatImage.height(); ++y)
                digitInked = digitInked || chatImage.pixel(x, y) != ground;
        }
        QVERIFY(digitInked);

        QTest::mouseClick(notes, Qt::LeftButton, {}, notes->rect().center());
        QTest::mouseClick(terms, Qt::LeftButton, {}, terms->rect().center());
        QTest::mouseClick(chat, Qt::LeftButton, {}, chat->rect().center());
        // Three clicks leave two entries, in click order: the one on the terms adds none.
        QCOMPARE(opened, (QList<ChatPanelState::Mode>{ChatPanelState::Mode::notes, ChatPanelState::Mode::chat}));
        QVERIFY(!qobject_cast<QAbstractButton *>(terms));
        QCOMPARE(terms->toolTip(), u"12 terms"_s);
        QCOMPARE(notes->toolTip(), u"Has notes"_s);
        // The count passed was 0, so the tooltip comes from the extra's own words and not from its
        // number.
        QCOMPARE(chat->toolTip(), u"4 questions"_s);
    }

    void extrasKeepTheirSize()
    {
        namespace d = tst_card_chip_and_extras_detail;
        QWidget footer;
        auto *layout = new QHBoxLayout(&footer);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *meta = new QLabel(u"May 8 · 12:00 · a long meta line that wants every point it can get"_s);
        // An explicit minimum replaces the one the label would ask for its text, so the layout may
        // squeeze it.
        meta->setMinimumWidth(10);
        layout->addWidget(meta, 1);
        auto *row = new CardExtraIcons(d::sampleExtras(), {});
        layout->addWidget(row);
        footer.resize(180, 30);
        footer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&footer));
        QCOMPARE(row->width(), row->sizeHint().width());
        // Shows that room really was short; otherwise the row keeping its width would prove
        // nothing.
        QVERIFY(meta->width() < meta->sizeHint().width());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        namespace d = tst_card_chip_and_extras_detail;
        // Declared first and so destroyed last: the settings stay in place while the look and the
        // window exist.
        d::TestSettings settings;
        kit_test::RowLook look;
        QWidget window;
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        layout->setSpacing(12);
        // Left alignment keeps each item at its own width instead of stretching it across the
        // window.
        layout->addWidget(new SuggestedCategoryChip(u"Calculus"_s, true, 1, {}, {}), 0, Qt::AlignLeft);
        layout->addWidget(new SuggestedCategoryChip(u"Calculus"_s, true, 3, {}, {}), 0, Qt::AlignLeft);
        auto *existing = new SuggestedCategoryChip(u"Linear Algebra"_s, false, 1, {}, {});
        layout->addWidget(existing, 0, Qt::AlignLeft);
        layout->addWidget(new CardExtraIcons(d::sampleExtras(), {}), 0, Qt::AlignLeft);
        window.resize(380, 170);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Hovered before the picture is taken, so that one chip shows its dismiss circle darkened
        // beside two at rest.
        d::hover(existing->dismissButton(), true);
        QVERIFY(!test::saveWidgetPng(&window, u"home-chip-extras-"_s + look.suffix()).isEmpty());
    }
};

// The include after this brings in moc's code, which a Q_OBJECT class declared in a .cpp file
// needs.
PELKO_TEST(CardChipAndExtrasTest)
#include "tst_card_chip_and_extras.moc"
