// Recognition with the real recogniser (Tesseract with English and Simplified Chinese) on pictures and PDFs the
// tests draw: words, line order, box order and the line format; never exact coordinates.
#include "import_fixtures.h"
#include "support/test_registry.h"
#include "timetable/import/timetable_importer.h"

#include <QRegularExpression>
#include <QTest>

using namespace pelko;
using namespace pelko::TimetableImporter;
using namespace Qt::StringLiterals;

namespace tst_timetable_recognition_detail {

// Matches a line such as "[x 0.08-0.25, y 0.15, h 0.040] Monday": two decimals for the edges,
// three for the height, one digit before the point. Groups 1 to 4 are the numbers and group 5 is
// the text. The pattern is built once and shared by later calls.
const QRegularExpression &linePattern()
{
    static const QRegularExpression pattern(
        u"^\\[x (\\d\\.\\d\\d)-(\\d\\.\\d\\d), y (\\d\\.\\d\\d), h (\\d\\.\\d\\d\\d)\\] (.*)$"_s);
    return pattern;
}

// The text of each box line, in order; fails the test on a line that is neither a header nor a box line.
QStringList boxTexts(const QString &text)
{
    QStringList texts;
    // The recognised text ends in a line break, so a plain split would leave an empty last part,
    // which the check below would take for a broken line.
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"--- image "_s))
            continue;
        const QRegularExpressionMatch match = linePattern().match(line);
        if (!match.hasMatch())
            qFatal("not a box line: %s", qPrintable(line));
        texts.append(match.captured(5));
    }
    return texts;
}

// The recognised text of the images; fails the test when recognition fails.
QString recognized(const QList<NamedImage> &images, const QStringList &preferred = {u"en-US"_s})
{
    // Runs the system recogniser and waits for it. The preferred languages default to English, so
    // a test with Chinese text has to pass its own list.
    const auto result = QCoro::waitFor(recognize(images, Recognition{TextRecognizer::system(), preferred}));
    if (!result.value)
        qFatal("recognition failed: %s", qPrintable(description(result.value.error())));
    return *result.value;
}

// Gives the position of the first box that contains the word, or -1. Looking for a part of the
// text tolerates a stray character read beside the word; callers must rule out -1 before comparing
// positions, since it sorts before every real one.
qsizetype indexOf(const QStringList &texts, const QString &word)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].contains(word))
            return i;
    }
    return -1;
}

} // namespace tst_timetable_recognition_detail

// Most checks compare positions in the list of boxes, which stand for reading order, and print the
// whole recognised text when they fail, since a misread word is otherwise hard to tell from a
// misplaced one.
class TimetableRecognitionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridCellsStaySeparateBoxes()
    {
        using namespace tst_timetable_recognition_detail;
        // Two rows of two cells, with a wide gap between the columns. Cells of one row must not be
        // joined into one box, and the order must run along each row before going down: Monday,
        // Tuesday, Physics, Chemistry.
        const QImage grid = test::textImage(QSize(1800, 1000), {{u"Monday"_s, {150, 150}},
                                                               {u"Tuesday"_s, {1100, 150}},
                                                               {u"Physics"_s, {150, 500}},
                                                               {u"Chemistry"_s, {1100, 500}}});
        const QString text = recognized({{u"grid.png"_s, grid}});
        const QStringList texts = boxTexts(text);
        const qsizetype monday = indexOf(texts, u"Monday"_s);
        const qsizetype tuesday = indexOf(texts, u"Tuesday"_s);
        const qsizetype physics = indexOf(texts, u"Physics"_s);
        const qsizetype chemistry = indexOf(texts, u"Chemistry"_s);
        QVERIFY2(monday >= 0 && tuesday >= 0 && physics >= 0 && chemistry >= 0, qPrintable(text));
        QVERIFY2(!texts[monday].contains(u"Tuesday"_s), qPrintable(text));
        QVERIFY2(monday < tuesday && tuesday < physics && physics < chemistry, qPrintable(text));
        // A single image gets no header line; sidewaysPhotoAndSmallImage() shows that two images
        // get one each.
        QVERIFY(!text.contains(u"--- image"_s));
        QVERIFY(text.endsWith(u'\n'));
    }

    void chineseAndEnglish()
    {
        using namespace tst_timetable_recognition_detail;
        const QImage image = test::textImage(QSize(1600, 700), {{u"高等数学"_s, {150, 200}}, {u"Physics"_s, {150, 500}}},
                                             test::fixtureFont(u"Noto Sans CJK SC"_s, 24));
        // The languages are given with region tags, as a system reports them, so this also covers
        // their mapping to the recogniser's own models.
        const QString text = recognized({{u"课表.png"_s, image}}, {u"zh-Hans-CN"_s, u"en-GB"_s});
        const QStringList texts = boxTexts(text);
        // Tesseract's Chinese model misreads a character now and then; one right is enough to show it was asked.
        const qsizetype chinese = indexOf(texts, u"学"_s);
        const qsizetype english = indexOf(texts, u"Physics"_s);
        QVERIFY2(chinese >= 0 && english > chinese, qPrintable(text));
    }

    void sidewaysPhotoAndSmallImage()
    {
        using namespace tst_timetable_recognition_detail;
        const QImage upright = test::textImage(QSize(1400, 900), {{u"Wednesday"_s, {100, 200}}, {u"Lab"_s, {100, 600}}},
                                               test::fixtureFont(u"Liberation Sans"_s, 70));
        // Small: recognised only once it is enlarged.
        const QImage small = test::textImage(QSize(400, 150), {{u"Friday"_s, {20, 80}}},
                                             test::fixtureFont(u"Liberation Sans"_s, 22));
        // The photo is stored sideways. Wednesday stands above Lab only in the upright picture, so
        // the order checked below depends on the rotation being undone.
        const QList<NamedImage> images = gatherImages({{test::sidewaysJpeg(upright), u"photo.jpg"_s},
                                                       {test::encodedImage(small, "png"), u"small.png"_s}});
        QCOMPARE(images.size(), 2);
        const QString text = recognized(images);
        QVERIFY2(text.startsWith(u"--- image 1 of 2 (photo.jpg) ---\n"_s), qPrintable(text));
        const qsizetype second = text.indexOf(u"--- image 2 of 2 (small.png) ---\n"_s);
        // The second header has to come after the first one, which starts at 0. The text is cut
        // there so that a word found in the wrong image does not count.
        QVERIFY2(second > 0, qPrintable(text));
        const QStringList first = boxTexts(text.left(second));
        QVERIFY2(indexOf(first, u"Wednesday"_s) >= 0 && indexOf(first, u"Wednesday"_s) < indexOf(first, u"Lab"_s),
                 qPrintable(text));
        QVERIFY2(indexOf(boxTexts(text.mid(second)), u"Friday"_s) >= 0, qPrintable(text));
    }

    void pdfPagesInOrder()
    {
        using namespace tst_timetable_recognition_detail;
        // Each page becomes an image of its own under the PDF's file name, so only the number in
        // the header tells the pages apart.
        const auto result = QCoro::waitFor(recognizeSources({{test::pdfDocument(2), u"week.pdf"_s}},
                                                            Recognition{TextRecognizer::system(), {u"en-US"_s}}));
        QVERIFY(result.value);
        const QString text = *result.value;
        const qsizetype second = text.indexOf(u"--- image 2 of 2 (week.pdf) ---\n"_s);
        QVERIFY2(text.startsWith(u"--- image 1 of 2 (week.pdf) ---\n"_s) && second > 0, qPrintable(text));
        QVERIFY2(text.left(second).contains(u"Page 1"_s) && text.mid(second).contains(u"Page 2"_s), qPrintable(text));
    }

    void transparentBackground()
    {
        using namespace tst_timetable_recognition_detail;
        // Transparent pixels have black as their colour, and QPainter draws in black by default.
        // If the alpha channel were simply dropped, the word would be black on black; it can be
        // read only when the picture is laid on a lighter ground.
        QImage image(1600, 600, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(test::fixtureFont(u"Liberation Sans"_s, 40));
        painter.drawText(QPoint(100, 300), u"Thursday"_s);
        // Painting must be finished before the image is handed on, because the painter still holds
        // it until then.
        painter.end();
        QVERIFY2(indexOf(boxTexts(recognized({{u"clear.png"_s, image}})), u"Thursday"_s) >= 0, "nothing read");
    }

    void blankImageIsNoText()
    {
        QImage blank(1600, 1600, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const auto result = QCoro::waitFor(recognize({{u"blank.png"_s, blank}}, Recognition::system()));
        QVERIFY(!result.value);
        // A picture without words is a failure of its own kind, not a success with an empty text,
        // so the reading step is not given nothing to work on.
        QCOMPARE(std::get<ImportError>(result.value.error()), ImportError::noText);
    }
};

PELKO_TEST(TimetableRecognitionTest)

#include "tst_timetable_recognition.moc"
