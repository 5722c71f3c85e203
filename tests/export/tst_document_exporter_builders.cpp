// The export Markdown of a recording kept in a real (in-memory SQLite) library: header block, time stamps,
// translations, shielding of the recording's own text, the notes under the summary, and the plain-text form.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "export/document_exporter.h"
#include "export/export_markdown_parser.h"
#include "library/library_store.h"
#include "model/glossary_term.h"
#include "model/meeting_project.h"
#include "model/translation_segment.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QTest>
#include <QTimeZone>

using namespace pelko;
using namespace Qt::StringLiterals;

// Each test starts from one saved recording named "Heat" with Chinese as the app language, and
// compares the Markdown built from it with literal text. Spaces, blank lines and the final line
// feed are therefore part of what is held.
class DocumentExporterBuildersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryStore> m_store;
    // Borrowed from m_store, which owns it; cleanup() clears it before the store goes.
    MeetingProject *m_project = nullptr;

    // The id is what ties a line to its translation, and a missing start means that the line gets
    // no time stamp.
    static TranscriptSegment segment(qint64 id, std::optional<double> start, const QString &text,
                                     std::optional<QString> speaker = std::nullopt)
    {
        TranscriptSegment line;
        line.id = id;
        line.start = start;
        line.text = text;
        line.speaker = speaker;
        return line;
    }

    // A failed translation keeps its text, so a test can show that the state, not an empty text,
    // decides whether it is exported.
    static TranslationSegment translation(qint64 id, const QString &text, bool done)
    {
        TranslationSegment translated;
        translated.segmentID = id;
        translated.language = u"zh-Hans"_s;
        translated.text = text;
        translated.state = done ? TranslationSegment::State::done : TranslationSegment::State::failed;
        return translated;
    }

private Q_SLOTS:
    void init()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        m_store = std::move(LibraryStore::openInMemory().value());
        m_project = m_store->insert(std::make_unique<MeetingProject>(u"Heat"_s, SourceKind(SourceKind::recording)));
        m_project->setCreatedAt(Date::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(9, 30), QTimeZone::utc())));
        // 3725 seconds is 1 h 2 min 5 s (3600 + 120 + 5), so hours, minutes and seconds all differ
        // from zero and from each other.
        m_project->setDurationSeconds(3725);
        // When a check in init() fails, Qt Test does not run the test function, so no test works
        // on an unsaved project.
        QVERIFY(m_store->save());
    }
    void cleanup()
    {
        m_project = nullptr;
        m_store.reset();
        AppLanguage::resetForTesting();
    }

    void metaLine()
    {
        // The recording was made at 9:30 UTC; in another local zone the formatted hour, and
        // perhaps the day, would differ.
        const test::TimeZoneOverride zone(u"UTC"_s);
        AppLanguage::applyLive(AppLanguage::en);
        const QString line = DocumentExporter::metaLine(*m_project);
        QVERIFY2(line.startsWith(u"March 4, 2026"_s) && line.contains(u"9:30"_s), qPrintable(line));
        QVERIFY(line.endsWith(u" · "_s + durationText(3725)));
        // With no duration the separator goes too, so the line does not end in a dangling dot.
        m_project->setDurationSeconds(0);
        QVERIFY(!DocumentExporter::metaLine(*m_project).contains(u" · "_s));
    }

    void transcript()
    {
        // Starts are cut to whole seconds, not rounded: 59.99 gives 00:00:59, 3725.5 gives
        // 01:02:05 and 0.4 gives 00:00:00. A blank speaker counts as none, and the fifth line,
        // with only white space, disappears altogether.
        const QList<TranscriptSegment> segments{
            segment(1, 59.99, u"  hello  "_s, u"Bo"_s), segment(2, std::nullopt, u"> quote me"_s),
            segment(3, 3725.5, u"12) step"_s, u" "_s), segment(4, 0.4, u"#1 fan"_s), segment(5, 9, u" \n "_s)};
        // The finished translation is trimmed and follows its line as an italic paragraph; the
        // failed one leaves nothing behind.
        const QHash<qint64, TranslationSegment> translations{{1, translation(1, u" 你好 "_s, true)},
                                                             {2, translation(2, u"lost"_s, false)}};
        const QString text = DocumentExporter::transcriptText(*m_project, segments, translations);
        // U+200B is the zero width space: it does not show, yet a line that begins with it no
        // longer begins with a Markdown marker.
        const QString z(QChar(0x200B));
        // The shield stands directly before the spoken text even where a time stamp precedes it.
        // The meta line is taken from the exporter itself, so this comparison does not depend on
        // the local time zone.
        const QString expected = u"# Heat · 转录\n\n*"_s + DocumentExporter::metaLine(*m_project)
            + u"*\n\n**00:00:59** Bo：hello\n\n*你好*\n\n"_s + z + u"> quote me\n\n**01:02:05** "_s + z
            + u"12) step\n\n**00:00:00** "_s + z + u"#1 fan\n"_s;
        QCOMPARE(text, expected);
        // The shielded lines read back as paragraphs, never as a quote, a list or a heading.
        for (const ExportBlock &block : ExportMarkdownParser::parse(text).mid(2))
            QCOMPARE(block.kind, ExportBlock::Kind::paragraph);
        // Segments that hold only blanks count as no transcript and bring the placeholder.
        QVERIFY(DocumentExporter::transcriptText(*m_project, {segment(1, 1, u" "_s)}, {})
                    .endsWith(u"*\n\n（这条录音还没有转录内容。）\n"_s));
    }

    void escapeBlockMarkers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shielded");
        const QString z(QChar(0x200B));
        QTest::newRow("plain") << u"hello"_s << u"hello"_s;
        // A shielded line also loses its indentation: "  - b" becomes the shield and "- b", while
        // the plain line "a" stays as it is.
        QTest::newRow("each line") << u"a\n  - b\n| c"_s << u"a\n"_s + z + u"- b\n"_s + z + u"| c"_s;
        // A number needs a dot or bracket followed by a space to count as a marker, so "3.5 kg" is
        // left alone between two shielded lines.
        QTest::newRow("numbers") << u"12) step\n3.5 kg\n1. x"_s << z + u"12) step\n3.5 kg\n"_s + z + u"1. x"_s;
        // Spaces around the text survive when there is no marker to shield.
        QTest::newRow("untrimmed when plain") << u"  keep  "_s << u"  keep  "_s;
    }
    void escapeBlockMarkers()
    {
        QFETCH(QString, text);
        QFETCH(QString, shielded);
        QCOMPARE(DocumentExporter::escapeBlockMarkers(text), shielded);
    }

    void glossary()
    {
        // The first term has one name, so its heading has no separator, and its explanation is
        // trimmed. The second has two blank names and is dropped in spite of its explanation. The
        // third joins both names with " · " and has no paragraph below.
        const QList<GlossaryTerm> terms{{u""_s, u"熵"_s, u"  disorder\n"_s}, {u" "_s, u""_s, u"skipped"_s},
                                        {u"Enthalpy"_s, u"焓"_s, u""_s}};
        const QString text = DocumentExporter::glossaryMarkdown(*m_project, terms);
        QVERIFY(text.startsWith(u"# Heat · 术语\n\n*"_s));
        QVERIFY(text.endsWith(u"*\n\n### 熵\n\ndisorder\n\n### Enthalpy · 焓\n"_s));
        QVERIFY(DocumentExporter::glossaryMarkdown(*m_project, {}).endsWith(u"*\n\n（这条录音没有术语。）\n"_s));
    }

    void notesUnderTheSummary()
    {
        QVERIFY(DocumentExporter::notesMarkdown(*m_project).endsWith(u"*\n\n（这条录音还没有笔记。）\n"_s));
        // Without notes the combined form has the summary's placeholder but no heading for notes.
        const QString summaryOnly = DocumentExporter::summaryAndNotesMarkdown(*m_project, std::nullopt, {});
        QVERIFY(summaryOnly.endsWith(u"*\n\n（这条录音还没有生成总结。）\n"_s));

        std::vector<DocBlock> blocks = SummaryDocument::paragraphBlocks(u"B"_s, DocBlock::Kind::h2);
        const std::vector<DocBlock> body = SummaryDocument::paragraphBlocks(u"Bring the coat"_s, DocBlock::Kind::text);
        blocks.insert(blocks.end(), body.begin(), body.end());
        m_project->setNotesDocument(SummaryDocument::canonical(blocks));
        QVERIFY(DocumentExporter::notesMarkdown(*m_project).startsWith(u"# Heat · 笔记\n\n*"_s));
        const QString both = DocumentExporter::summaryAndNotesMarkdown(*m_project, std::nullopt, {});
        // The summary part is the same text with and without notes. It already ends in a line
        // feed, so the added one makes the blank line before the notes heading. The h2 block "B"
        // comes out as "###", one level below that heading.
        QVERIFY2(both.startsWith(summaryOnly + u"\n## 笔记\n\n### B\n"_s), qPrintable(both));
        QVERIFY(both.endsWith(u"Bring the coat\n"_s));
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("plain");
        // Indentation is kept, "[X]" counts as done just like "[x]", and "+" is a bullet like "-"
        // and "*".
        QTest::newRow("tasks and bullets") << u"- [ ] todo\n  * [X] done\n+ item"_s << u"☐ todo\n  ☑ done\n• item"_s;
        QTest::newRow("quote") << u"> q"_s << u"q"_s;
        QTest::newRow("marks") << u"~~x~~ and `y`"_s << u"x and y"_s;
        QTest::newRow("underscores") << u"_under_"_s << u"under"_s;
        // A rule leaves an empty line. The shield is removed but the "#" behind it stays, so
        // heading marks must be dealt with before shields are taken away; the other order would
        // eat the recording's own "#".
        QTest::newRow("heading, rule, shield") << u"### **H**\n---\n\u200B# kept"_s << u"H\n\n# kept"_s;
        // Table rows and numbered lines pass through whole, even the inline stars in them.
        QTest::newRow("table and numbers") << u"| a | b |\n1. *x*"_s << u"| a | b |\n1. *x*"_s;
    }
    void plainText()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, plain);
        QCOMPARE(DocumentExporter::plainText(markdown), plain);
    }

    // Two limits apply. Ninety letters are cut to 80 characters. The emoji case holds 86
    // characters of mostly 4 bytes and is cut to 63, which is 1 + 62 × 4 = 249 bytes; with ".docx"
    // that makes 254, and one more emoji would pass the 255 many file systems allow. The leading
    // "a" shifts the surrogate pairs to odd positions, so a cut at an even count of UTF-16 units
    // would split one.
    void fileName()
    {
        QCOMPARE(DocumentExporter::fileName(QString(90, u'x')), QString(80, u'x'));
        // Cut between characters, never inside one, and short enough in bytes for any file system with the
        // extension added.
        QCOMPARE(DocumentExporter::fileName(u"a"_s + u"\U0001F600"_s.repeated(85)), u"a"_s + u"\U0001F600"_s.repeated(62));
        // At 3 bytes each, 80 of these take 240 bytes, so here the character limit decides and not
        // the byte limit.
        QCOMPARE(DocumentExporter::fileName(QString(90, u'长')), QString(80, u'长'));
    }
};

PELKO_TEST(DocumentExporterBuildersTest)
#include "tst_document_exporter_builders.moc"
