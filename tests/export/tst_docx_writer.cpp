/*
 * Checks the Word writer at three depths: the XML of single pieces such as runs, tables and lists,
 * the complete set of parts against stored fixtures, and the finished package as unzip, xmllint
 * and LibreOffice read it. Markdown goes through the export parser first in most tests, so a
 * change in the parser's blocks can show up here too. The helpers in the namespace turn a package
 * or a list of parts into plain strings, which are then searched with regular expressions. Only
 * the package test needs the shared clock, and cleanup() puts it back.
 */
#include "core/clock.h"
#include "core/date.h"
#include "export/docx_writer.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_docx_writer_detail {

// The order is compared as well as the names, both for the list of parts and for the entries of
// the finished zip, so a new part has to be added at its exact place.
const QStringList kPartOrder{u"[Content_Types].xml"_s, u"_rels/.rels"_s,       u"docProps/core.xml"_s,
                             u"word/document.xml"_s,   u"word/styles.xml"_s,   u"word/numbering.xml"_s,
                             u"word/header1.xml"_s,    u"word/footer1.xml"_s,  u"word/_rels/document.xml.rels"_s};

// Every block kind, nesting, inline styles and the characters escaping deals with.
const QString kSample = uR"(# Lecture & "Notes"

*2026-12-17 15:00 · 01:02:03*

## Overview

Plain **bold** *italic* `code` and a line
that wraps.

- first
  1. three
  2. four
    - [ ] open task
- [x] done

### Details

> a quote

| A | B | C |
| --- | --- | --- |
| 1 | 2 |

---

##### Small)"_s;

// Fixtures lie in one flat folder with each slash turned into an underscore:
// "word/_rels/document.xml.rels" is read from "word__rels_document.xml.rels". A missing fixture
// gives empty bytes, so its part is reported as differing.
QByteArray fixture(const QString &part)
{
    QString name = part;
    name.replace(u'/', u'_');
    QFile file(QStringLiteral(PELKO_SOURCE_DIR "/tests/export/fixtures/docx/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What `unzip` reads out of a written package: the part names in order and their texts.
struct Unzipped {
    QStringList names;
    // A part that could not be opened has no entry; looking it up in a const result gives an empty
    // string.
    QHash<QString, QString> parts;
};

// The extracted files stay in folder/parts, where packageReadsBack() later points xmllint, so the
// folder must outlive the result. Failures are not reported here; they leave names or texts
// missing for the caller's comparisons to catch.
Unzipped unzipPackage(const QByteArray &package, const QString &folder)
{
    Unzipped result;
    const QString path = folder + u"/out.docx"_s;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return result;
    file.write(package);
    // Closing flushes the bytes, so unzip, a separate process, sees the whole file.
    file.close();
    QProcess list;
    // -Z1 prints bare entry names, one per line, in the order the archive holds them.
    list.start(u"unzip"_s, {u"-Z1"_s, path});
    list.waitForFinished(30000);
    result.names = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QProcess extract;
    // -o overwrites without asking; a prompt would leave the process waiting for an answer that
    // never comes.
    extract.start(u"unzip"_s, {u"-q"_s, u"-o"_s, path, u"-d"_s, folder + u"/parts"_s});
    extract.waitForFinished(30000);
    for (const QString &name : std::as_const(result.names)) {
        QFile part(folder + u"/parts/"_s + name);
        if (part.open(QIODevice::ReadOnly))
            result.parts.insert(name, QString::fromUtf8(part.readAll()));
    }
    return result;
}

QString partText(const QList<StoredZipWriter::Entry> &parts, const QString &name)
{
    for (const StoredZipWriter::Entry &entry : parts) {
        if (entry.name == name)
            return QString::fromUtf8(entry.data);
    }
    return {};
}

// Only the body is returned, so the title and the creation time are left empty.
QString documentXml(const QString &markdown)
{
    return partText(DocxWriter::parts(ExportMarkdownParser::parse(markdown), {}, QDateTime()), u"word/document.xml"_s);
}

// Returns the first group of each match in the order of the text, so the pattern needs a capturing
// group. Comparing the whole list checks number, order and values at once.
QStringList captures(const QString &text, const QString &pattern)
{
    QStringList found;
    for (const QRegularExpressionMatch &match : QRegularExpression(pattern).globalMatch(text))
        found.append(match.captured(1));
    return found;
}

} // namespace tst_docx_writer_detail

class DocxWriterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::setShared(nullptr); }

    // The templates are held byte for byte: a change to any part shows up here and is reviewed.
    void partsMatchTheReviewedTemplates()
    {
        using namespace tst_docx_writer_detail;
        const QDateTime created(QDate(2026, 12, 17), QTime(15, 4, 5, 678), QTimeZone::utc());
        // The creation time and title are passed in by hand, which keeps the output the same on
        // every run and lets it be compared byte for byte.
        const QList<StoredZipWriter::Entry> parts =
            DocxWriter::parts(ExportMarkdownParser::parse(kSample), u"Lecture & \"Notes\""_s, created);
        QStringList names;
        QStringList differing;
        const QString artifacts = QStringLiteral(PELKO_TEST_ARTIFACTS_DIR "/docx/");
        for (const StoredZipWriter::Entry &entry : parts) {
            names.append(entry.name);
            // No part may begin with the UTF-8 byte order mark.
            QVERIFY(!entry.data.startsWith("\xEF\xBB\xBF"));
            if (entry.data == fixture(entry.name))
                continue;
            // A difference is noted and the loop goes on, so one run lists every part that changed
            // and keeps the new text of each.
            differing.append(entry.name);
            QDir().mkpath(artifacts);
            // The name is flattened the same way as in fixture(), so the written file matches its
            // fixture by name.
            QFile actual(artifacts + QString(entry.name).replace(u'/', u'_'));
            if (actual.open(QIODevice::WriteOnly))
                actual.write(entry.data);
        }
        // The names are checked first because the loop above sees only the parts that were
        // returned; a missing one would not count as differing.
        QCOMPARE(names, kPartOrder);
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(u", "_s) + u" differ from their fixtures; the written "
                                                                              "parts are in "_s + artifacts));
    }

    // unzip and xmllint read the package as other programs will; the creation time comes from the clock.
    void packageReadsBack_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("title");
        QTest::newRow("sample") << tst_docx_writer_detail::kSample << u"Lecture"_s;
        QTest::newRow("empty") << QString() << QString();
        // XML 1.0 forbids U+000C, U+0001, U+FFFE and U+FFFF even in escaped form, so xmllint would
        // reject a part if one came through from the title or the text.
        QTest::newRow("control characters") << u"# a\u000Cb\uFFFE\n\ntext\u0001 \uFFFF end"_s << u"a\u000Cb"_s;
    }
    void packageReadsBack()
    {
        using namespace tst_docx_writer_detail;
        QFETCH(QString, markdown);
        QFETCH(QString, title);
        // A missing tool fails the test instead of skipping it, unlike the LibreOffice conversion
        // further down.
        for (const QString &tool : {u"unzip"_s, u"xmllint"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QFAIL(qPrintable(tool + u" is not installed (scripts/install-deps.sh brings it)"_s));
        }
        // document() takes no creation time, unlike parts(), so the shared clock must be set
        // before it is called.
        Clock::setShared(std::make_shared<ManualClock>(Date::fromDateTime(
            QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5, 900), QTimeZone::utc()))));
        const auto package = DocxWriter::document(ExportMarkdownParser::parse(markdown), title);
        QVERIFY(package);
        QTemporaryDir dir;
        const Unzipped unzipped = unzipPackage(*package, dir.path());
        QCOMPARE(unzipped.names, kPartOrder);
        for (const QString &name : kPartOrder) {
            QProcess lint;
            // With --noout xmllint only parses the file; its exit code tells whether the part is
            // well-formed XML.
            lint.start(u"xmllint"_s, {u"--noout"_s, dir.path() + u"/parts/"_s + name});
            QVERIFY(lint.waitForFinished(30000));
            QVERIFY2(lint.exitCode() == 0, qPrintable(name + u": "_s + QString::fromUtf8(lint.readAllStandardError())));
        }
        // The 900 ms are cut off, not rounded up: 03:04:05.900 is written as 03:04:05Z.
        QVERIFY(unzipped.parts[u"docProps/core.xml"_s].contains(u">2027-01-02T03:04:05Z</dcterms:created>"_s));
        // Empty input still gives the full set of parts. The body holds just its section
        // properties, the numbering has no definitions, and the title elements are present but
        // empty.
        if (markdown.isEmpty()) {
            QVERIFY(unzipped.parts[u"word/document.xml"_s].contains(u"<w:body><w:sectPr>"_s));
            QVERIFY(unzipped.parts[u"word/numbering.xml"_s].endsWith(
                u"<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"></w:numbering>"_s));
            QVERIFY(unzipped.parts[u"word/header1.xml"_s].contains(u"<w:t xml:space=\"preserve\"></w:t>"_s));
            QVERIFY(unzipped.parts[u"docProps/core.xml"_s].contains(u"<dc:title></dc:title>"_s));
        }
    }

    void escape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // The form feed vanishes without a space in its place, and the apostrophe stays as it is
        // while the double quote is escaped.
        QTest::newRow("markup and a form feed") << u"a<b & \"c\"\u000C'd'>"_s << u"a&lt;b &amp; &quot;c&quot;'d'&gt;"_s;
        QTest::newRow("tab and line feed") << u"a\tb\nc"_s << u"a b c"_s;
        // The literal operator keeps the trailing U+0000 as part of the string, so the row does
        // test that a null character is dropped.
        QTest::newRow("non-characters") << u"x\uFFFE\uFFFFy\u0000"_s << u"xy"_s;
        // The emoji is a surrogate pair in a QString; a filter that judged each half alone could
        // destroy it.
        QTest::newRow("astral scalars stay") << u"\U0001F600 中"_s << u"\U0001F600 中"_s;
    }
    void escape()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(DocxWriter::escape(text), escaped);
    }

    // The space between the two marks becomes a run of its own. U+2028 splits the code into two
    // runs around a break, and the second must repeat the font and size because run properties do
    // not carry over. Sizes are in half points, so 21 means 10.5 pt.
    void runs()
    {
        const QString code = DocxWriter::runs(u"**b** `x\u2028y`"_s);
        QCOMPARE(code, u"<w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:t xml:space=\"preserve\">b</w:t></w:r>"
                       "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"
                       "<w:r><w:rPr><w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/><w:sz w:val=\"21\"/></w:rPr>"
                       "<w:t xml:space=\"preserve\">x</w:t></w:r><w:r><w:br/></w:r>"
                       "<w:r><w:rPr><w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/><w:sz w:val=\"21\"/></w:rPr>"
                       "<w:t xml:space=\"preserve\">y</w:t></w:r>"_s);
    }

    void tables_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("grid");
        QTest::addColumn<int>("cellsPerRow");
        // The width is shared evenly in whole units: four columns of 2276 make 9104, and three of
        // 3035 in the next row make 9105.
        QTest::newRow("4 and 2 cells") << u"| a | b | c | d |\n| e | f |"_s
                                       << QStringList(4, u"2276"_s) << 4;
        // The widest row sets the number of columns, even when it is not the first, and the
        // shorter rows are filled up to it.
        QTest::newRow("2, 3 and 1 cells") << u"| a | b |\n| c | d | e |\n| f |"_s
                                          << QStringList(3, u"3035"_s) << 3;
        QTest::newRow("only empty rows write nothing") << u"|\n|"_s << QStringList() << 0;
    }
    void tables()
    {
        using namespace tst_docx_writer_detail;
        QFETCH(QString, markdown);
        QFETCH(QStringList, grid);
        QFETCH(int, cellsPerRow);
        const QString xml = documentXml(markdown);
        QCOMPARE(captures(xml, u"<w:gridCol w:w=\"(\\d+)\"/>"_s), grid);
        // Rows without cells must leave no table and also no spacer paragraph behind it.
        if (grid.isEmpty()) {
            QVERIFY(!xml.contains(u"<w:p>"_s));
            return;
        }
        // The lazy match ends at the nearest closing tag, so each capture holds one row.
        const QStringList rows = captures(xml, u"<w:tr>(.*?)</w:tr>"_s);
        // With fewer than two rows the loop would never compare a body row with the header.
        QVERIFY(rows.size() > 1);
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QCOMPARE(rows[r].count(u"<w:tc>"_s), cellsPerRow);
            // The first row alone is marked as header, which Word repeats on each page, and it
            // alone has shaded cells and the header style.
            QCOMPARE(rows[r].contains(u"<w:tblHeader/>"_s), r == 0);
            QCOMPARE(rows[r].count(u"w:fill=\"F4F5F8\""_s), r == 0 ? cellsPerRow : 0);
            QCOMPARE(rows[r].count(r == 0 ? u"TableHeader"_s : u"TableText"_s), cellsPerRow);
        }
        // The table is followed by an empty paragraph of exact height; 160 twentieths of a point
        // is 8 pt.
        QVERIFY(xml.contains(u"</w:tbl><w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"0\" w:line=\"160\""
                             " w:lineRule=\"exact\"/></w:pPr></w:p>"_s));
    }

    void lists_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<QStringList>("lefts");
        QTest::addColumn<QStringList>("formats");
        // Four levels are defined however deep the list goes, and unused ones fall back to bullets
        // starting at 1. A level's indent is the sum of the widths up to it: 300 for bullets, 380
        // for one-digit numbers, 480 once a number has two digits. This list reaches 12, so it
        // runs 480, 780, 1080, 1380.
        QTest::newRow("numbers reaching 12") << u"3. a\n4. b\n12. c"_s << QStringList{u"3"_s, u"1"_s, u"1"_s, u"1"_s}
                                             << QStringList{u"480"_s, u"780"_s, u"1080"_s, u"1380"_s}
                                             << QStringList{u"decimal"_s, u"bullet"_s, u"bullet"_s, u"bullet"_s};
        QTest::newRow("single digits") << u"1. a\n2. b"_s << QStringList(4, u"1"_s)
                                       << QStringList{u"380"_s, u"680"_s, u"980"_s, u"1280"_s}
                                       << QStringList{u"decimal"_s, u"bullet"_s, u"bullet"_s, u"bullet"_s};
        QTest::newRow("nested bullets") << u"- a\n  - b\n    - c"_s << QStringList(4, u"1"_s)
                                        << QStringList{u"300"_s, u"600"_s, u"900"_s, u"1200"_s}
                                        << QStringList(4, u"bullet"_s);
        // The second level adds a one-digit number's 380 to the bullet's 300, giving 680, and its
        // start of 7 is kept although it is nested.
        QTest::newRow("numbers under a bullet") << u"- a\n  7) b\n  7) c"_s
                                                << QStringList{u"1"_s, u"7"_s, u"1"_s, u"1"_s}
                                                << QStringList{u"300"_s, u"680"_s, u"980"_s, u"1280"_s}
                                                << QStringList{u"bullet"_s, u"decimal"_s, u"bullet"_s, u"bullet"_s};
    }
    void lists()
    {
        using namespace tst_docx_writer_detail;
        QFETCH(QString, markdown);
        QFETCH(QStringList, starts);
        QFETCH(QStringList, lefts);
        QFETCH(QStringList, formats);
        // list() adds its definitions to this object; a whole run of items, nested ones included,
        // makes just one.
        DocxWriter::Numbering numbering;
        const QString xml = DocxWriter::list(ExportMarkdownParser::parse(markdown), numbering);
        QCOMPARE(numbering.abstractNums.size(), 1);
        const QString definition = numbering.abstractNums.first();
        QCOMPARE(captures(definition, u"<w:start w:val=\"(\\d+)\"/>"_s), starts);
        QCOMPARE(captures(definition, u"<w:ind w:left=\"(\\d+)\""_s), lefts);
        // Each level's tab stop equals its left indent, so the text after the marker lines up with
        // wrapped lines.
        QCOMPARE(captures(definition, u"<w:tab w:val=\"num\" w:pos=\"(\\d+)\""_s), lefts);
        QCOMPARE(captures(definition, u"<w:numFmt w:val=\"(\\w+)\"/>"_s), formats);
        // Only the last item of the run goes without its own spacing.
        QCOMPARE(xml.count(u"<w:spacing w:after=\"80\"/>"_s), xml.count(u"<w:p>"_s) - 1);
        // Every paragraph of the run refers to the same numbering, whatever its level.
        QCOMPARE(captures(xml, u"<w:numId w:val=\"(\\d+)\"/>"_s), QStringList(xml.count(u"<w:p>"_s), u"1"_s));
    }

    void tasksAndSeparateLists()
    {
        using namespace tst_docx_writer_detail;
        const QString xml = documentXml(u"- [ ] buy\n  - [x] paid\n\ntext\n\n1. a"_s);
        // A task is an ordinary paragraph with a drawn box and a tab, not a numbered item. The tab
        // stop, left indent and hanging indent are all 360, so wrapped text lines up behind the
        // box.
        QVERIFY(xml.contains(u"<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:tabs><w:tab w:val=\"left\" w:pos=\"360\"/>"
                             "</w:tabs><w:spacing w:after=\"80\"/><w:ind w:left=\"360\" w:hanging=\"360\"/></w:pPr>"
                             "<w:r><w:rPr><w:rFonts w:ascii=\"PingFang SC\" w:hAnsi=\"PingFang SC\" w:eastAsia=\"PingFang SC\"/>"
                             "</w:rPr><w:t>☐</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t xml:space=\"preserve\">buy</w:t></w:r></w:p>"_s));
        // One level deeper adds 300 to the left indent, 360 + 300 = 660, while the hanging part
        // for the box stays at 360.
        QVERIFY(xml.contains(u"<w:ind w:left=\"660\" w:hanging=\"360\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"PingFang SC\""
                             " w:hAnsi=\"PingFang SC\" w:eastAsia=\"PingFang SC\"/></w:rPr><w:t>☑</w:t>"_s));
        QVERIFY(!xml.contains(u"<w:numId w:val=\"1\"/>"_s)); // the tasks' definition is used by no paragraph
        // The plain paragraph ends the first list, so "1. a" gets a numbering of its own. It is 2
        // because the task list has already used up 1.
        QVERIFY(xml.contains(u"<w:numId w:val=\"2\"/>"_s));
    }

    void headings()
    {
        using namespace tst_docx_writer_detail;
        // The first "#" heading becomes the document title and a later one Heading1. From there
        // the style number is one less than the count of marks: "###" gives Heading2 and "####"
        // gives Heading3.
        const QString xml = documentXml(u"# T\n# Second\n### Third\n#### Fourth"_s);
        QCOMPARE(captures(xml, u"<w:pStyle w:val=\"(\\w+)\"/>"_s),
                 (QStringList{u"Title"_s, u"Heading1"_s, u"Heading2"_s, u"Heading3"_s}));
    }

    // Another word processor opens the package; only where one is installed.
    void convertsWithLibreOffice()
    {
        const QString office = QStandardPaths::findExecutable(u"libreoffice"_s);
        if (office.isEmpty())
            QSKIP("LibreOffice is not installed; the smoke conversion needs it");
        QTemporaryDir dir;
        const auto package = DocxWriter::document(ExportMarkdownParser::parse(tst_docx_writer_detail::kSample), u"T"_s);
        QVERIFY(package);
        QFile file(dir.filePath(u"sample.docx"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(*package);
        // The package must be fully on disk before the other process opens it.
        file.close();
        QProcess convert;
        convert.start(office, {u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, dir.path(), file.fileName()});
        QVERIFY(convert.waitForFinished(120000));
        // The converted file takes the input's base name in the output folder, and its existence
        // is what counts as success here.
        QVERIFY(QFile::exists(dir.filePath(u"sample.pdf"_s)));
    }
};

PELKO_TEST(DocxWriterTest)
#include "tst_docx_writer.moc"
