// A recording's summary and transcript exported in every format and read back by other programs, as a reader of
// the file gets them: the Markdown and text files as they are, the Word document's text through unzip, the PDF's
// text through pdftotext (what copy, paste and search in a PDF reader see), and the Word document also through the
// program's own Word reader. Every character of the date line and
// of the text comes back, and the punctuation is that of the export's language.
#include "core/app_language.h"
#include "export/document_exporter.h"
#include "export_tools.h"
#include "import/document_importer.h"
#include "library/library_store.h"
#include "model/action_item.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_export_read_back_detail {

// The text a reader of the file gets, without Markdown's marks, its white space as the file holds it.
QString readBackExactly(DocumentExporter::Format format, const QString &path)
{
    // Stays empty when the file cannot be opened, so a check for expected text then fails.
    QString text;
    switch (format) {
    case DocumentExporter::Format::markdown:
    case DocumentExporter::Format::plainText: {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
        // The marks are removed with the exporter's own function, so one set of expected strings
        // serves Markdown and the other formats.
        if (format == DocumentExporter::Format::markdown)
            text = DocumentExporter::plainText(text);
        break;
    }
    case DocumentExporter::Format::word: {
        // With -p, unzip writes the entry to standard output, so nothing is unpacked to disk.
        const QString xml = QString::fromUtf8(
            test::runExportTool(u"unzip"_s, {u"-p"_s, path, u"word/document.xml"_s}).output);
        // One paragraph per line; the runs of a paragraph joined.
        static const QRegularExpression paragraphEnd(u"</w:p>"_s);
        static const QRegularExpression tag(u"<[^>]*>"_s);
        // Paragraph ends become newlines before the tags are removed; in the other order the
        // closing tags would be gone and the paragraphs would run together.
        text = QString(xml).replace(paragraphEnd, u"\n"_s).remove(tag);
        text.replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
        break;
    }
    case DocumentExporter::Format::pdf:
        // The final dash sends the text to standard output, and the encoding is named because the
        // bytes are decoded as UTF-8.
        text = QString::fromUtf8(test::runExportTool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s}).output);
        break;
    }
    return text;
}

// The same with its white space runs made single spaces.
QString readBack(DocumentExporter::Format format, const QString &path)
{
    // This lets a phrase match even where the PDF wraps it over two lines. It also turns an
    // ideographic space into a plain one, so a test about the kind of space has to use
    // readBackExactly.
    return readBackExactly(format, path).simplified();
}

} // namespace tst_export_read_back_detail

// One project in an in-memory library serves every row; the rows vary the language, the content
// and the format. The language is set through a static call and outlasts a row, so each test
// function sets it before it makes any text.
class ExportReadBackTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TimeZoneOverride> m_zone;
    std::unique_ptr<LibraryStore> m_store;
    // Points to the project handed over to the store and does not own it, so it is valid only
    // while m_store lives.
    MeetingProject *m_project = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // A missing tool fails the setup, and Qt Test then runs none of the rows.
        for (const QString &tool : {u"pdftotext"_s, u"unzip"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QFAIL(qPrintable(tool + u" is not installed (scripts/install-deps.sh brings it)"_s));
        }
        // The project's creation time is given in UTC, and the expected date line says 2:54 PM.
        // Fixing the zone makes that hold whatever the machine's own zone is.
        m_zone = std::make_unique<test::TimeZoneOverride>(u"UTC"_s);
        m_store = std::move(LibraryStore::openInMemory().value());
        m_project = m_store->insert(std::make_unique<MeetingProject>(u"Chemistry 101"_s, SourceKind(SourceKind::recording)));
        m_project->setCreatedAt(Date::fromDateTime(QDateTime(QDate(2026, 12, 19), QTime(14, 54), QTimeZone::utc())));
        // 75 seconds appear as "1 min" in the expected date line.
        m_project->setDurationSeconds(75);
        QVERIFY(m_store->save());
    }
    void cleanupTestCase()
    {
        // The pointer is cleared before the store that owns the project goes, and the time zone is
        // given back after it.
        m_project = nullptr;
        m_store.reset();
        m_zone.reset();
        AppLanguage::resetForTesting();
    }

    void everyFormatReadsBack_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<bool>("transcript");
        // The format travels through the table as an int and is cast back to the enum in the test.
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        // An English export must hold none of these, so a single label punctuated in the Chinese
        // way fails the row.
        const QStringList fullWidth{u"（"_s, u"）"_s, u"，"_s, u"："_s};
        // The rows are built from the exporter's own list of formats, so a format added there is
        // tested here too, and readBackExactly then needs a case for it.
        for (const DocumentExporter::Format format : DocumentExporter::kFormats) {
            const QString name = DocumentExporter::fileExtension(format);
            QTest::addRow("summary, English, %s", qPrintable(name))
                << false << false << int(format)
                << QStringList{u"Chemistry 101"_s, u"December 19, 2026 at 2:54 PM · 1 min"_s,
                               u"Balance the equations (Owner: Ann, Due: January 15)"_s, u"Water boils at 100 degrees."_s}
                << fullWidth;
            // Only the labels and the punctuation change with the language; the task, the owner
            // and the deadline stay as entered. The absent strings catch an ASCII bracket before a
            // label in either language.
            QTest::addRow("summary, Chinese, %s", qPrintable(name))
                << true << false << int(format)
                << QStringList{u"Balance the equations（负责人：Ann，截止：January 15）"_s,
                               u"Water boils at 100 degrees."_s}
                << QStringList{u"(Owner"_s, u"(负责人"_s};
            // Times are shown in whole seconds: 3.2 becomes 00:00:03, and 67 becomes 00:01:07. The
            // second line has no speaker, so no name or colon stands before its words.
            QTest::addRow("transcript, English, %s", qPrintable(name))
                << false << true << int(format)
                << QStringList{u"December 19, 2026 at 2:54 PM · 1 min"_s, u"00:00:03 Ann: Heat it to 373 K."_s,
                               u"00:01:07 Divide 42 by 7."_s}
                << fullWidth;
        }
    }
    void everyFormatReadsBack()
    {
        QFETCH(bool, chinese);
        QFETCH(bool, transcript);
        QFETCH(int, format);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        // Has to come before the text is made, since the labels and punctuation are written into
        // the Markdown then and not when the file is saved.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const QList<TranscriptSegment> lines{
            TranscriptSegment{.id = 0, .start = 3.2, .end = 6.0, .speaker = u"Ann"_s, .text = u"Heat it to 373 K."_s},
            TranscriptSegment{.id = 1, .start = 67.0, .end = 70.0, .text = u"Divide 42 by 7."_s}};
        QString markdown;
        if (transcript) {
            markdown = DocumentExporter::transcriptText(*m_project, lines, {});
        } else {
            MeetingSummary summary;
            summary.overview = u"Water boils at 100 degrees."_s;
            ActionItem item;
            item.task = u"Balance the equations"_s;
            item.owner = u"Ann"_s;
            item.deadline = u"January 15"_s;
            summary.actionItems = {item};
            markdown = DocumentExporter::summaryMarkdown(*m_project, summary, lines);
        }
        const auto chosen = DocumentExporter::Format(format);
        // The folder and the export in it are deleted when this object goes out of scope, so all
        // reading has to happen within the row.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"export."_s + DocumentExporter::fileExtension(chosen));
        // Stops the row here if writing fails, before an outside tool is given a file that may not
        // exist.
        QVERIFY(DocumentExporter::write(chosen, markdown, path));
        const QString read = tst_export_read_back_detail::readBack(chosen, path);
        // The date line in the language's own form, digits and all.
        expected << DocumentExporter::metaLine(*m_project);
        // The expected part is simplified as well, because the text read back already is; a wider
        // space in the date line would otherwise never match.
        for (const QString &part : std::as_const(expected))
            QVERIFY2(read.contains(part.simplified()), qPrintable(part + u"\n---\n"_s + read));
        // An empty text would pass this check, so it means something only after the loop above has
        // found the expected parts.
        for (const QString &part : absent)
            QVERIFY2(!read.contains(part), qPrintable(part + u"\n---\n"_s + read));
        // The program's own Word reader (the document import's) gets the same text from the Word file.
        if (chosen == DocumentExporter::Format::word) {
            const auto paragraphs = DocumentImporter::docxParagraphs(path);
            // The result has to be tested before it is dereferenced below.
            QVERIFY(paragraphs);
            // Joined and simplified in the same way as readBack does it, so the same expected
            // strings apply to both readers.
            const QString own = paragraphs->join(u'\n').simplified();
            for (const QString &part : std::as_const(expected))
                QVERIFY2(own.contains(part.simplified()), qPrintable(part + u"\n---\n"_s + own));
            for (const QString &part : absent)
                QVERIFY2(!own.contains(part), qPrintable(part + u"\n---\n"_s + own));
        }
    }

    // The space between a transcript line's time and its words is the one of the words' script, in the interface
    // language of either kind.
    void aLinesTimeIsSetOffInItsWordsScript_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("speaker");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("line");
        QTest::newRow("English words, English interface")
            << false << QString() << u"Heat it to 373 K."_s << u"00:00:03 Heat it to 373 K."_s;
        // The interface is Chinese but the words are Latin, so the time is followed by a plain
        // space.
        QTest::newRow("English words, Chinese interface")
            << true << QString() << u"Heat it to 373 K."_s << u"00:00:03 Heat it to 373 K."_s;
        // The two signs follow different rules: the colon is full-width, as the interface is
        // Chinese, while the space after the time stays plain, as the name is Latin.
        QTest::newRow("English speaker and words")
            << true << u"Ann"_s << u"Heat it."_s << u"00:00:03 Ann：Heat it."_s;
        // The reverse case: Chinese words take the ideographic space under an English interface
        // too.
        QTest::newRow("Chinese words, English interface")
            << false << QString() << u"加热到 373 K。"_s << u"00:00:03\u3000加热到 373 K。"_s;
        // The name comes straight after the time, so its script decides the space even though the
        // words are English.
        QTest::newRow("Chinese speaker") << true << u"安"_s << u"Heat it."_s << u"00:00:03\u3000安：Heat it."_s;
    }
    void aLinesTimeIsSetOffInItsWordsScript()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, speaker);
        QFETCH(QString, words);
        QFETCH(QString, line);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        TranscriptSegment segment{.id = 0, .start = 3.2, .end = 6.0, .text = words};
        // An empty column stands for a line without a speaker, so the field is then left as it was
        // constructed.
        if (!speaker.isEmpty())
            segment.speaker = speaker;
        const QString markdown = DocumentExporter::transcriptText(*m_project, {segment}, {});
        for (const DocumentExporter::Format format : {DocumentExporter::Format::word, DocumentExporter::Format::markdown}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(u"export."_s + DocumentExporter::fileExtension(format));
            QVERIFY(DocumentExporter::write(format, markdown, path));
            // The exact reading is needed here: readBack would turn U+3000 into a plain space, and
            // the two kinds of gap could not be told apart.
            const QString read = tst_export_read_back_detail::readBackExactly(format, path);
            QVERIFY2(read.contains(line), qPrintable(DocumentExporter::fileExtension(format) + u"\n---\n"_s + read));
        }
    }
};

PELKO_TEST(ExportReadBackTest)
#include "tst_export_read_back.moc"
