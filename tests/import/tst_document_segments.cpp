/*
 * Checks how a document becomes transcript lines: from text in memory through plainTextSegments,
 * and from bytes on disk through readDocumentSegments, which gives an error when it has no lines
 * to return. Slots ending in _data supply rows, and Qt Test runs the slot of the same name once
 * per row. The error texts depend on the application language, which is shared state, so init and
 * cleanup set and reset it around each run.
 */
#include "core/app_language.h"
#include "core/grapheme_text.h"
#include "import/document_segments.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

class DocumentSegmentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::en); }
    void cleanup() { AppLanguage::resetForTesting(); }

    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("lengths"); // characters per line

        const QString sentence = u"This sentence is exactly fifty characters long ok."_s; // 50
        QTest::newRow("paragraphs") << u"One.\r\n\r\n  Two.  \n\t\nThree."_s << QList<qsizetype>{4, 4, 6};
        QTest::newRow("500 stays whole") << sentence.repeated(10) << QList<qsizetype>{500};
        // Nine sentences and the spaces between them make 9 × 50 + 8 = 458 characters; a tenth
        // would make 509, past the limit of 500. The other three make 3 × 50 + 2 = 152, since the
        // spaces at the cut and at the end are dropped.
        QTest::newRow("cut at sentence ends") << QString(sentence + u' ').repeated(12)
                                              << QList<qsizetype>{458, 152};
        // With no sentence end to cut at, the text is cut hard at the limit.
        QTest::newRow("no sentence end") << QString(1200, u'x') << QList<qsizetype>{500, 500, 200};
        // Counted as a reader sees them: a flag is one character of four code units, never cut in half.
        QTest::newRow("flags") << u"\U0001F1E8\U0001F1F3"_s.repeated(501) << QList<qsizetype>{500, 1};
        QTest::newRow("blank") << u"  \n\n\t "_s << QList<qsizetype>{};
    }
    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, lengths);
        const QList<TranscriptSegment> segments = plainTextSegments(text, kDocumentLineCharacters);
        QList<qsizetype> measured;
        for (const TranscriptSegment &segment : segments) {
            measured.append(graphemeCount(segment.text));
            // Plain text carries no times, speakers or pages, so these must stay unset.
            QVERIFY(!segment.start && !segment.speaker && !segment.page);
        }
        QCOMPARE(measured, lengths);
    }

    void readFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("lines");  // -1: fails
        // Rows that succeed hold 0 here, and readFile does not look at it for them.
        QTest::addColumn<int>("error");
        QTest::newRow("text") << QByteArray("Hello.\nWorld.") << u"text"_s << 2 << 0;
        QTest::newRow("pasted") << QByteArray("你好。") << u"pasted"_s << 1 << 0;
        QTest::newRow("only blanks") << QByteArray(" \n \n") << u"text"_s << -1 << int(DocumentParseError::emptyContent);
        // These bytes never occur in UTF-8, so decoding fails. The blank file above decodes and is
        // then found empty, hence the different error.
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\xfa") << u"text"_s << -1
                                   << int(DocumentParseError::unreadable);
        QTest::newRow("pdf not yet") << QByteArray("%PDF-1.4") << u"pdf"_s << -1 << int(DocumentParseError::unreadable);
        QTest::newRow("word not yet") << QByteArray("PK") << u"docx"_s << -1 << int(DocumentParseError::unreadable);
        // The cue is well formed, so the refusal comes from the kind and not from the content.
        QTest::newRow("subtitles not yet") << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nHi\n") << u"subtitle"_s
                                           << -1 << int(DocumentParseError::unreadable);
        QTest::newRow("media gives nothing") << QByteArray("RIFF") << u"audio"_s << -1
                                             << int(DocumentParseError::emptyContent);
    }
    void readFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(int, lines);
        QFETCH(int, error);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"document"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed first, so that buffered bytes are on disk before the path is read.
        file.close();

        // The kind comes from the row, as the file name has no extension. The result of fromRaw is
        // dereferenced unchecked, so a new row needs a raw name it knows.
        const auto read = readDocumentSegments(path, *SourceKind::fromRaw(kind));
        if (lines < 0) {
            QVERIFY(!read);
            QCOMPARE(int(read.error()), error);
            return;
        }
        QVERIFY(read);
        QCOMPARE(read->size(), lines);
        for (qsizetype i = 0; i < read->size(); ++i)
            QCOMPARE(read->at(i).id, i);
    }

    void descriptions()
    {
        QCOMPARE(description(DocumentParseError::emptyContent), u"No readable text was found in the file."_s);
        // The text follows the switch at once, with no new object made; cleanup undoes the switch.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(description(DocumentParseError::emptyContent), u"文件里没有可识别的文字。"_s);
        QCOMPARE(description(DocumentParseError::unreadable), u"无法读取文件内容。"_s);
        QCOMPARE(description(DocumentParseError::invalidDocx),
                 u"Word 文件格式无法解析，请确认是 .docx（不是旧版 .doc）。"_s);
        QCOMPARE(description(DocumentParseError::unsupportedCompression), u"Word 文件使用了不支持的压缩方式。"_s);
        QCOMPARE(description(DocumentParseError::scannedPDF),
                 u"这个 PDF 没有可选中的文字（可能是扫描件），暂不支持 OCR。"_s);
    }
};

PELKO_TEST(DocumentSegmentsTest)
#include "tst_document_segments.moc"
