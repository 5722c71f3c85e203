// The home hint line in a bare window: its three forms (a red icon for an event due today, the brand colour for a
// later one, the subtitle without icon), clicks that open the events page only for event lines, and the fade of a
// hidden line that then takes no clicks, and when the line asks for the day's model line.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/today/event_hint_line.h"
#include "ui/kit/theme_colors.h"

#include <QImage>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_event_hint_line_detail {

EventHint::Item item(const QString &id, const QString &task, qint64 daysLeft)
{
    const Date due = Date::now().addingTimeInterval(double(daysLeft) * 86400);
    return EventHint::Item{StudyEvent{.id = id, .task = task, .due = due}, due, daysLeft};
}

// Whether any pixel of the picture is close to the colour.
bool shows(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 24 && std::abs(pixel.green() - color.green()) < 24
                && std::abs(pixel.blue() - color.blue()) < 24)
                return true;
        }
    }
    return false;
}

} // namespace pelko::tst_event_hint_line_detail

class EventHintLineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup() { Settings::setStandard(nullptr); }

    void threeForms_data()
    {
        namespace d = tst_event_hint_line_detail;
        QTest::addColumn<QList<EventHint::Item>>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");
        QTest::newRow("due today") << QList<EventHint::Item>{d::item(u"a"_s, u"Essay 2"_s, 0),
                                                             d::item(u"b"_s, u"Quiz"_s, 2),
                                                             d::item(u"c"_s, u"Lab"_s, 4)}
                                   << u"\"Essay 2\" is due today · 2 more in the next 7 days"_s << u"urgent"_s;
        QTest::newRow("due tomorrow") << QList<EventHint::Item>{d::item(u"a"_s, u"Essay 2"_s, 1)}
                                      << u"\"Essay 2\" is due tomorrow"_s << u"upcoming"_s;
        QTest::newRow("no events") << QList<EventHint::Item>() << u"Answers from your recent recordings and Events"_s
                                   << u"subtitle"_s;
    }
    void threeForms()
    {
        namespace d = tst_event_hint_line_detail;
        QFETCH(QList<EventHint::Item>, items);
        QFETCH(QString, text);
        QFETCH(QString, picture);
        EventHint hint;
        QWidget window;
        window.setStyleSheet(u"background: white"_s);
        auto *line = new EventHintLine(hint, &window);
        line->setGeometry(12, 10, 420, 24);
        window.resize(444, 44);
        line->setItems(items);
        int opened = 0;
        line->setOnOpenEvents([&opened] { ++opened; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(line->currentDisplay().text, text);
        QCOMPARE(line->toolTip(), text);
        const QImage image = line->grab().toImage();
        test::saveWidgetPng(&window, u"event_hint_line_"_s + picture);
        const bool urgent = picture == u"urgent"_s;
        const bool event = picture != u"subtitle"_s;
        QCOMPARE(d::shows(image, dangerColor().light()), urgent);
        QCOMPARE(d::shows(image, themeBrandColor().light()), event && !urgent);

        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(40, 12));
        QCOMPARE(opened, event ? 1 : 0);
    }

    // The day's line is asked for once the line has painted, not while its page is being shown: what asking costs
    // would hold up the page's first frame, which no reply could reach anyway.
    void asksForTheDaysLineOnceItHasPainted()
    {
        namespace d = tst_event_hint_line_detail;
        EventHint hint;
        EventHintLine line(hint);
        line.resize(300, 24);
        line.setSignedIn(true);
        line.setItems({d::item(u"a"_s, u"Essay"_s, 1)});
        struct FirstPaint : QObject {
            EventHint *hint = nullptr;
            std::optional<bool> askedBeforeIt;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && !askedBeforeIt)
                    askedBeforeIt = hint->tried();
                return QObject::eventFilter(watched, event);
            }
        } watch;
        watch.hint = &hint;
        line.installEventFilter(&watch);
        line.show();
        QVERIFY(!hint.tried());
        QTRY_VERIFY(watch.askedBeforeIt.has_value());
        QCOMPARE(*watch.askedBeforeIt, false);
        QTRY_VERIFY(hint.tried());
    }

    void hiddenLineFadesAndTakesNoClicks()
    {
        namespace d = tst_event_hint_line_detail;
        EventHint hint;
        EventHintLine line(hint);
        line.resize(300, 24);
        line.setItems({d::item(u"a"_s, u"Essay"_s, 1)});
        int opened = 0;
        line.setOnOpenEvents([&opened] { ++opened; });
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        line.setLineHidden(true);
        QVERIFY(line.lineOpacity() > 0);
        QTRY_COMPARE(line.lineOpacity(), 0.0);
        QTest::mouseClick(&line, Qt::LeftButton, {}, QPoint(40, 12));
        QCOMPARE(opened, 0);
        line.setLineHidden(false);
        QTRY_COMPARE(line.lineOpacity(), 1.0);
        QTest::mouseClick(&line, Qt::LeftButton, {}, QPoint(40, 12));
        QCOMPARE(opened, 1);
    }
};

PELKO_TEST(EventHintLineTest)
#include "tst_event_hint_line.moc"
