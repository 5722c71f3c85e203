// The tinted symbols a run keeps for the next start: the next run draws from the file what it holds, a file written
// from other theme files or another program, or one cut short or foreign, is not used, and what a run wrote draws
// the same pixels as the icon theme does.
#include "support/kept_pictures.h"
#include "support/test_registry.h"
#include "ui/kit/shadow.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/symbol_pixmap_file.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_kept_symbols_detail {

constexpr int kSide = 24;
const QColor kRed(255, 0, 0);

QString keyOf(const QString &name)
{
    return u"pelko-symbol:%1:%2:%3"_s.arg(name).arg(kSide).arg(qulonglong(kRed.rgba()), 8, 16, QLatin1Char('0'));
}

// A new run's view of the file: nothing drawn yet in this process's memory.
QImage drawnAfterRestart(const QString &path, const QString &name)
{
    QPixmapCache::clear();
    keepSymbolPixmapsIn(path);
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintSymbol(painter, QRectF(0, 0, kSide, kSide), name, kRed);
    painter.end();
    return image;
}

QImage filled(const QColor &color)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Writes a file holding one picture under `key`, made with `stamp`.
void writeFile(const QString &path, const QString &stamp, const QString &key, const QImage &image)
{
    QFile::remove(path);
    SymbolPixmapFile file;
    file.load(path, stamp);
    file.add(key, image);
    QVERIFY(file.save());
}

} // namespace pelko::tst_kept_symbols_detail

namespace pelko {

class KeptSymbolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        keepSymbolPixmapsIn({});
        QPixmapCache::clear();
    }

    // A kept picture is drawn as it was kept: a solid blue square stands in for the checkmark.
    void theNextRunDrawsWhatTheFileHolds_data()
    {
        QTest::addColumn<bool>("sameStamp");
        QTest::addColumn<bool>("drawsKept");
        QTest::newRow("written by this program") << true << true;
        QTest::newRow("written by another build") << false << false;
    }
    void theNextRunDrawsWhatTheFileHolds()
    {
        using namespace tst_kept_symbols_detail;
        QFETCH(bool, sameStamp);
        QFETCH(bool, drawsKept);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"symbols"_s);
        const QString stamp = symbol_icon_detail::keptSymbolsStamp();
        writeFile(path, sameStamp ? stamp : stamp + u" changed"_s, keyOf(u"checkmark"_s), filled(Qt::blue));
        const QImage drawn = drawnAfterRestart(path, u"checkmark"_s);
        QCOMPARE(drawn.pixelColor(1, 1) == QColor(Qt::blue), drawsKept);
        if (!drawsKept)
            QVERIFY2(drawn.pixelColor(1, 1).alpha() == 0, "the checkmark drawn afresh leaves its corner clear");
    }

    // What one run draws and writes, the next run draws again pixel for pixel from the file alone.
    void aWrittenFileDrawsTheThemesPixels()
    {
        using namespace tst_kept_symbols_detail;
        QTemporaryDir folder;
        const QString path = folder.filePath(u"cache/symbols"_s);
        const QImage first = drawnAfterRestart(path, u"globe"_s);
        QVERIFY(first != QImage(kSide, kSide, QImage::Format_ARGB32_Premultiplied));
        QVERIFY(saveKeptSymbolPixmaps());
        QVERIFY2(!saveKeptSymbolPixmaps(), "nothing new, nothing written");

        SymbolPixmapFile file;
        file.load(path, symbol_icon_detail::keptSymbolsStamp());
        QVERIFY(file.knows(u"globe"_s));
        QCOMPARE(file.take(keyOf(u"globe"_s)), first);
        QCOMPARE(drawnAfterRestart(path, u"globe"_s), first);
        QVERIFY2(!symbolIcon(u"globe"_s).isNull(), "a kept symbol makes an icon");
    }

    // A file cut short, or not ours, is ignored whole, and the next save writes a sound one in its place.
    void aDamagedFileIsIgnored_data()
    {
        QTest::addColumn<int>("keep");
        QTest::newRow("cut in its pixels") << -100;
        QTest::newRow("cut in its header") << 12;
        QTest::newRow("foreign") << 0;
    }
    void aDamagedFileIsIgnored()
    {
        using namespace tst_kept_symbols_detail;
        QFETCH(int, keep);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"symbols"_s);
        const QString stamp = symbol_icon_detail::keptSymbolsStamp();
        writeFile(path, stamp, keyOf(u"checkmark"_s), filled(Qt::blue));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (keep == 0) {
                file.resize(0);
                file.write("not a symbol file at all");
            } else {
                QVERIFY(file.resize(keep > 0 ? keep : file.size() + keep));
            }
        }
        SymbolPixmapFile damaged;
        damaged.load(path, stamp);
        QVERIFY(!damaged.knows(u"checkmark"_s));
        QVERIFY(damaged.take(keyOf(u"checkmark"_s)).isNull());

        QVERIFY2(drawnAfterRestart(path, u"checkmark"_s).pixelColor(1, 1) != QColor(Qt::blue),
                 "the theme's checkmark is drawn");
        QVERIFY(saveKeptSymbolPixmaps());
        SymbolPixmapFile rewritten;
        rewritten.load(path, stamp);
        QVERIFY(rewritten.knows(u"checkmark"_s));
    }

    // The blurs under the first screen's shadows are kept beside the symbols: the next run draws from the file the
    // pixels this run made.
    void theNextRunDrawsTheShadowsThisRunMade()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"symbols"_s);
        const auto drawn = [&path] {
            QPixmapCache::clear();
            keepSymbolPixmapsIn(path);
            QImage image(QSize(320, 240) * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::white);
            QPainter painter(&image);
            paintShadow(painter, QRectF(30, 20, 250, 180), 18, QColor(20, 30, 60, 40), 8, QPointF(0, 4));
            painter.end();
            return image;
        };
        const QImage made = drawn();
        QVERIFY(saveKeptSymbolPixmaps());
        QVERIFY2(test::keptFileHolds(path, u"pelko-shadow:"_s), "the file holds no shadow");
        QCOMPARE(drawn(), made);
    }

    // A file keeps a bounded number of pictures, this run's first.
    void aFileKeepsThisRunsPicturesFirst()
    {
        using namespace tst_kept_symbols_detail;
        QTemporaryDir folder;
        const QString path = folder.filePath(u"symbols"_s);
        const auto key = [](int i) { return u"pelko-symbol:s%1:24:ff000000"_s.arg(i); };
        {
            SymbolPixmapFile file;
            file.load(path, u"stamp"_s);
            for (int i = 0; i < SymbolPixmapFile::kMaximumEntries; ++i)
                file.add(key(i), filled(Qt::blue));
            QVERIFY(file.save());
        }
        SymbolPixmapFile file;
        file.load(path, u"stamp"_s);
        QVERIFY(file.knows(u"s0"_s));
        file.add(u"pelko-symbol:new:24:ff000000"_s, filled(Qt::green));
        QVERIFY(file.save());
        SymbolPixmapFile next;
        next.load(path, u"stamp"_s);
        QVERIFY(next.knows(u"new"_s));
        QCOMPARE(next.take(u"pelko-symbol:new:24:ff000000"_s).pixelColor(0, 0), QColor(Qt::green));
        int kept = 0;
        for (int i = 0; i < SymbolPixmapFile::kMaximumEntries; ++i)
            kept += next.knows(u"s%1"_s.arg(i)) ? 1 : 0;
        QCOMPARE(kept, SymbolPixmapFile::kMaximumEntries - 1);
    }
};

PELKO_TEST(KeptSymbolsTest)

} // namespace pelko

#include "tst_kept_symbols.moc"
