// How the walk tells a screen at rest from one that keeps moving: a motion that runs past the rest limit is a
// finding; motions that follow one another, each shorter than the limit (a result that lands late and fades in),
// are waited out, however long they take together.
#include "support/test_registry.h"
#include "walk/walk_window.h"

#include <QMetaObject>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace pelko {

class WalkRestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restSeesMotionsThatNeverEnd_data()
    {
        QTest::addColumn<QList<int>>("durationsMs");
        QTest::addColumn<bool>("moving");
        QTest::addColumn<bool>("late");
        QTest::newRow("one that outlasts the limit") << QList<int>{60'000} << true << false;
        QTest::newRow("one within the limit") << QList<int>{2'500} << false << false;
        QTest::newRow("three in turn, each within the limit") << QList<int>{2'500, 2'500, 2'500} << false << false;
        // Started by what lands as the walk lets the last replies in (a failure told when a process ends).
        QTest::newRow("one within the limit that starts as the rest is looked at") << QList<int>{2'500} << false
                                                                                   << true;
        QTest::newRow("one past the limit that starts as the rest is looked at") << QList<int>{60'000} << true
                                                                                 << true;
    }
    void restSeesMotionsThatNeverEnd()
    {
        QFETCH(QList<int>, durationsMs);
        QFETCH(bool, moving);
        QFETCH(bool, late);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{false, u"en"_s});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.settleAtRest();
        const qsizetype before = walk.findings().size();

        // Each motion starts the next as it ends, as a fade follows work that ended.
        QList<QPointer<QVariantAnimation>> motions;
        for (int duration : durationsMs) {
            auto *motion = new QVariantAnimation(walk.window());
            motion->setObjectName(u"probeMotion"_s);
            motion->setStartValue(0.0);
            motion->setEndValue(1.0);
            motion->setDuration(duration);
            if (!motions.isEmpty())
                QObject::connect(motions.last(), &QAbstractAnimation::finished, motion, [motion] { motion->start(); });
            motions.append(motion);
        }
        if (late)
            QMetaObject::invokeMethod(motions.first(), [first = motions.first()] { first->start(); },
                                      Qt::QueuedConnection);
        else
            motions.first()->start();
        walk.untilRest();

        const QStringList found = walk.findings().mid(before);
        QCOMPARE(found.size(), moving ? 1 : 0);
        if (moving)
            QVERIFY2(found.first().contains(u"still moving"_s) && found.first().contains(u"probeMotion"_s),
                     qPrintable(found.first()));
        else
            QVERIFY(motions.last()->state() == QAbstractAnimation::Stopped && motions.last()->currentTime() > 0);
        for (const QPointer<QVariantAnimation> &motion : motions)
            delete motion.data();
    }
};

} // namespace pelko

PELKO_TEST(WalkRestTest)
#include "tst_walk_rest.moc"
