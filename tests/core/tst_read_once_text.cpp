// A text read once gives its memory back behind the reader, a step at a time, and only when nobody else holds it.
#include "core/read_once_text.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;

class ReadOnceTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void givesBackOnlyWhatLiesBehindTheReader()
    {
        constexpr qsizetype step = ReadOnceText::kStepBytes;
        ReadOnceText text{QByteArray(8 * step, 'x')};
        const char *start = text.view().data();
        text.readUpTo(start + step / 2);
        QCOMPARE(text.givenBack(), qsizetype(0)); // less than a step
        text.readUpTo(start + 5 * step + 10);
        QVERIFY(text.givenBack() > 4 * step);
        QVERIFY(text.givenBack() <= 5 * step);
        // What is given back reads as zeros; from the reader on, the text is whole.
        QCOMPARE(text.view().at(3 * step), '\0');
        const QByteArrayView ahead = text.view().sliced(5 * step);
        QVERIFY(std::all_of(ahead.begin(), ahead.end(), [](char c) { return c == 'x'; }));
        text.readUpTo(start - 1); // outside the text: nothing
        text.readUpTo(start + 9 * step);
        QVERIFY(text.givenBack() <= 5 * step);
    }

    void aSharedOrSmallTextIsLeftWhole_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("held by another") << true << 8 * ReadOnceText::kStepBytes;
        QTest::newRow("small") << false << ReadOnceText::kStepBytes + 4096;
    }
    void aSharedOrSmallTextIsLeftWhole()
    {
        QFETCH(bool, shared);
        QFETCH(qsizetype, size);
        QByteArray original(size, 'x');
        QByteArray other = shared ? original : QByteArray();
        ReadOnceText text(std::move(original));
        text.readUpTo(text.view().data() + size);
        QCOMPARE(text.givenBack(), qsizetype(0));
        QVERIFY(std::all_of(text.view().begin(), text.view().end(), [](char c) { return c == 'x'; }));
        if (shared)
            QVERIFY(other == QByteArray(size, 'x'));
    }
};

PELKO_TEST(ReadOnceTextTest)
#include "tst_read_once_text.moc"
