// Reading imported documents: Word archives made byte by byte (and one by the zip program), hostile archives that
// must end in an error within bounded memory, PDFs written here, text files in several encodings, and the choice
// between subtitles and plain text.
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "docx_fixture.h"
#include "import/document_importer.h"
#include "import/docx_archive.h"
#include "support/hang_limit.h"
#include "support/pdf_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;
using pelko::DocumentImporter;
using pelko::DocumentParseError;
using pelko::SourceKind;
using pelko::TranscriptSegment;
using pelko::test::ZipEntry;

namespace pelko::tst_document_importer_detail {

// Writes `bytes` to `name` inside `folder` and returns the full path. The QFile closes as it goes
// out of scope, so the content is on disk before a reader opens the path. QFile makes no
// directories, so a name with a folder in it needs that folder first, as in archiveMadeByZip().
// `folder` must outlive the use of the path, since QTemporaryDir deletes its content when it is
// destroyed.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Takes the number from the first status line that starts with `field`, or gives -1 when there is
// none. The caller passes the colon too, so that a longer field name cannot match: for "VmRSS:"
// the line "VmRSS:   5120 kB" is cut to "5120 kB" and gives 5120.
qint64 statusKilobytes(const QByteArray &field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read to its end in one go and then
    // split.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// How far the process's peak memory rose, in bytes, while `work` ran: the kernel's peak is reset to the present
// size first.
template<typename Work>
qint64 peakGrowth(Work work)
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    // QFile buffers the write, and closing it hands the byte to the kernel. Without this the reset
    // would come only when `clear` is destroyed, after `work` had run, and the result would
    // include peaks from earlier tests.
    clear.close();
    const qint64 before = statusKilobytes("VmRSS:");
    work();
    // The status values are in kB: a peak of 30720 over a start of 20480 gives 10240 * 1024 =
    // 10485760 bytes.
    return (statusKilobytes("VmHWM:") - before) * 1024;
}

QStringList texts(const QList<TranscriptSegment> &segments)
{
    QStringList result;
    for (const TranscriptSegment &segment : segments)
        result.append(segment.text);
    return result;
}

// One paragraph for each thing the reader must handle: a tab, a line break and a preserved
// trailing space in one run, a table cell, an XML entity, a paragraph of blanks, a text box whose
// paragraph is nested in another one, and a field instruction, which is not text of the document.
const QString kParagraphs = u"<w:p><w:r><w:t>Intro</w:t><w:tab/><w:t>tabbed</w:t><w:br/>"
                            "<w:t xml:space=\"preserve\">second line </w:t></w:r></w:p>"
                            "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Cell A</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                            "<w:p><w:r><w:t>&amp; more</w:t></w:r></w:p>"
                            "<w:p><w:r><w:t>   </w:t></w:r></w:p>"
                            "<w:p><w:r><w:pict><v:textbox xmlns:v=\"urn:v\"><w:txbxContent><w:p><w:r><w:t>Boxed</w:t>"
                            "</w:r></w:p></w:txbxContent></v:textbox></w:pict></w:r></w:p>"
                            "<w:p><w:r><w:instrText>PAGE</w:instrText></w:r></w:p>"_s;
// In document order. The space after "second line" is trimmed, the blank paragraph and the PAGE
// instruction leave no entry, and the paragraph around the text box adds none beside "Boxed".
const QStringList kExpected{u"Intro\ttabbed\nsecond line"_s, u"Cell A"_s, u"& more"_s, u"Boxed"_s};

// The sound main part that the rows below start from, each changing one aspect of it. With
// `deflated` false zipArchive() copies the content unchanged, which lets a row supply bytes that
// are already encoded and set `method` itself.
ZipEntry documentEntry(bool deflated = true)
{
    ZipEntry entry;
    entry.name = u"word/document.xml"_s;
    entry.content = test::wordDocument(kParagraphs);
    entry.deflated = deflated;
    return entry;
}

// A well-formed part that must not be read: its HEADER text is missing from kExpected, so a reader
// that took the wrong entry would fail. Rows put it before or after the main part, so position
// cannot decide.
ZipEntry headerEntry()
{
    return ZipEntry{u"word/header1.xml"_s, test::wordDocument(u"<w:p><w:r><w:t>HEADER</w:t></w:r></w:p>"_s)};
}

} // namespace pelko::tst_document_importer_detail

class DocumentImporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() before each test function and each data row, so the English text
    // expected at the start of descriptions() does not depend on the language an earlier test
    // applied.
    void init() { pelko::AppLanguage::applyLive(pelko::AppLanguage::en); }
    void cleanup() { pelko::AppLanguage::resetForTesting(); }

    void wordArchives_data()
    {
        using namespace pelko::tst_document_importer_detail;
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("error"); // -1: reads the paragraphs

        QTest::newRow("deflated") << pelko::test::zipArchive({headerEntry(), documentEntry()}) << -1;
        QTest::newRow("stored") << pelko::test::zipArchive({documentEntry(false), headerEntry()}) << -1;
        ZipEntry described = documentEntry();
        described.dataDescriptor = true;
        QTest::newRow("data descriptor") << pelko::test::zipArchive({headerEntry(), described}) << -1;
        // The end record has 22 fixed bytes and a 16-bit comment length, so with the longest
        // comment it starts 22 + 65535 = 65557 bytes before the end of the file. That is the
        // furthest back a reader has to search.
        QTest::newRow("longest comment") << pelko::test::zipArchive({documentEntry()}, QByteArray(65535, 'c')) << -1;
        // One byte more after the comment puts the end record 65558 bytes from the end, beyond
        // what any comment length can account for.
        QTest::newRow("end record out of reach")
            << QByteArray(pelko::test::zipArchive({documentEntry()}, QByteArray(65535, 'c')) + 'c')
            << int(DocumentParseError::invalidDocx);

        ZipEntry otherCase = documentEntry();
        otherCase.name = u"Word/document.xml"_s;
        QTest::newRow("name in other case") << pelko::test::zipArchive({otherCase}) << int(DocumentParseError::invalidDocx);
        // One byte less than the 22 of an end record, so not even an empty archive fits.
        QTest::newRow("21 bytes") << QByteArray(21, 'P') << int(DocumentParseError::invalidDocx);
        QByteArray oldWord("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        oldWord += QByteArray(4088, '\0');
        QTest::newRow(".doc") << oldWord << int(DocumentParseError::invalidDocx);
        // A 32-bit size of 0xFFFFFFFF says that the real size is in a ZIP64 extra field.
        // zipArchive() writes no extra field in the directory, so there is no size to find.
        ZipEntry zip64 = documentEntry();
        zip64.declaredCompressed = 0xFFFFFFFF;
        zip64.declaredUncompressed = 0xFFFFFFFF;
        QTest::newRow("ZIP64 markers") << pelko::test::zipArchive({zip64}) << int(DocumentParseError::invalidDocx);
        // The name is 17 bytes long, so the data would start at least 30 + 17 = 47 bytes after the
        // offset. In 32 bits 0xFFFFFFF0 + 47 wraps round to 31, which lies inside the archive;
        // only a wider sum shows that it is past the end.
        ZipEntry farOffset = documentEntry();
        farOffset.declaredOffset = 0xFFFFFFF0; // plus the header and name lengths, past 4 GiB
        QTest::newRow("local header past the end")
            << pelko::test::zipArchive({farOffset}) << int(DocumentParseError::invalidDocx);
        QByteArray directoryPastEnd = pelko::test::zipArchive({documentEntry()});
        // The end record closes with the 4-byte directory offset and the 2-byte comment length, so
        // the offset sits 6 bytes from the end. This holds only because this archive has no
        // comment.
        qToLittleEndian<quint32>(0xFFFFFF00, directoryPastEnd.data() + directoryPastEnd.size() - 6);
        QTest::newRow("directory past the end") << directoryPastEnd << int(DocumentParseError::invalidDocx);

        for (const bool deflated : {false, true}) {
            // Built as stored in both rounds so that zipArchive() leaves the scrambled bytes
            // alone; the method number is then set by hand.
            ZipEntry encrypted = documentEntry(false);
            encrypted.encrypted = true;
            encrypted.method = deflated ? 8 : 0;
            // The key byte changes with the position: the first character '<' (0x3C) becomes 0x3C
            // ^ 0x5A = 0x66. zipArchive() takes the CRC after this, so the checksum matches the
            // scrambled bytes and cannot be what gives the entry away.
            for (qsizetype i = 0; i < encrypted.content.size(); ++i)
                encrypted.content[i] = char(encrypted.content.at(i) ^ (0x5A + 31 * i));
            QTest::addRow("encrypted, %s", deflated ? "deflated" : "stored")
                << pelko::test::zipArchive({encrypted}) << int(DocumentParseError::invalidDocx);
        }
        // The bytes are plain XML and only the method number names bzip2. A method the reader does
        // not know has an error of its own, apart from a damaged file.
        ZipEntry bzip2 = documentEntry(false);
        bzip2.method = 12;
        QTest::newRow("bzip2") << pelko::test::zipArchive({bzip2}) << int(DocumentParseError::unsupportedCompression);
        // zipArchive() computes sizes and CRC from the new content, so the archive itself is sound
        // and the unclosed XML is the only thing wrong.
        ZipEntry broken = documentEntry();
        broken.content = "<w:document><w:p>";
        QTest::newRow("XML cut short") << pelko::test::zipArchive({broken}) << int(DocumentParseError::invalidDocx);
        // Valid XML with nothing but a space and an empty paragraph: this must be reported as a
        // document without text, not as a broken one.
        ZipEntry blank = documentEntry();
        blank.content = pelko::test::wordDocument(u"<w:p><w:r><w:t> </w:t></w:r></w:p><w:p/>"_s);
        QTest::newRow("only blank paragraphs")
            << pelko::test::zipArchive({blank}) << int(DocumentParseError::emptyContent);
    }
    void wordArchives()
    {
        using namespace pelko::tst_document_importer_detail;
        QFETCH(QByteArray, archive);
        QFETCH(int, error);
        QTemporaryDir folder;
        const QString path = writeFile(folder, u"lecture.docx"_s, archive);
        const DocumentImporter::Segments segments = DocumentImporter::segments(path, SourceKind::docx);
        if (error >= 0) {
            // QVERIFY returns from the test when it fails, so error() is not called on a result
            // that holds segments.
            QVERIFY(!segments);
            QCOMPARE(int(segments.error()), error);
            return;
        }
        QCOMPARE(DocumentImporter::docxParagraphs(path).value_or(QStringList()), kExpected);
        // The line break splits the first paragraph into two lines, which running text joins again.
        QVERIFY(segments);
        QCOMPARE(texts(*segments),
                 (QStringList{u"Intro\ttabbed second line"_s, u"Cell A"_s, u"& more"_s, u"Boxed"_s}));
        // Ids count from 0, so the last of the four segments has 3.
        QCOMPARE(segments->last().id, 3);
    }

    // Reads an archive that zipArchive() did not write, so the reader is not tested against that
    // function's idea of the format alone. It needs the `zip` program on the path; without it the
    // wait fails, and so does the test.
    void archiveMadeByZip()
    {
        using namespace pelko::tst_document_importer_detail;
        QTemporaryDir folder;
        QDir(folder.path()).mkpath(u"word"_s);
        writeFile(folder, u"word/document.xml"_s, pelko::test::wordDocument(kParagraphs));
        writeFile(folder, u"[Content_Types].xml"_s, "<Types/>");
        QProcess zip;
        // Run inside the folder with relative names, so that the entry is called exactly
        // "word/document.xml", the name the reader looks for.
        zip.setWorkingDirectory(folder.path());
        zip.start(u"zip"_s, {u"-q"_s, u"-r"_s, u"notes.docx"_s, u"[Content_Types].xml"_s, u"word"_s});
        QVERIFY(zip.waitForFinished(pelko::test::kHangLimitMs));
        QCOMPARE(zip.exitCode(), 0);
        QCOMPARE(DocumentImporter::docxParagraphs(folder.filePath(u"notes.docx"_s)).value_or(QStringList()),
                 kExpected);
    }

    // What an archive declares never decides how much is allocated: a 70 MiB declaration is refused before any
    // allocation, and a small stream that inflates to gigabytes stops at its buffer.
    void hostileSizesStayBounded_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<qint64>("limit");
        ZipEntry declared = pelko::tst_document_importer_detail::documentEntry();
        // Only the directory's number is raised; the stream stays small. A buffer of 70 MiB, once
        // filled, would go well over this row's limit of 16 MiB.
        declared.declaredUncompressed = 70 * 1024 * 1024;
        QTest::newRow("70 MiB declared") << pelko::test::zipArchive({declared}) << qint64(16 * 1024 * 1024);

        // The content is already a raw deflate stream, so it is passed as stored, to keep
        // zipArchive() from deflating it again, and then labelled with method 8. It inflates to 2
        // GiB while the directory declares 4096 bytes.
        ZipEntry bomb = pelko::tst_document_importer_detail::documentEntry(false);
        bomb.method = 8;
        bomb.content = pelko::test::deflatedZeros(qint64(2) << 30);
        bomb.declaredUncompressed = 4096;
        QTest::newRow("deflate bomb") << pelko::test::zipArchive({bomb}) << qint64(100 * 1024 * 1024);
    }
    void hostileSizesStayBounded()
    {
        QFETCH(QByteArray, archive);
        QFETCH(qint64, limit);
        std::expected<std::optional<QByteArray>, DocumentParseError> entry;
        // The archive was built by the data function and is resident before the measurement
        // starts, so the growth is that of reading the entry, not of making the test data.
        const qint64 growth =
            pelko::tst_document_importer_detail::peakGrowth([&] { entry = pelko::DocxArchive::entry(u"word/document.xml"_s, archive); });
        // A failed measurement gives -1, which would pass the limit check below; this line makes
        // it a failure.
        QVERIFY(growth >= 0);
        QVERIFY2(growth < limit, QByteArray::number(growth).constData());
        // The bomb's zeros are no document either.
        QVERIFY(!entry || !pelko::DocumentImporter::docxParagraphs(**entry));
        QTemporaryDir folder;
        const QString path = pelko::tst_document_importer_detail::writeFile(folder, u"bomb.docx"_s, archive);
        QCOMPARE(DocumentImporter::segments(path, SourceKind::docx).error(), DocumentParseError::invalidDocx);
    }

    void pdfs()
    {
        using namespace pelko::tst_document_importer_detail;
        QTemporaryDir folder;
        const auto writePdf = [&folder](const QString &name, const QList<std::function<void(QPainter &)>> &pages) {
            const QString path = folder.filePath(name);
            QPdfWriter writer(path);
            // At 72 dots per inch one painter unit is one point.
            writer.setResolution(72);
            QPainter painter(&writer);
            for (qsizetype i = 0; i < pages.size(); ++i) {
                // A QPdfWriter already starts on its first page, so a new page is asked for only
                // between pages; one before the first would leave a blank page in front and shift
                // the page numbers checked below.
                if (i > 0)
                    writer.newPage();
                pages[i](painter);
            }
            painter.end();
            return path;
        };
        // Returns a page painter for one line of text. The inner lambda copies `line`, because it
        // runs inside writePdf(), after the argument of this call is gone.
        const auto text = [](const QString &line) {
            return [line](QPainter &painter) {
                painter.setFont(QFont(u"DejaVu Sans"_s, 14));
                painter.drawText(QPointF(72, 100), line);
            };
        };
        const QString three = writePdf(u"three.pdf"_s, {text(u"The first page speaks."_s), text(u"Then the second."_s),
                                                         text(u"And the third ends it."_s)});
        const DocumentImporter::Segments read = DocumentImporter::segments(three, SourceKind::pdf);
        QVERIFY(read);
        QCOMPARE(read->size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            // Pages count from 1 and ids from 0, so the second page's segment has page 2 and id 1.
            QCOMPARE(read->at(i).page, std::optional<qint64>(i + 1));
            QCOMPARE(read->at(i).id, i);
        }
        QCOMPARE(read->at(1).text, u"Then the second."_s);
        // A reader whose caller gave up reads no further page.
        const pelko::CancelToken stop;
        // Cancelled before the call, so the outcome does not depend on timing. Giving up is
        // reported as timedOut.
        stop.cancel();
        QCOMPARE(DocumentImporter::segments(three, SourceKind::pdf, stop).error(), DocumentParseError::timedOut);

        // Pages that hold a picture and no text must give scannedPDF, which is kept apart from the
        // emptyContent of a document without pages.
        QImage picture(200, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const auto image = [picture](QPainter &painter) { painter.drawImage(QPointF(72, 72), picture); };
        const QString scanned = writePdf(u"scanned.pdf"_s, {image, image});
        QCOMPARE(DocumentImporter::segments(scanned, SourceKind::pdf).error(), DocumentParseError::scannedPDF);
        // description() needs no qualifier: argument-dependent lookup finds it through the
        // namespace of the error type.
        QCOMPARE(description(DocumentParseError::scannedPDF),
                 pelko::appLocalized(u"这个 PDF 没有可选中的文字（可能是扫描件），暂不支持 OCR。"_s));

        QFile whole(three);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // A PDF keeps its cross-reference data and trailer at the end, so the first third of the
        // file lacks what is needed to find its pages.
        const QString truncated = writeFile(folder, u"truncated.pdf"_s, whole.read(whole.size() / 3));
        QCOMPARE(DocumentImporter::segments(truncated, SourceKind::pdf).error(), DocumentParseError::unreadable);

        // A document that opens but has no page holds no text, which is not a file that cannot be read.
        const QString pageless = writeFile(folder, u"pageless.pdf"_s, pelko::test::textPdf());
        QCOMPARE(DocumentImporter::segments(pageless, SourceKind::pdf).error(), DocumentParseError::emptyContent);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8") << QByteArray("na\xC3\xAFve") << u"naïve"_s;
        // The UTF-16 rows contain zero bytes, where a QByteArray made from a plain literal would
        // stop, so the length is given: 2 bytes of byte order mark and 4 characters of 2 bytes
        // make 10.
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\x00G\x00r\x00\xFC\x4F\x60", 10) << u"Grü你"_s;
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFEG\x00r\x00\xFC\x00\x60\x4F", 10) << u"Grü你"_s;
        // There is no byte order mark, and the bytes are not valid UTF-8: 0xC4 would need a
        // continuation byte after it, and 0xE3 is not one.
        QTest::newRow("GB 18030") << QByteArray("\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\xA1\xA3")
                                  << u"你好，世界。"_s;
        // A final 0xE9 starts a longer sequence in both UTF-8 and GB 18030 and nothing follows it,
        // so neither can decode the text and the single-byte encoding is left.
        QTest::newRow("Windows-1252") << QByteArray("caf\xE9") << u"café"_s;
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir folder;
        const QString path = pelko::tst_document_importer_detail::writeFile(folder, u"text.txt"_s, bytes);
        QCOMPARE(DocumentImporter::readText(path).value_or(QString()), text);
    }

    // A timing inside a text file makes it subtitles only when the cues hold at least half of the text; pasted
    // text with a timing anywhere is always subtitles.
    void subtitlesOrText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");      // -1: reads
        QTest::addColumn<bool>("subtitles"); // the lines carry times
        const QByteArray cues = "1\n00:00:01,000 --> 00:00:02,000\nHello there.\n\n"
                                "2\n00:00:02,000 --> 00:00:03,500\nGeneral notes follow.\n\n";
        // 46 times 43 characters is 1978, against 33 characters of cue text and 101 for the whole
        // cue block, so the cues hold far less than half and the file reads as plain text without
        // times.
        const QByteArray prose = QByteArray("Prose goes on about many things at length. ").repeated(46);
        QTest::newRow("mostly prose in .txt") << u"notes.txt"_s << u"text"_s << cues + prose << -1 << false;
        // WebVTT writes a dot before the milliseconds where SubRip has a comma. The cue texts
        // contain no comma, so only the timings change.
        QTest::newRow("clean WebVTT in .md") << u"notes.md"_s << u"text"_s
                                             << QByteArray("WEBVTT\n\n") + QByteArray(cues).replace(',', '.') << -1
                                             << true;
        QTest::newRow("SubRip file") << u"talk.srt"_s << u"subtitle"_s << cues << -1 << true;
        QTest::newRow("arrow without timing") << u"a.txt"_s << u"text"_s << QByteArray("a --> b") << -1 << false;
        QTest::newRow("blank text") << u"b.txt"_s << u"text"_s << QByteArray(" \n\t\n")
                                    << int(DocumentParseError::emptyContent) << false;
        QTest::newRow("audio") << u"c.mp3"_s << u"audio"_s << QByteArray("ID3") << int(DocumentParseError::emptyContent)
                               << false;
    }
    void subtitlesOrText()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        QFETCH(bool, subtitles);
        QTemporaryDir folder;
        const QString path = pelko::tst_document_importer_detail::writeFile(folder, name, bytes);
        // The kind is dereferenced unchecked, so the raw names in the rows must be ones that
        // SourceKind knows.
        const DocumentImporter::Segments read = DocumentImporter::segments(path, *SourceKind::fromRaw(kind));
        if (error >= 0) {
            QCOMPARE(int(read.error()), error);
            return;
        }
        QVERIFY(read);
        QCOMPARE(read->first().start.has_value(), subtitles);
        // Ids run on from 0 without gaps, whichever way the text was split.
        QCOMPARE(read->last().id, read->size() - 1);
    }

    void pastedText()
    {
        QCOMPARE(DocumentImporter::segments(u" \n\t "_s).error(), DocumentParseError::emptyContent);
        // The cue has 2 characters of text and the introduction 46, so under the rule for files
        // this would be prose. Pasted, it is read as subtitles, and the introduction, which
        // belongs to no cue, is dropped.
        const auto pasted = DocumentImporter::segments(
            u"A long introduction that no cue covers at all.\n\n00:00:01,000 --> 00:00:02,000\nHi\n"_s);
        QVERIFY(pasted);
        QCOMPARE(pasted->size(), 1);
        QCOMPARE(pasted->first().text, u"Hi"_s);
        const auto transcript = DocumentImporter::segments(u"[00:01:43] Speaker 1: Hello\nthen more"_s);
        QVERIFY(transcript);
        // 1 minute and 43 seconds are 103 seconds. The second line has no time of its own and
        // still becomes a segment, with id 1.
        QCOMPARE(transcript->first().start, std::optional(103.0));
        QCOMPARE(transcript->last().id, 1);
    }

    // A missing file is unreadable for both kinds; in particular, a missing .docx is not reported
    // as a bad Word format.
    void missingFile()
    {
        QCOMPARE(DocumentImporter::segments(u"/nonexistent/x.txt"_s, SourceKind::text).error(),
                 DocumentParseError::unreadable);
        QCOMPARE(DocumentImporter::segments(u"/nonexistent/x.docx"_s, SourceKind::docx).error(),
                 DocumentParseError::unreadable);
    }

    // The same error is described before and after the language changes, so the text must be
    // looked up at each call and not kept from the first one.
    void descriptions()
    {
        QCOMPARE(description(DocumentParseError::emptyContent), u"No readable text was found in the file."_s);
        pelko::AppLanguage::applyLive(pelko::AppLanguage::zhHans);
        QCOMPARE(description(DocumentParseError::emptyContent), u"文件里没有可识别的文字。"_s);
        QCOMPARE(description(DocumentParseError::unreadable), u"无法读取文件内容。"_s);
        QCOMPARE(description(DocumentParseError::invalidDocx),
                 u"Word 文件格式无法解析，请确认是 .docx（不是旧版 .doc）。"_s);
        QCOMPARE(description(DocumentParseError::unsupportedCompression), u"Word 文件使用了不支持的压缩方式。"_s);
    }
};

PELKO_TEST(DocumentImporterTest)

#include "tst_document_importer.moc"
