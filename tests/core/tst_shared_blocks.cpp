// Texts kept one after another in shared blocks read back as ordinary byte arrays, whatever the blocks' sizes and
// however long each text lives.
#include "core/shared_blocks.h"
#include "support/test_registry.h"

#include <QList>
#include <QTest>
#include <optional>

using namespace pelko;

class SharedBlocksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Texts of every size against blocks of 16 bytes: some share a block, some fill one to its last byte, one is
    // longer than a block, one is empty. Each reads back whole and ends with a '\0', as a QByteArray's bytes do.
    void textsReadBackAcrossBlocks()
    {
        QList<QByteArray> texts;
        for (const qsizetype size : {3, 5, 15, 0, 7, 40, 1, 8, 7, 16, 2})
            texts.append(QByteArray(size, char('a' + texts.size())));
        QList<QByteArray> kept;
        {
            SharedBlocks blocks(16);
            for (const QByteArray &text : texts)
                kept.append(blocks.add(text, 100));
        }
        // Blocks of 64 bytes of which only 20 are written before another starts.
        QList<QByteArray> partly;
        {
            SharedBlocks blocks(64, 20);
            for (const QByteArray &text : texts)
                partly.append(blocks.add(text, 1000));
        }
        for (qsizetype at = 0; at < texts.size(); ++at) {
            QCOMPARE(kept[at], texts[at]);
            QCOMPARE(kept[at].constData()[kept[at].size()], '\0');
            QCOMPARE(partly[at], texts[at]);
            QCOMPARE(partly[at].constData()[partly[at].size()], '\0');
        }
    }

    // A text changed, or every other text and the blocks let go, leaves the rest as they were.
    void eachTextIsItsOwn()
    {
        std::optional<SharedBlocks> blocks(std::in_place, 64);
        QByteArray first = blocks->add("first", 100);
        QByteArray second = blocks->add("second", 100);
        QByteArray third = blocks->add("third", 100);
        first.append("!");
        first[0] = 'F';
        QCOMPARE(first, QByteArray("First!"));
        QCOMPARE(second, QByteArray("second"));
        QCOMPARE(third, QByteArray("third"));
        first = {};
        third = {};
        blocks.reset();
        QCOMPARE(second, QByteArray("second"));
        second.replace(0, 1, "S");
        QCOMPARE(second, QByteArray("Second"));
    }

    // A reply that brings a few small texts takes a block of about their size, a large one a whole block; so does
    // the room of a list.
    void blockSizeFollowsWhatIsComing()
    {
        SharedBlocks small;
        QVERIFY(small.add("abc", 200).capacity() <= 1024);
        SharedBlocks large;
        QVERIFY(large.add("abc", 100 * 1024 * 1024).capacity() >= SharedBlocks::kBlockBytes);
        // A block filled so far is left for a new one, and the end of a large reply is still a large reply's:
        // whole blocks, filled only in part.
        const QByteArray filling(SharedBlocks::kFillBytes, 'x');
        const QByteArray filled = large.add(filling, 2 * SharedBlocks::kFillBytes);
        const QByteArray next = large.add("abc", 100);
        QVERIFY(next.constData() != filled.constData() + filled.size() + 1);
        QVERIFY(next.capacity() >= SharedBlocks::kBlockBytes);
        QCOMPARE(SharedBlocks::mappedRoom(50, 112), 50);
        QVERIFY(SharedBlocks::mappedRoom(100000, 112) * 112 >= SharedBlocks::kBlockBytes);
        QCOMPARE(SharedBlocks::mappedRoom(400000, 112), 400000);
    }
};

PELKO_TEST(SharedBlocksTest)

#include "tst_shared_blocks.moc"
