// The recognised text as the models read it, over scripted recognisers: the box line format, the reading order,
// the language choice, headers between images, and the failures that end a recognition.
#include "import_fixtures.h"
#include "support/test_registry.h"
#include "timetable/import/timetable_importer.h"

#include <QTest>
#include <clocale>

using namespace pelko;
using namespace pelko::TimetableImporter;
using namespace Qt::StringLiterals;

namespace tst_text_recognition_detail {

// A negative x1 stands for a box 0.1 wide, for tests in which the width plays no part. Mind the
// order: OCRBox takes x1 second, while here it comes last so that it can be left out.
OCRBox box(double x0, double y, double h, const QString &text, double x1 = -1)
{
    return OCRBox{x0, x1 < 0 ? x0 + 0.1 : x1, y, h, text};
}

QStringList texts(const QList<OCRBox> &boxes)
{
    QStringList result;
    for (const OCRBox &box : boxes)
        result.append(box.text);
    return result;
}

// The recogniser is shared, not handed over: the test keeps its own pointer and can afterwards ask
// which requests and image sizes arrived.
Recognition scripted(std::shared_ptr<test::ScriptedRecognizer> recognizer,
                     const QStringList &preferred = {u"en-GB"_s})
{
    return Recognition{std::move(recognizer), preferred};
}

// The default size has a shorter side above 1200, so recognition leaves it as it is and no
// enlarging disturbs the test.
QImage blank(QSize size = QSize(1600, 1600))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

using Observations = std::expected<QList<TextObservation>, TextRecognitionError>;

} // namespace tst_text_recognition_detail

// Makes the list type known to Qt's meta-type system, which carries the column of boxes in the
// reading order test. The macro has to stand outside any namespace, hence the full type name.
Q_DECLARE_METATYPE(QList<pelko::TimetableImporter::OCRBox>)

class TextRecognitionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineFormat_data()
    {
        QTest::addColumn<OCRBox>("box");
        QTest::addColumn<QString>("line");
        // Two decimals for x and y, three for the height, where small differences matter more.
        QTest::newRow("worked form") << OCRBox{0.08, 0.21, 0.11, 0.024, u"Monday"_s}
                                     << u"[x 0.08-0.21, y 0.11, h 0.024] Monday"_s;
        // The three blanks after the bracket are the separator and the two the text begins with.
        // 0.0125 has no exact binary form and is stored slightly above the tie, so it becomes
        // 0.013, unlike the exact ties in the next row.
        QTest::newRow("text kept as given") << OCRBox{0, 1, 0.5, 0.0125, u"  数学 A "_s}
                                            << u"[x 0.00-1.00, y 0.50, h 0.013]   数学 A "_s;
        // An exact tie rounds to even, as printf does.
        QTest::newRow("ties") << OCRBox{0.125, 0.375, 0.625, 0.0625, u"x"_s} << u"[x 0.12-0.38, y 0.62, h 0.062] x"_s;
    }
    void lineFormat()
    {
        QFETCH(OCRBox, box);
        // A decimal comma in the process's locale must not reach the text.
        const QByteArray previous = std::setlocale(LC_NUMERIC, nullptr);
        // The old name had to be copied into a byte array first, because this call may overwrite
        // the string setlocale returned. Where the German locale is not installed, the call
        // changes nothing and only the Qt default below is put to the test.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString line = lineText(box);
        // Both locales are reset before the comparison, since a failing QTEST leaves the function
        // at once and would carry the German settings into later tests.
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, previous.constData());
        QTEST(line, "line");
    }

    void readingOrder_data()
    {
        using tst_text_recognition_detail::box;
        QTest::addColumn<QList<OCRBox>>("boxes");
        QTest::addColumn<QStringList>("order");
        // The boxes are 0.005 apart in height, less than half their height of 0.02, so they form
        // one line and are ordered by x.
        QTest::newRow("one row, given right to left")
            << QList<OCRBox>{box(0.6, 0.10, 0.02, u"Tuesday"_s), box(0.1, 0.105, 0.02, u"Monday"_s)}
            << QStringList{u"Monday"_s, u"Tuesday"_s};
        QTest::newRow("slightly lower, further left: first in its line")
            << QList<OCRBox>{box(0.5, 0.100, 0.03, u"B"_s), box(0.2, 0.110, 0.03, u"A"_s),
                             box(0.1, 0.200, 0.03, u"C"_s)}
            << QStringList{u"A"_s, u"B"_s, u"C"_s};
        // The lower box lies further left, so it would come first if the two were taken for one
        // line.
        QTest::newRow("centres half the smaller height apart: two lines")
            << QList<OCRBox>{box(0.5, 0.10, 0.02, u"upper"_s), box(0.1, 0.11, 0.04, u"lower"_s)}
            << QStringList{u"upper"_s, u"lower"_s};
        // b is 0.008 below a, within half the height, 0.01. c is only 0.008 below b but 0.016
        // below a, so it starts a new line. Were each box compared with the one before it, a
        // slanting column would merge into one line and c, furthest left, would come first.
        QTest::newRow("compared with the line's first box only")
            << QList<OCRBox>{box(0.1, 0.100, 0.02, u"a"_s), box(0.3, 0.108, 0.02, u"b"_s),
                             box(0.0, 0.116, 0.02, u"c"_s)}
            << QStringList{u"a"_s, u"b"_s, u"c"_s};
        // Half the height would be only 0.001, so a least tolerance of 0.004 applies: 0.0035 apart
        // is still one line, 0.009 is not.
        QTest::newRow("tiny boxes: within 0.004")
            << QList<OCRBox>{box(0.5, 0.1000, 0.002, u"right"_s), box(0.1, 0.1035, 0.002, u"left"_s),
                             box(0.0, 0.1090, 0.002, u"next"_s)}
            << QStringList{u"left"_s, u"right"_s, u"next"_s};
        // The sort has to be stable, or the order of boxes at the same place could differ from run
        // to run.
        QTest::newRow("equal keys keep their order")
            << QList<OCRBox>{box(0.1, 0.1, 0.02, u"first"_s), box(0.1, 0.1, 0.02, u"second"_s)}
            << QStringList{u"first"_s, u"second"_s};
    }
    void readingOrder()
    {
        QFETCH(QList<OCRBox>, boxes);
        QTEST(tst_text_recognition_detail::texts(TimetableImporter::readingOrder(boxes)), "order");
    }

    void ocrLinesSkipBlankCandidates()
    {
        // The first observation holds only spaces and the second has no candidate at all; both
        // give no line.
        const QStringList lines = ocrLines({test::observation(0.5, 0.1, 0.2, 0.02, u"   "_s),
                                            TextObservation{QRectF(0.1, 0.1, 0.1, 0.02), std::nullopt},
                                            test::observation(0.1, 0.1, 0.2, 0.02, u" \tMon "_s),
                                            test::observation(0.1, 0.5, 0.2, 0.02, u"\n"_s)});
        // Blanks around a kept text are not trimmed, and a lone line break counts as text. The
        // right edge is x plus width: 0.10 + 0.20.
        QCOMPARE(lines, (QStringList{u"[x 0.10-0.30, y 0.10, h 0.020]  \tMon "_s,
                                     u"[x 0.10-0.30, y 0.50, h 0.020] \n"_s}));
    }

    void languages_data()
    {
        QTest::addColumn<QStringList>("supported");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("automatic");
        // The order matters: where further languages are added, they follow the order of this
        // list.
        const QStringList all{u"en-US"_s, u"zh-Hans"_s, u"zh-Hant"_s, u"ja-JP"_s, u"ko-KR"_s, u"fr-FR"_s,
                              u"de-DE"_s, u"es-ES"_s, u"it-IT"_s, u"pt-BR"_s, u"nl-NL"_s, u"ru-RU"_s,
                              u"vi-VN"_s, u"id-ID"_s};
        // The region is ignored when matching: zh-Hans-CN finds zh-Hans, and en-GB finds en-US.
        // With Chinese preferred, automatic detection is off.
        QTest::newRow("Chinese (Simplified, China), English (UK)")
            << all << QStringList{u"zh-Hans-CN"_s, u"en-GB"_s} << QStringList{u"zh-Hans"_s, u"en-US"_s} << false;
        // Without a script in the tag the region decides, and Taiwan means traditional characters.
        // English is added although it was not preferred.
        QTest::newRow("Chinese, Taiwan, no script")
            << all << QStringList{u"zh-TW"_s} << QStringList{u"zh-Hant"_s, u"en-US"_s} << false;
        QTest::newRow("Chinese, Hong Kong, underscores")
            << all << QStringList{u"zh_HK"_s} << QStringList{u"zh-Hant"_s, u"en-US"_s} << false;
        // The two preferred languages lead, English follows, then others from the supported list.
        // Chinese, Japanese and Korean stay out, and detection is automatic.
        QTest::newRow("German then French: every Latin language, vi-VT never matches")
            << all << QStringList{u"de-AT"_s, u"fr-CA"_s}
            << QStringList{u"de-DE"_s, u"fr-FR"_s, u"en-US"_s, u"es-ES"_s, u"it-IT"_s, u"pt-BR"_s, u"nl-NL"_s,
                           u"ru-RU"_s, u"id-ID"_s}
            << true;
        // zh-CN is third and therefore dropped, although zh-Hans is supported. A bare "ja" still
        // finds ja-JP.
        QTest::newRow("three preferred: the first two only")
            << QStringList{u"en-US"_s, u"ja-JP"_s, u"ko-KR"_s, u"zh-Hans"_s}
            << QStringList{u"ja"_s, u"ko-KR"_s, u"zh-CN"_s} << QStringList{u"ja-JP"_s, u"ko-KR"_s, u"en-US"_s}
            << false;
        // No supported language suits an English reader, and Chinese is not forced on them: the
        // list stays empty and detection is automatic.
        QTest::newRow("only Chinese installed")
            << QStringList{u"zh-Hans"_s} << QStringList{u"en-US"_s} << QStringList{} << true;
        QTest::newRow("nothing supported: recogniser's default")
            << QStringList{} << QStringList{u"zh-Hans-CN"_s} << QStringList{} << true;
        // Simplified Chinese is installed but not preferred, so it is not requested.
        QTest::newRow("this machine: English and Simplified Chinese")
            << QStringList{u"en-US"_s, u"zh-Hans"_s} << QStringList{u"en-US"_s}
            << QStringList{u"en-US"_s} << true;
    }
    void languages()
    {
        QFETCH(QStringList, supported);
        QFETCH(QStringList, preferred);
        const TextRecognitionRequest request = recognitionRequest(supported, preferred);
        QTEST(request.recognitionLanguages, "languages");
        QTEST(request.automaticallyDetectsLanguage, "automatic");
    }

    void headersOnlyBetweenSeveralImages()
    {
        using namespace tst_text_recognition_detail;
        // Tuesday is given before Monday on purpose: the expected text has them the other way
        // round, which shows that the reading order is applied during recognition.
        auto recognizer = std::make_shared<test::ScriptedRecognizer>(
            QStringList{u"en-US"_s}, [](int index) -> Observations {
                // The second image of the two has no text; every other image has the two weekdays.
                if (index != 1)
                    return QList<TextObservation>{test::observation(0.31, 0.11, 0.14, 0.024, u"Tuesday"_s),
                                                  test::observation(0.08, 0.11, 0.13, 0.024, u"Monday"_s)};
                return QList<TextObservation>{};
            });
        const auto two = QCoro::waitFor(recognize({{u"week.pdf"_s, blank()}, {u"week.pdf"_s, blank()}},
                                                  scripted(recognizer)));
        // The error is read only when there is one; its description then appears in the test's
        // output instead of a bare failure.
        if (!two.value)
            QFAIL(qPrintable(description(two.value.error())));
        // Both images have the same name, so the running number tells them apart. An image without
        // text keeps its header and an empty line, so the count in the headers still holds.
        QCOMPARE(two.value.value(), u"--- image 1 of 2 (week.pdf) ---\n"
                                    u"[x 0.08-0.21, y 0.11, h 0.024] Monday\n"
                                    u"[x 0.31-0.45, y 0.11, h 0.024] Tuesday\n"
                                    u"--- image 2 of 2 (week.pdf) ---\n"
                                    u"\n"_s);
        // en-GB was preferred and only en-US is supported, so the request names en-US and leaves
        // detection on.
        QCOMPARE(recognizer->requests().front(), (TextRecognitionRequest{{u"en-US"_s}, true}));

        const auto one = QCoro::waitFor(recognize({{u"week.png"_s, blank()}}, scripted(recognizer)));
        if (!one.value)
            QFAIL(qPrintable(description(one.value.error())));
        // With a single image there is nothing to tell apart, and the text starts with the first
        // box.
        QCOMPARE(one.value.value(), u"[x 0.08-0.21, y 0.11, h 0.024] Monday\n[x 0.31-0.45, y 0.11, h 0.024] Tuesday\n"_s);
    }

    void smallImagesAreEnlargedBeforeRecognition()
    {
        // An empty list of supported languages is allowed; recognition then goes ahead without
        // naming any.
        auto recognizer = std::make_shared<test::ScriptedRecognizer>(QStringList{}, [](int) {
            return tst_text_recognition_detail::Observations{QList<TextObservation>{test::observation(0, 0, 1, 1, u"Mon 9:00"_s)}};
        });
        const auto result = QCoro::waitFor(recognize({{u"a.png"_s, tst_text_recognition_detail::blank(QSize(1000, 800))},
                                                      {u"b.png"_s, tst_text_recognition_detail::blank(QSize(1200, 1300))}},
                                                     tst_text_recognition_detail::scripted(recognizer)));
        QVERIFY(result.value);
        // The sizes are those the recogniser received: the first image was doubled, while the
        // second has a shorter side of 1200 and came through unchanged.
        QCOMPARE(recognizer->sizes(), (QList<QSize>{QSize(2000, 1600), QSize(1200, 1300)}));
    }

    void tooLittleTextIsNoText_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<bool>("noText");
        QTest::newRow("nothing recognised") << QStringList{} << true;
        // Blank candidates give no lines, so this ends like an image on which nothing was
        // recognised.
        QTest::newRow("only blanks") << QStringList{u"  "_s, u"\t"_s} << true;
        // The line reads "[x 0.10-0.20, y 0.10, h 0.100] ab". The position is part of the text
        // that is judged, so even two letters are enough.
        QTest::newRow("one short word still carries its position") << QStringList{u"ab"_s} << false;
    }
    void tooLittleTextIsNoText()
    {
        QFETCH(QStringList, candidates);
        auto recognizer = std::make_shared<test::ScriptedRecognizer>(QStringList{}, [candidates](int) {
            QList<TextObservation> observations;
            for (const QString &candidate : candidates)
                observations.append(test::observation(0.1, 0.1, 0.1, 0.1, candidate));
            return tst_text_recognition_detail::Observations{observations};
        });
        const auto result = QCoro::waitFor(recognize({{u"a.png"_s, tst_text_recognition_detail::blank()}},
                                                     tst_text_recognition_detail::scripted(recognizer)));
        QFETCH(bool, noText);
        // The order of the two conditions matters: error() may be called only when there is no
        // value. std::get throws if the error is of the other kind, so a recogniser failure cannot
        // pass for missing text.
        QCOMPARE(!result.value && std::get<ImportError>(result.value.error()) == ImportError::noText, noText);
    }

    void recogniserFailureEndsTheRecognition()
    {
        auto recognizer = std::make_shared<test::ScriptedRecognizer>(QStringList{}, [](int index) -> tst_text_recognition_detail::Observations {
            // Only the second of the three images fails, so there is text before the failure and
            // an image still waiting after it.
            if (index == 1)
                return std::unexpected(TextRecognitionError{u"engine refused"_s});
            return QList<TextObservation>{test::observation(0.1, 0.1, 0.2, 0.1, u"Monday"_s)};
        });
        const QImage image = tst_text_recognition_detail::blank();
        const auto result = QCoro::waitFor(recognize({{u"a"_s, image}, {u"b"_s, image}, {u"c"_s, image}},
                                                     tst_text_recognition_detail::scripted(recognizer)));
        QVERIFY(!result.value);
        // The recogniser's own error comes through unchanged, and the text already read from the
        // first image is not returned in its place.
        QCOMPARE(std::get<TextRecognitionError>(result.value.error()), TextRecognitionError{u"engine refused"_s});
        // Two sizes mean two calls: the third image was never handed to the recogniser.
        QCOMPARE(recognizer->sizes().size(), 2);
    }
};

PELKO_TEST(TextRecognitionTest)

#include "tst_text_recognition.moc"
