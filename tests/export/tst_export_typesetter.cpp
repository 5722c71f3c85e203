// The PDF typesetter: the styled text of parsed blocks, the pagination's keep rules, and the written file as
// poppler's tools read it (text with its bounding boxes, document information, embedded fonts).
#include "export/document_exporter.h"
#include "export/export_markdown_parser.h"
#include "export/export_typesetter.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_export_typesetter_detail {

using Typesetter = ExportTypesetter;

Typesetter::StyledText styled(const QString &markdown)
{
    return Typesetter::attributedText(ExportMarkdownParser::parse(markdown));
}

QStringList markers(const Typesetter::StyledText &text)
{
    QStringList found;
    for (const Typesetter::Paragraph &paragraph : text.paragraphs) {
        QString marker;
        for (const Typesetter::Run &run : paragraph.marker)
            marker += run.text;
        if (!marker.isEmpty())
            found.append(marker);
    }
    return found;
}

// Runs as "text|family|bold|italic|size" for compact comparisons.
QStringList describe(const QList<Typesetter::Run> &runs)
{
    QStringList out;
    for (const Typesetter::Run &run : runs)
        out.append(u"%1|%2|%3|%4|%5"_s.arg(run.text, run.font.family())
                       .arg(run.font.bold() ? u"b"_s : QString(), run.font.italic() ? u"i"_s : QString())
                       .arg(run.font.pointSizeF()));
    return out;
}

QString fillers(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"Filler paragraph %1.\n\n"_s.arg(i);
    return text;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The drawing of every page of a file Qt wrote: its streams, inflated.
QByteArray drawing(const QString &pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QByteArray out;
    for (qsizetype at = bytes.indexOf("stream\n"); at >= 0; at = bytes.indexOf("stream\n", at)) {
        at += 7;
        const qsizetype end = bytes.indexOf("endstream", at);
        if (end < 0)
            break;
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            break;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + at));
        z.avail_in = uInt(end - at);
        char chunk[65536];
        int status = Z_OK;
        while (status == Z_OK) {
            z.next_out = reinterpret_cast<Bytef *>(chunk);
            z.avail_out = sizeof chunk;
            status = inflate(&z, Z_NO_FLUSH);
            out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
        }
        inflateEnd(&z);
        at = end + 9;
    }
    return out;
}

// Words of one page with the top of their boxes, from pdftotext -bbox.
QList<std::pair<QString, double>> words(const QString &pdf, int page)
{
    const QString html = run(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                               QString::number(page), pdf, u"-"_s});
    QList<std::pair<QString, double>> found;
    static const QRegularExpression word(u"<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>"_s);
    for (const QRegularExpressionMatch &match : word.globalMatch(html))
        found.append({match.captured(2), match.captured(1).toDouble()});
    return found;
}

} // namespace tst_export_typesetter_detail

class ExportTypesetterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &tool : {u"pdftotext"_s, u"pdfinfo"_s, u"pdffonts"_s, u"pdftoppm"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QFAIL(qPrintable(tool + u" is not installed (scripts/install-deps.sh brings poppler-utils)"_s));
        }
        // Line breaks depend on the faces: the ones the install script brings must be the ones used.
        for (const QString &family : {u"Liberation Serif"_s, u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s,
                                      u"DejaVu Sans Mono"_s}) {
            QFont font(family);
            QCOMPARE(QFontInfo(font).family(), family);
        }
    }

    void emptyText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("nothing") << QString();
        QTest::newRow("rules only") << u"---\n\n***"_s;
        QTest::newRow("empty table") << u"|\n|"_s;
    }
    void emptyText()
    {
        QFETCH(QString, markdown);
        QCOMPARE(tst_export_typesetter_detail::styled(markdown).length(), 0);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"empty.pdf"_s);
        const auto written = DocumentExporter::write(DocumentExporter::Format::pdf, markdown, path);
        QVERIFY(!written);
        QCOMPARE(written.error().kind, DocumentExporter::ExportError::Kind::conversionFailed);
        QVERIFY(!QFile::exists(path));
    }

    void fontsByScript()
    {
        using namespace tst_export_typesetter_detail;
        const Typesetter::StyledText text =
            styled(u"# 熵 Entropy\n\nHeat 热量 flows **hot** *热* `code 代码`\n\n> **bold**"_s);
        QCOMPARE(describe(text.paragraphs[0].runs),
                 (QStringList{u"熵 |Noto Sans CJK SC|b||21"_s, u"Entropy|Noto Sans CJK SC|b||21"_s}));
        QCOMPARE(describe(text.paragraphs[1].runs),
                 (QStringList{u"Heat |Liberation Serif|||12"_s, u"热量 |Noto Serif CJK SC|||12"_s,
                              u"flows |Liberation Serif|||12"_s, u"hot|Liberation Serif|b||12"_s,
                              u" |Liberation Serif|||12"_s, u"热|Noto Serif CJK SC|||12"_s,
                              u" |Liberation Serif|||12"_s, u"code |DejaVu Sans Mono|||10.5"_s,
                              u"代码|Noto Sans CJK SC|||10.5"_s}));
        QCOMPARE(describe(text.paragraphs[2].runs), QStringList{u"bold|Liberation Serif|b||12"_s});
        QCOMPARE(text.paragraphs[2].runs[0].color, QColor::fromRgbF(0.38f, 0.38f, 0.41f));
        QCOMPARE(text.paragraphs[2].style.headIndent, 14.0);
    }

    void metaStaysPlain()
    {
        const auto text = tst_export_typesetter_detail::styled(u"# T\n*a `b` c*"_s);
        QCOMPARE(text.paragraphs[1].runs.size(), 1);
        QCOMPARE(text.paragraphs[1].runs[0].text, u"a `b` c"_s);
        QCOMPARE(text.paragraphs[1].keep, ExportTypesetter::Keep::withNext);
    }

    void lists_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("drawn");
        QTest::newRow("running numbers") << u"3. a\n3. b\n3. c"_s << QStringList{u"3."_s, u"4."_s, u"5."_s};
        QTest::newRow("sevens") << u"7. a\n7. b"_s << QStringList{u"7."_s, u"8."_s};
        QTest::newRow("restart after a paragraph") << u"3. a\n\nbetween\n\n3. b"_s << QStringList{u"3."_s, u"3."_s};
        QTest::newRow("bullets by level, tasks")
            << u"- a\n  - b\n    - c\n      - d\n- [ ] e\n- [x] f"_s
            << QStringList{u"•"_s, u"◦"_s, u"▪"_s, u"▫"_s, u"☐"_s, u"☑"_s};
    }
    void lists()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, drawn);
        QCOMPARE(tst_export_typesetter_detail::markers(tst_export_typesetter_detail::styled(markdown)), drawn);
    }

    void listGeometry()
    {
        using namespace tst_export_typesetter_detail;
        QString ones;
        for (int i = 0; i < 10; ++i)
            ones += u"1. item\n"_s;
        const Typesetter::StyledText tenOnes = styled(ones);
        QCOMPARE(markers(tenOnes).last(), u"10."_s);
        QCOMPARE(tenOnes.paragraphs[0].style.headIndent, 18.0); // measured on "1.", not on "10."
        QCOMPARE(tenOnes.paragraphs[0].style.spacingAfter, 4.0);
        QCOMPARE(tenOnes.paragraphs[9].style.spacingAfter, 9.0);

        const Typesetter::StyledText nested = styled(u"10. a\n    - b"_s);
        QCOMPARE(nested.paragraphs[0].style.headIndent, 22.0);
        QCOMPARE(nested.paragraphs[1].style.firstLineIndent, 22.0);
        QCOMPARE(nested.paragraphs[1].style.headIndent, 37.0);
    }

    void tables()
    {
        const auto text = tst_export_typesetter_detail::styled(u"| a | b |\n| c | d | e |"_s);
        QCOMPARE(text.tables.size(), 1);
        QCOMPARE(text.tables[0].columns, 3);
        QCOMPARE(text.paragraphs.size(), 6); // the space after the table ends the text and goes
        QCOMPARE(text.paragraphs[2].text(), u" "_s);
        QVERIFY(text.paragraphs[0].runs[0].font.bold());
        QVERIFY(!text.paragraphs[3].runs[0].font.bold());
    }

    void keepRules_data()
    {
        using namespace tst_export_typesetter_detail;
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("paragraph"); // the one watched
        QTest::addColumn<int>("page");      // where its first line ends up
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("nextPage"); // where the paragraph after it starts; -1: none follows
        // Each filler is one line of 19 points and 9 after: 23 of them end at 644 of the frame's 697.89.
        QTest::newRow("heading at the foot moves with its paragraph") << fillers(23) + u"## Moves\n\nnext"_s << 23 << 1
                                                                       << 0.0 << 1;
        QTest::newRow("two headings move together") << fillers(22) + u"## One\n\n### Two\n\nnext"_s << 22 << 1 << 0.0 << 1;
        QTest::newRow("one line at the foot moves whole") << fillers(24) + u"a\nb\nc\nd"_s << 24 << 1 << 0.0 << -1;
        QTest::newRow("short item moves whole") << fillers(23) + u"- a\n  b\n  c\n  d"_s << 23 << 1 << 0.0 << -1;
        // A table row of 40 lines cannot follow it on page 1.
        QTest::newRow("heading in the upper half stays")
            << fillers(10) + u"## Stays\n\n| "_s + QStringList(40, u"x"_s).join(QChar(0x2028)) + u" |"_s << 10 << 0
            << 280.0 << 1;
    }
    void keepRules()
    {
        using namespace tst_export_typesetter_detail;
        QFETCH(QString, markdown);
        QFETCH(int, paragraph);
        QFETCH(int, page);
        QFETCH(double, top);
        QFETCH(int, nextPage);
        const Typesetter::StyledText text = styled(markdown);
        const Typesetter::Pagination pagination = Typesetter::paginate(text);
        QCOMPARE(pagination.lines.size(), size_t(text.paragraphs.size()));
        QCOMPARE(pagination.lines[paragraph].front().frame, page);
        QCOMPARE(pagination.lines[paragraph].front().top, top);
        if (nextPage >= 0)
            QCOMPARE(pagination.lines[paragraph + 1].front().frame, nextPage);
    }

    // A table row taller than a page goes on over the next pages: every line lies inside a page's frame, and the
    // PDF's text holds every word of both cells, beside each other, once.
    void tableRowTallerThanAPage()
    {
        using namespace tst_export_typesetter_detail;
        QStringList left;
        QStringList right;
        for (int i = 1; i <= 90; ++i) {
            left.append(u"left%1"_s.arg(i));
            if (i <= 50)
                right.append(u"right%1"_s.arg(i));
        }
        const QString markdown = u"| A | B |\n|---|---|\n| "_s + left.join(QChar(0x2028)) + u" | "_s
            + right.join(QChar(0x2028)) + u" |"_s;
        const Typesetter::StyledText text = styled(markdown);
        const Typesetter::Pagination pagination = Typesetter::paginate(text);
        QVERIFY(pagination.frames.size() >= 3);
        for (qsizetype p = 0; p < text.paragraphs.size(); ++p) {
            for (const Typesetter::LineSlot &slot : pagination.lines[p])
                QVERIFY(slot.top + text.paragraphs[p].style.lineHeight <= pagination.frames[slot.frame] + 1e-6);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(u"tall.pdf"_s);
        QVERIFY(DocumentExporter::write(DocumentExporter::Format::pdf, markdown, path));
        QStringList found;
        for (int page = 1; page <= int(pagination.frames.size()); ++page) {
            for (const auto &[word, top] : words(path, page))
                found.append(word);
        }
        for (const QString &word : left + right)
            QVERIFY2(found.count(word) == 1, qPrintable(word + u" is not in the PDF's text once"_s));
    }

    void keepsParagraphTails()
    {
        using namespace tst_export_typesetter_detail;
        // Five lines fit on page 1 and one goes over: the fifth line follows it, so page 2 starts with two.
        const QString six = u"1\n2\n3\n4\n5\n6"_s;
        const Typesetter::Pagination split = Typesetter::paginate(styled(fillers(21) + six));
        QList<int> pages;
        for (const auto &line : split.lines[21])
            pages.append(line.frame);
        QCOMPARE(pages, (QList<int>{0, 0, 0, 0, 1, 1}));
        // Two on page 1 and one on page 2 stay.
        const Typesetter::Pagination stays = Typesetter::paginate(styled(fillers(23) + u"a\nb\nc"_s));
        pages.clear();
        for (const auto &line : stays.lines[23])
            pages.append(line.frame);
        QCOMPARE(pages, (QList<int>{0, 0, 1}));
    }

    void writesPages()
    {
        using namespace tst_export_typesetter_detail;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"three.pdf"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const QString markdown = u"# Doc Title\n\n*meta*\n\nHello 世界 and `code`.\n\n"_s + fillers(44)
            + u"## Moves\n\nafter"_s;
        QVERIFY(DocumentExporter::write(DocumentExporter::Format::pdf, markdown, path));
        QDir().mkpath(QStringLiteral(PELKO_TEST_ARTIFACTS_DIR));
        QFile::remove(QStringLiteral(PELKO_TEST_ARTIFACTS_DIR "/export-three-pages.pdf"));
        QFile::copy(path, QStringLiteral(PELKO_TEST_ARTIFACTS_DIR "/export-three-pages.pdf"));

        const QString info = run(u"pdfinfo"_s, {path});
        QVERIFY2(info.contains(QRegularExpression(u"Title:\\s+Doc Title\\n"_s)), qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(u"Creator:\\s+Pelko\\n"_s)));
        QVERIFY(info.contains(QRegularExpression(u"Pages:\\s+3\\n"_s)));
        QVERIFY(info.contains(u"595 x 842 pts (A4)"_s)); // Qt writes the media box in whole points

        for (int page = 1; page <= 3; ++page) {
            const QList<std::pair<QString, double>> found = words(path, page);
            QStringList header;
            QStringList footer;
            for (const auto &[word, top] : found) {
                if (top < 60)
                    header.append(word);
                if (top > 795)
                    footer.append(word);
            }
            const QStringList title = page == 1 ? QStringList() : QStringList{u"Doc"_s, u"Title"_s};
            QCOMPARE(header, title);
            QCOMPARE(footer, (QStringList{QString::number(page), u"/"_s, u"3"_s}));
        }
        // The heading that opens page 3 starts at the top margin, its spacing before drawn above the frame.
        const QList<std::pair<QString, double>> third = words(path, 3);
        const auto heading = std::find_if(third.begin(), third.end(), [](const auto &w) { return w.first == u"Moves"_s; });
        QVERIFY(heading != third.end());
        QVERIFY2(heading->second >= 66 && heading->second < 76, qPrintable(QString::number(heading->second)));

        const QString fonts = run(u"pdffonts"_s, {path});
        for (const QString &name : {u"LiberationSerif"_s, u"NotoSerifCJKsc"_s, u"DejaVuSansMono"_s}) {
            const QRegularExpression embedded(u"(^|\\n)"_s + name + u"\\S*\\s+CID TrueType\\s+Identity-H\\s+yes"_s);
            QVERIFY2(fonts.contains(embedded), qPrintable(name + u"\n"_s + fonts));
        }
        // Qt embeds only the glyphs used (without a subset tag in the name): two CJK faces in full would be
        // tens of megabytes.
        QVERIFY(QFileInfo(path).size() < 200'000);
    }

    // Every kind of block on one page, kept in the test artifacts for a look; the drawn markers and cells read back.
    void drawsListsAndTables()
    {
        using namespace tst_export_typesetter_detail;
        const QString markdown = u"# 讲座 Lecture\n\n*March 4, 2026 · 1 hr*\n\n## Steps\n\n7. first\n7. second\n"
                                 "   - nested bullet\n- [ ] open task\n- [x] done task\n\n> quoted **bold**\n\n"
                                 "| Term | 中文 | Note |\n| --- | --- | --- |\n| Entropy | 熵 |\n\n---\n\n"
                                 "#### Small heading\n\nLast `code` line."_s;
        const QString path = QStringLiteral(PELKO_TEST_ARTIFACTS_DIR "/export-blocks.pdf");
        QDir().mkpath(QStringLiteral(PELKO_TEST_ARTIFACTS_DIR));
        QVERIFY(DocumentExporter::write(DocumentExporter::Format::pdf, markdown, path));
        const QString text = run(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
        for (const QString &expected : {u"7. first"_s, u"8. second"_s, u"◦ nested bullet"_s, u"☐ open task"_s,
                                        u"☑ done task"_s, u"quoted bold"_s}) {
            QVERIFY2(QString(text).simplified().contains(expected), qPrintable(expected + u"\n"_s + text));
        }
        QVERIFY2(text.contains(QRegularExpression(u"Term\\s+中文\\s+Note"_s)), qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(u"Entropy\\s+熵"_s)));
        QVERIFY(!text.contains(u"Lecture\n"_s.repeated(2))); // no running header on a one-page document
    }

    // Every glyph reads back as the text it was drawn for, in each face and on every page: digits and Latin letters
    // in the sans face (which Noto Sans CJK sets with glyphs no character maps to), CJK characters that share their
    // glyph with a Kangxi radical, the marker and code faces, table cells, the running title and page numbers (which
    // pdftotext reads without the narrow spaces around their slash).
    void readsBackAsDrawn_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("lastPage"); // the page read, the document's last
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("sans digits") << u"# Chemistry 101\n\n*December 19, 2026 at 2:54 PM · 1 min*\n\n"
                                        "## Week 12 review\n\n### Part 3 of 4\n\n#### Room 204"_s
                                     << 1
                                     << QStringList{u"Chemistry 101"_s, u"December 19, 2026 at 2:54 PM · 1 min"_s,
                                                    u"Week 12 review"_s, u"Part 3 of 4"_s, u"Room 204"_s, u"1/1"_s};
        QTest::addRow("radical look-alikes")
            << u"# 第1讲 月日人行止\n\n2026年12月19日，人行道止步。\n\n## 月日人行止\n\n"
               "| 行 | 日 |\n| --- | --- |\n| 人 | 止 |"_s
            << 1
            << QStringList{u"第1讲 月日人行止"_s, u"2026年12月19日，人行道止步。"_s, u"月日人行止"_s, u"行 日"_s,
                           u"人 止"_s};
        QTest::addRow("markers and code") << u"# Lists\n\n9. ninth `x = 42`\n10. tenth\n\n- [ ] open"_s << 1
                                          << QStringList{u"9. ninth x = 42"_s, u"10. tenth"_s, u"☐ open"_s};
        QTest::addRow("running title")
            << u"# Lecture 12 · 第12讲\n\n"_s + tst_export_typesetter_detail::fillers(30) << 2
            << QStringList{u"Lecture 12 · 第12讲"_s, u"2/2"_s, u"Filler paragraph 29."_s};
    }
    void readsBackAsDrawn()
    {
        using namespace tst_export_typesetter_detail;
        QFETCH(QString, markdown);
        QFETCH(int, lastPage);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"read.pdf"_s);
        QVERIFY(DocumentExporter::write(DocumentExporter::Format::pdf, markdown, path));
        const QString text = run(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, u"-f"_s, QString::number(lastPage), u"-l"_s,
                                                  QString::number(lastPage), path, u"-"_s}).simplified();
        for (const QString &part : expected)
            QVERIFY2(text.contains(part), qPrintable(part + u"\n---\n"_s + text));
        // The file stays one that readers take whole: its information and every page drawn.
        const QString info = run(u"pdfinfo"_s, {path});
        const QRegularExpression pages(u"Pages:\\s+"_s + QString::number(lastPage) + u"\\n"_s);
        QVERIFY2(info.contains(pages), qPrintable(info));
        QProcess render;
        render.start(u"pdftoppm"_s, {u"-r"_s, u"20"_s, u"-png"_s, path, dir.filePath(u"page"_s)});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(render.readAllStandardError()), QString());
        // A space maps to the space, not to the tab that shares its glyph (the maps of the file's last update).
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray update = bytes.mid(bytes.indexOf("%%EOF"));
        QVERIFY(update.contains("beginbfchar"));
        QVERIFY(update.contains("> <0020>\n"));
        QVERIFY(!update.contains("> <0009>\n"));
    }

    // A paragraph's layout is set in the font most of it is in: only its ranges in other fonts name a font, which
    // each layout then looks up again in the font database (under a lock that every thread shaping text waits for).
    void layoutsNameOnlyTheirOtherFonts_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("fontRanges");
        QTest::addRow("one font") << u"Plain words.\n\nMore plain words."_s << 0;
        QTest::addRow("translation") << u"*所以系统的熵，正如我们看到的，随着热量从热流向冷而增加。*"_s << 0;
        QTest::addRow("a bold word") << u"Some **bold** words and more of them."_s << 1;
        // The time and its ideographic space, the colon, the emphasis and the code: five ranges of nine.
        QTest::addRow("transcript line")
            << u"**00:00:04**\u3000Speaker 2：So the entropy of the system, **as we saw**, grows with `dS >= 0` "
               "whenever heat flows from hot to cold."_s
            << 5;
        QTest::addRow("bold heading") << u"## Section 1\n\n### Part 2"_s << 0;
    }
    void layoutsNameOnlyTheirOtherFonts()
    {
        using namespace tst_export_typesetter_detail;
        QFETCH(QString, markdown);
        QFETCH(int, fontRanges);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"fonts.pdf"_s);
        const auto written = Typesetter::writePDF(styled(markdown), u"Fonts"_s, path);
        QVERIFY(written);
        QCOMPARE(written->fontRanges, fontRanges);
    }

    // A long text is shaped for drawing page by page, each paragraph let go with its last line, never all at once
    // (only the part shaped while the worker threads count the rest's lines waits for its pages); its pages are
    // those of the pagination, and every line is drawn once, in order.
    void shapesPageByPage()
    {
        using namespace tst_export_typesetter_detail;
        QString markdown = u"# Long lecture\n\n"_s;
        for (int i = 0; i < 120; ++i) {
            markdown += u"**00:%1**\u3000Line %2 of the lecture, long enough to go on over a second line of the page "
                        "when set at this size, and `code %2`.\n\n*第%2行的翻译。*\n\n"_s
                            .arg(i, 2, 10, QLatin1Char('0'))
                            .arg(i);
            if (i % 40 == 39)
                markdown += u"## Part %1\n\n- one item\n- another item\n\n"_s.arg(i / 40 + 1);
        }
        const Typesetter::StyledText text = styled(markdown);
        const Typesetter::Pagination pagination = Typesetter::paginate(text);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"long.pdf"_s);
        const auto written = Typesetter::writePDF(text, u"Long lecture"_s, path);
        QVERIFY(written);
        QCOMPARE(written->pages, int(pagination.frames.size()));
        QVERIFY(written->pages >= 10);
        QCOMPARE(written->shrinks, pagination.stats.shrinks);
        QVERIFY2(written->mostShaped < text.paragraphs.size() * 3 / 4, qPrintable(QString::number(written->mostShaped)));
        const QString drawn = run(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s}).simplified();
        qsizetype at = 0;
        for (int i = 0; i < 120; ++i) {
            for (const QString &part : {u"Line %1 of the lecture"_s.arg(i), u"第%1行的翻译。"_s.arg(i)}) {
                const qsizetype found = drawn.indexOf(part, at);
                QVERIFY2(found >= 0 && drawn.indexOf(part, found + 1) < 0, qPrintable(part));
                at = found;
            }
        }
    }

    // A paragraph in a font that the pages' drawing thread cannot make again from a description (a narrower
    // stretch) is drawn in that font, on a file drawn whole.
    void fontOnlyItsThreadMakesIsDrawnAsLaidOut()
    {
        using namespace tst_export_typesetter_detail;
        Typesetter::StyledText text = styled(u"# Narrow\n\nEntropy\n\nEntropy\n\n"_s + fillers(40));
        Typesetter::Paragraph *narrow = nullptr;
        for (Typesetter::Paragraph &paragraph : text.paragraphs) {
            if (paragraph.text() == u"Entropy"_s && !narrow)
                narrow = &paragraph;
        }
        QVERIFY(narrow && narrow->runs.size() == 1);
        narrow->runs.first().font.setStretch(QFont::Condensed);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"narrow.pdf"_s);
        const auto written = Typesetter::writePDF(text, u"Narrow"_s, path);
        QVERIFY(written);
        QCOMPARE(written->pages, 2);
        // Qt sets a narrower stretch of the face it draws with in the text matrix; the same face made again from a
        // description would be drawn at its full width.
        const QByteArray drawn = drawing(path);
        static const QRegularExpression narrowed(u"Tf 0\\.75\\d* 0 0 -1 0 0 Tm"_s);
        QCOMPARE(QString::fromLatin1(drawn).count(narrowed), 1);
        QVERIFY(run(u"pdftotext"_s, {path, u"-"_s}).simplified().contains(u"Filler paragraph 39."_s));
    }

    void unwritableFolder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"missing/out.pdf"_s);
        const auto written = DocumentExporter::write(DocumentExporter::Format::pdf, u"# T\n\ntext"_s, path);
        QVERIFY(!written);
        QCOMPARE(written.error().kind, DocumentExporter::ExportError::Kind::conversionFailed);
        QVERIFY(!QFile::exists(dir.filePath(u"missing"_s)));
    }
};

PELKO_TEST(ExportTypesetterTest)
#include "tst_export_typesetter.moc"
