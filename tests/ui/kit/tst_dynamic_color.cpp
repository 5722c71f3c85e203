/*
 * Checks the cache behind dynamicColor, which turns a light and a dark RGB value into one
 * AdaptiveColor and remembers the pair. The tests watch the entry count to see when a pair is
 * reused, added or swept out with the rest. The last test hammers the cache from several threads,
 * where a lookup must not return another thread's colours.
 */
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/kit/dynamic_color.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

namespace pelko {

class DynamicColorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The cache is shared by the whole process, so each test has to start from empty for its exact
    // counts to hold.
    void init() { clearDynamicColorCache(); }

    void pairsAreOrderedAndRemembered()
    {
        const AdaptiveColor divider = dynamicColor(0xE6E6E3, 0x3A3A3D);
        QCOMPARE(divider.light(), QColor(0xE6, 0xE6, 0xE3));
        QCOMPARE(divider.dark(), QColor(0x3A, 0x3A, 0x3D));
        QCOMPARE(divider.light().alpha(), 255);
        QCOMPARE(dynamicColor(0xE6E6E3, 0x3A3A3D), divider);
        QCOMPARE(dynamicColorCacheCount(), 1);

        // The order of the two values is part of the key: the same numbers the other way round
        // make a second entry.
        const AdaptiveColor swapped = dynamicColor(0x3A3A3D, 0xE6E6E3);
        QCOMPARE(swapped.light(), divider.dark());
        QCOMPARE(dynamicColorCacheCount(), 2);
    }

    void resolvesTheDarkValueOnlyInTheDarkLook()
    {
        const AdaptiveColor color = dynamicColor(0x112233, 0xAABBCC);
        QCOMPARE(color.resolved(ColorScheme::light), QColor(0x11, 0x22, 0x33));
        QCOMPARE(color.resolved(ColorScheme::dark), QColor(0xAA, 0xBB, 0xCC));
        // An unknown scheme falls back to the light value.
        QCOMPARE(color.resolved(ColorScheme::unknown), QColor(0x11, 0x22, 0x33));
    }

    void emptiesItselfOnlyPastTheBound()
    {
        for (ColorValue i = 0; i < ColorValue(kDynamicColorCacheLimit); ++i)
            dynamicColor(i, 0);
        QCOMPARE(dynamicColorCacheCount(), kDynamicColorCacheLimit);
        // Known pairs never clear it.
        dynamicColor(0, 0);
        QCOMPARE(dynamicColorCacheCount(), kDynamicColorCacheLimit);

        // A new pair in a cache that is exactly full is still added, giving one entry over the
        // limit. Only the next new pair finds the cache past its bound, empties it and goes in
        // alone, hence the count of 1 below.
        dynamicColor(0xFFFFFF, 1);
        QCOMPARE(dynamicColorCacheCount(), kDynamicColorCacheLimit + 1);
        dynamicColor(0xFFFFFF, 2);
        QCOMPARE(dynamicColorCacheCount(), 1);
        dynamicColor(0xFFFFFF, 2);
        QCOMPARE(dynamicColorCacheCount(), 1);
    }

    void manyThreadsGetTheirOwnPairs()
    {
        // Eight threads ask for overlapping ranges wide enough to push the cache past its bound many times, so
        // lookups, insertions and clearing race; every answer must still be the pair asked for.
        constexpr int kThreads = 8;
        constexpr ColorValue kPairs = 6000;
        std::atomic<int> wrong = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(QThread::create([t, &wrong] {
                for (int round = 0; round < 4; ++round) {
                    for (ColorValue i = 0; i < kPairs; ++i) {
                        // Since 7 and 6000 share no factor, each round visits every value below
                        // 6000 once. The thread number shifts the start: thread 1 begins at 131,
                        // then 138, while thread 0 begins at 0, then 7.
                        const ColorValue light = (i * 7 + ColorValue(t) * 131) % kPairs;
                        // Dark is the complement of light, so a mixed-up answer shows. For light
                        // 0x000083 it is 0xFFFF7C.
                        const ColorValue dark = 0xFFFFFF - light;
                        const AdaptiveColor color = dynamicColor(light, dark);
                        // rgb() reports an opaque alpha in the top byte, so that byte is added to
                        // the plain values. Mismatches are counted instead of using QCOMPARE,
                        // which would only return from the lambda.
                        if (color.light().rgb() != (light | 0xFF000000u) || color.dark().rgb() != (dark | 0xFF000000u))
                            ++wrong;
                    }
                }
            }));
            threads.back()->start();
        }
        // The wait has a limit, so a deadlock in the cache is reported as a failure.
        for (const auto &thread : threads)
            QVERIFY(thread->wait(QDeadlineTimer(pelko::test::kHangLimit)));
        QCOMPARE(wrong.load(), 0);
        QVERIFY(dynamicColorCacheCount() <= kDynamicColorCacheLimit + 1);
    }
};

PELKO_TEST(DynamicColorTest)

} // namespace pelko

#include "tst_dynamic_color.moc"
