/*
 * Drives the two drag helpers with hand-made drag events and a clock that moves only when told to.
 * SpringLoadedOpen calls back after a drag has hovered over a widget for long enough, and takes no
 * drop; AcceptsTextDrop takes text drops, hands the trimmed text on and fades a highlight while a
 * drag is over the widget. The events go to the plain widget each helper was attached to, and the
 * returned acceptance shows what the helper decided. Hover time runs on the shared Clock, the
 * highlight on the animation stepper.
 */
#include "core/clock.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "ui/kit/drag_helpers.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko {
namespace drag_helpers_test {

// The caller keeps the data alive: the drag events only carry a pointer to it.
std::unique_ptr<QMimeData> text(const QString &value)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(value);
    return mime;
}

bool enter(QWidget *widget, const QMimeData *mime)
{
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // Cleared before sending, so a true result can only mean that something handling the event
    // accepted it.
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

void leave(QWidget *widget)
{
    QDragLeaveEvent event;
    QApplication::sendEvent(widget, &event);
}

bool drop(QWidget *widget, const QMimeData *mime)
{
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace drag_helpers_test

class DragHelpersTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;

private Q_SLOTS:
    void init()
    {
        // Installed before each test builds its helper, so the hover wait is measured on this
        // clock and no test really has to wait.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    void cleanup() { Clock::setShared(nullptr); }

    void springLoadedOpensAfterUninterruptedHover()
    {
        namespace t = drag_helpers_test;
        QWidget row;
        int opened = 0;
        new SpringLoadedOpen(&row, [&] { ++opened; });
        const auto mime = t::text(u"notes"_s);

        QVERIFY(t::enter(&row, mime.get()));
        m_clock->advance(Milliseconds(500));
        t::leave(&row);
        m_clock->advance(Milliseconds(500));
        // 1000 ms have passed since the drag came in, more than the wait needs, but only 500 of
        // them over the row; leaving has to cancel the wait and not just pause it.
        QCOMPARE(opened, 0);

        // Coming back starts the wait over from the re-entry.
        t::enter(&row, mime.get());
        m_clock->advance(Milliseconds(300));
        t::leave(&row);
        t::enter(&row, mime.get());
        // 899 ms after the first entry but 599 after the second, so nothing may open yet. The next
        // millisecond completes the 600 counted from the re-entry.
        m_clock->advance(Milliseconds(599));
        QCOMPARE(opened, 0);
        m_clock->advance(Milliseconds(1));
        QCOMPARE(opened, 1);
        m_clock->advance(Milliseconds(5000)); // staying longer opens nothing more
        QCOMPARE(opened, 1);
    }

    void springLoadedRefusesDropsAndIgnoresOtherDrags()
    {
        namespace t = drag_helpers_test;
        QWidget row;
        int opened = 0;
        auto *helper = new SpringLoadedOpen(&row, [&] { ++opened; });
        QMimeData image;
        image.setData(u"image/png"_s, "x");
        // An image alone carries no text, so the drag is turned away at entry and no hover begins.
        QVERIFY(!t::enter(&row, &image));
        QVERIFY(!helper->targeted());

        const auto mime = t::text(u"notes"_s);
        t::enter(&row, mime.get());
        // The same data was accepted on entry, which is needed to follow the hover; the drop is a
        // separate decision and is refused.
        QVERIFY(!t::drop(&row, mime.get()));
        m_clock->advance(Milliseconds(1000));
        QCOMPARE(opened, 0); // the drop ended the hover, and opened nothing itself
    }

    void textDropTrimsAndSkipsBlank_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QStringList>("received");
        QTest::newRow("padded word") << u"  word \n"_s << QStringList{u"word"_s};
        QTest::newRow("only white space") << u"  \n \n"_s << QStringList{};
        QTest::newRow("inner space kept") << u"\ttwo words\r\n"_s << QStringList{u"two words"_s};
    }
    void textDropTrimsAndSkipsBlank()
    {
        namespace t = drag_helpers_test;
        QFETCH(QString, dropped);
        QFETCH(QStringList, received);
        QWidget composer;
        QStringList got;
        new AcceptsTextDrop(&composer, [&](const QString &text) { got << text; });
        const auto mime = t::text(dropped);
        QVERIFY(t::enter(&composer, mime.get()));
        QVERIFY(t::drop(&composer, mime.get())); // taken even when there is nothing to hand over
        // Lets a handover that was posted by the drop run before the result is compared.
        QCoreApplication::processEvents();
        QCOMPARE(got, received);
    }

    void textDropRefusesOtherContent()
    {
        namespace t = drag_helpers_test;
        QWidget composer;
        int calls = 0;
        auto *helper = new AcceptsTextDrop(&composer, [&](const QString &) { ++calls; });
        QMimeData empty;
        QVERIFY(!t::enter(&composer, &empty));
        QVERIFY(!helper->targeted());
        // Sent although the entry was refused, so the drop has to check the content for itself.
        QVERIFY(!t::drop(&composer, &empty));
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void highlightShowsOnlyWhileTargeted()
    {
        namespace t = drag_helpers_test;
        QWidget composer;
        composer.resize(200, 80);
        auto *helper = new AcceptsTextDrop(&composer, [](const QString &) {});
        QCOMPARE(helper->highlightOpacity(), 0.0);
        const auto mime = t::text(u"x"_s);
        t::enter(&composer, mime.get());
        QVERIFY(helper->targeted());
        test::stepAnimations(&composer, 2000);
        // At full strength the highlight is 0.45, not opaque. The margin allows for an animation
        // that has not quite reached its end.
        QVERIFY(qAbs(helper->highlightOpacity() - 0.45) < 0.01);
        t::leave(&composer);
        QVERIFY(!helper->targeted());
        test::stepAnimations(&composer, 2000);
        QVERIFY(qAbs(helper->highlightOpacity()) < 0.01);
    }
};

PELKO_TEST(DragHelpersTest)

} // namespace pelko

#include "tst_drag_helpers.moc"
