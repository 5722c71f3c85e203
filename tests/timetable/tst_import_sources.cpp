// How each import source is read: calendar files apart, PDFs by their pages at the recognition scale, photos with
// their orientation and a bounded size, and at most seven images over all sources.
#include "import_fixtures.h"
#include "support/test_registry.h"
#include "timetable/import/timetable_importer.h"

#include <QTest>

using namespace pelko;
using namespace pelko::TimetableImporter;
using namespace Qt::StringLiterals;

namespace tst_import_sources_detail {

QList<QSize> sizes(const QList<NamedImage> &images)
{
    QList<QSize> result;
    for (const NamedImage &image : images)
        result.append(image.image.size());
    return result;
}

// One entry for each image, in order, so the pages of a PDF show up as its name repeated, and the
// list tells both how many images a source gave and where they stand.
QStringList names(const QList<NamedImage> &images)
{
    QStringList result;
    for (const NamedImage &image : images)
        result.append(image.name);
    return result;
}

// The share of dark pixels in the image's top half against its bottom half; text drawn near the top of a page
// makes the first larger.
bool darkerAtTop(const QImage &image)
{
    // Looks at every second pixel of every second row, about a quarter of the half, which is
    // enough for a comparison and keeps large pages quick. The row range is half open, so the two
    // halves share no row.
    const auto dark = [&image](int fromRow, int toRow) {
        int count = 0;
        for (int y = fromRow; y < toRow; y += 2) {
            for (int x = 0; x < image.width(); x += 2)
                count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
        return count;
    };
    // The added 1 keeps an all-white image from passing: with no dark pixel in the bottom half,
    // the top half needs at least 11 sampled dark pixels. The factor of 10 leaves room for a few
    // stray dark pixels below.
    return dark(0, image.height() / 2) > 10 * (dark(image.height() / 2, image.height()) + 1);
}

} // namespace tst_import_sources_detail

// Qt Test calls a slot once for each row that the slot of the same name with _data adds. The type
// in a QFETCH must match the type the column was added with, or the row fails at run time.
class ImportSourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void calendarAndPdfSources_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("isICS");
        QTest::addColumn<bool>("isPDF");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<bool>("pdf");
        // No flag is set, so the answer has to come from the first bytes of the data.
        QTest::newRow("calendar text without the flag") << QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR") << false << false << true << false;
        QTest::newRow("exactly the 15 bytes") << QByteArray("BEGIN:VCALENDAR") << false << false << true << false;
        // The literal is split after the byte-order mark because a hex escape takes all the hex
        // digits that follow it: written as one, \xBF would swallow the B and the E of BEGIN.
        QTest::newRow("after a byte-order mark") << QByteArray("\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\n") << false << false << false << false;
        QTest::newRow("after a blank line") << QByteArray("\r\nBEGIN:VCALENDAR\r\n") << false << false << false << false;
        QTest::newRow("lower case") << QByteArray("begin:vcalendar\r\n") << false << false << false << false;
        // One byte short of the full marker, the counterpart of the 15-byte row above; a
        // comparison must cope with data that ends before the marker does.
        QTest::newRow("too short") << QByteArray("BEGIN:VCALENDA") << false << false << false << false;
        // The calendar flag outranks the content: the PDF bytes count for nothing, and the source
        // is not reported as both kinds.
        QTest::newRow("flagged calendar, PDF bytes") << QByteArray("%PDF-1.4") << true << false << true << false;
        QTest::newRow("PDF bytes, named as a photo") << QByteArray("%PDF-1.7\n") << false << false << false << true;
        // The flag alone makes it a PDF, although the bytes do not start with %PDF.
        QTest::newRow("flagged PDF") << QByteArray("\x89PNG") << false << true << false << true;
        // Neither flag nor known start: both answers are false.
        QTest::newRow("photo") << QByteArray("\xFF\xD8\xFF") << false << false << false << false;
    }
    void calendarAndPdfSources()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, isICS);
        QFETCH(bool, isPDF);
        // The name is the same in every row, so a differing answer can only come from the bytes
        // and the two flags.
        const Source source{data, u"x"_s, isICS, isPDF};
        QTEST(isCalendarSource(source), "calendar");
        QTEST(isPDFSource(source), "pdf");
    }

    void calendarLookalikesGiveNoImage()
    {
        // Not a calendar file, and not a photo either: nothing to recognise, never a crash.
        const QList<Source> sources{{QByteArray("\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\n"), u"bom.ics"_s},
                                    {QByteArray("begin:vcalendar\r\n"), u"lower.ics"_s},
                                    {QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR"), u"real.ics"_s},
                                    {QByteArray(4096, '\x7f'), u"noise.jpg"_s},
                                    {QByteArray("%PDF-1.4 truncated"), u"broken.pdf"_s},
                                    {QByteArray(), u"empty.png"_s}};
        // All six sources are passed together, so a single one yielding an image would fail here.
        // The genuine calendar among them gives none either, since calendar files are kept out of
        // the images.
        QVERIFY(gatherImages(sources).isEmpty());
        // Blocks in an event loop until the coroutine has finished, so the checks below see a
        // complete result.
        const auto result = QCoro::waitFor(recognizeSources(sources));
        // Must come before the error is read: calling error() on an expected that holds a value is
        // undefined, and a failed QVERIFY leaves the function.
        QVERIFY(!result.value);
        QCOMPARE(std::get<ImportError>(result.value.error()), ImportError::unreadable);
    }

    void pdfPagesAtTheRecognitionScale_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QSize>("pixels");
        // The scale is 2600 / 842, about 3.088, so the shorter side becomes 595 × 3.088 = 1837
        // pixels.
        QTest::newRow("A4: longer side 2600") << QSizeF(595, 842) << QSize(1837, 2600);
        QTest::newRow("landscape A4") << QSizeF(842, 595) << QSize(2600, 1837);
        // Reaching 2600 would take a factor of 5.2 here; the factor stops at 4, which leaves the
        // longer side at 2000.
        QTest::newRow("500 points: four times") << QSizeF(400, 500) << QSize(1600, 2000);
    }
    void pdfPagesAtTheRecognitionScale()
    {
        QFETCH(QSizeF, points);
        QFETCH(QSize, pixels);
        const QList<QImage> pages = pdfPageImages(test::pdfDocument(1, points));
        // Checked first because front() on an empty list is undefined.
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.front().size(), pixels);
        QVERIFY(!pages.front().hasAlphaChannel());
        // Opaque white where the page is empty, the page's text drawn on it.
        QCOMPARE(pages.front().pixel(pixels.width() - 1, pixels.height() - 1), qRgb(255, 255, 255));
        // Also shows that the page is not rendered upside down, which the size alone could not
        // tell.
        QVERIFY(tst_import_sources_detail::darkerAtTop(pages.front()));
    }

    void imagesCountedOverAllSources()
    {
        using namespace tst_import_sources_detail;
        // Pages of 200 × 100 points take the full factor of 4, which gives the 800 × 400 pixels
        // expected further down.
        const QByteArray ten = test::pdfDocument(10, QSizeF(200, 100));
        QCOMPARE(pdfPageImages(ten).size(), 7);

        const QByteArray five = test::pdfDocument(5, QSizeF(200, 100));
        const QByteArray photo = test::encodedImage(test::textImage(QSize(300, 200), {{u"Mon"_s, {20, 60}}}), "png");
        // The limit of seven falls inside the last source: five pages of a.pdf, one photo, then
        // only the first of the five pages of b.pdf. The images keep the order of the sources.
        const QList<NamedImage> images = gatherImages({{five, u"a.pdf"_s}, {photo, u"p.png"_s}, {five, u"b.pdf"_s}});
        QCOMPARE(names(images), (QStringList{u"a.pdf"_s, u"a.pdf"_s, u"a.pdf"_s, u"a.pdf"_s, u"a.pdf"_s, u"p.png"_s,
                                             u"b.pdf"_s}));
        // Index 5 is the photo, after the five pages of a.pdf. It keeps its own size, since
        // gathering does not enlarge small pictures; that happens when they are recognised.
        QCOMPARE(sizes(images).at(5), QSize(300, 200));

        // A photo named like one but holding a PDF is read as a PDF.
        const QList<NamedImage> named = gatherImages({{ten, u"scan.jpg"_s}});
        QCOMPARE(named.size(), 7);
        // The size proves the route taken: 800 × 400 is the page at four times its points.
        QCOMPARE(named.front().image.size(), QSize(800, 400));

        // A document without pages gives an empty list rather than an error, and gathering passes
        // that on as no images.
        QVERIFY(pdfPageImages(test::emptyPdfDocument()).isEmpty());
        QVERIFY(gatherImages({{test::emptyPdfDocument(), u"empty.pdf"_s}}).isEmpty());
    }

    void oversizedSourceIsSkipped()
    {
        QByteArray huge = test::pdfDocument(1);
        // Padding by the whole limit puts the source over it whatever the PDF's own length. The
        // data still starts as a PDF with one page, so its size is what rules it out.
        huge.append(QByteArray(kMaxSourceBytes, ' '));
        QVERIFY(gatherImages({{huge, u"huge.pdf"_s}}).isEmpty());
    }

    void photoTurnedAndBounded()
    {
        // Drawn upright with its text at the top, stored on its side with the orientation that turns it back.
        const QImage upright = test::textImage(QSize(600, 400), {{u"MONDAY"_s, {40, 80}}},
                                               test::fixtureFont(u"Liberation Sans"_s, 60));
        const std::optional<QImage> turned = photoImage(test::sidewaysJpeg(upright));
        QVERIFY(turned);
        // The size shows only that the sides were swapped back; a picture turned the wrong way
        // would have the same size. The text at the top, checked next, settles the direction.
        QCOMPARE(turned->size(), QSize(600, 400));
        QVERIFY(tst_import_sources_detail::darkerAtTop(*turned));

        QImage large(4000, 2500, QImage::Format_RGB32);
        large.fill(Qt::white);
        const std::optional<QImage> bounded = photoImage(test::encodedImage(large, "jpeg", 50));
        QVERIFY(bounded);
        // The longer side is brought down to 3000, a factor of 0.75, and the other follows: 2500 ×
        // 0.75 = 1875.
        QCOMPARE(bounded->size(), QSize(3000, 1875));

        // Bounded in the photo's own orientation: a sideways 2500 × 4000 photo shows as 3000 × 1875.
        const std::optional<QImage> turnedLarge = photoImage(test::sidewaysJpeg(large));
        QVERIFY(turnedLarge);
        QCOMPARE(turnedLarge->size(), QSize(3000, 1875));

        // Undecodable bytes give an empty optional, not a null image inside a filled one.
        QVERIFY(!photoImage(QByteArray("not an image at all")));
    }

    void enlargedForRecognition_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        // The factor is the smaller of 1600 / shorter side and 4000 / longer side, here the
        // smaller of 2 and 5.
        QTest::newRow("1000 × 800 doubled") << QSize(1000, 800) << QSize(2000, 1600);
        // The shorter side is under 1200, but 4000 / 3900 is only about 1.026, too little gain to
        // resample for.
        QTest::newRow("1190 × 3900: factor not above 1.05") << QSize(1190, 3900) << QSize(1190, 3900);
        QTest::newRow("1200 × 1300: shorter side not under 1200") << QSize(1200, 1300) << QSize(1200, 1300);
        // 1600 / 900 is about 1.778, and 1200 × 1.778 gives 2133.
        QTest::newRow("1200 × 900 to a shorter side of 1600") << QSize(1200, 900) << QSize(2133, 1600);
        // The shorter side would ask for 1600 / 300, about 5.3, but the longer side allows only
        // 4000 / 2000 = 2.
        QTest::newRow("tall and thin: longer side at 4000") << QSize(300, 2000) << QSize(600, 4000);
        QTest::newRow("one pixel row") << QSize(1, 1) << QSize(1600, 1600);
    }
    void enlargedForRecognition()
    {
        QFETCH(QSize, size);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The namespace has to be spelled out: inside the class the plain name finds this test
        // slot, which takes no arguments, and hides the function under test.
        QTEST(TimetableImporter::enlargedForRecognition(image).size(), "expected");
        QVERIFY(TimetableImporter::enlargedForRecognition(QImage()).isNull());

        // An enlarged transparent picture lies on white, not on the black its dropped alpha would leave.
        QImage clear(size, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const QImage enlarged = TimetableImporter::enlargedForRecognition(clear);
        // Rows whose size stays the same are left out, because white is promised only for a
        // picture that was really enlarged.
        if (enlarged.size() != size)
            QCOMPARE(enlarged.pixel(0, 0), qRgb(255, 255, 255));
    }
};

// The .moc file included below is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object through which Qt Test finds the slots would have no definition.
PELKO_TEST(ImportSourcesTest)

#include "tst_import_sources.moc"
