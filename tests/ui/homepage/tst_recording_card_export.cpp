// The export submenu of a library card on a real library file: which entries a recording allows, the names the
// save dialogs propose, files written through the dialog (Word read back by the importer, a transcript with its
// translations as UTF-8 without a byte-order mark), failures reported in the toast with nothing left behind, the
// toast's timing on the manual clock, and the two copies on the clipboard.
#include "export/text_file_document.h"
#include "home_library_fixture.h"
#include "import/document_importer.h"
#include "support/test_registry.h"
#include "ui/homepage/recording_card_export.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_recording_card_export_detail {

QString toast()
{
    const auto &current = SnackbarCenter::shared().current();
    return current ? current->message : QString();
}

// Settles the open save dialog on `name` inside `folder`, typed into its own field, and closes it as Save does.
void choose(RecordingCardExport &exporter, const QString &folder, const QString &name)
{
    QFileDialog *dialog = exporter.saveDialog();
    QVERIFY(dialog);
    dialog->setDirectory(folder);
    auto *field = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
    QVERIFY(field);
    field->setText(name);
    QTRY_COMPARE(dialog->selectedFiles().value(0), QDir(folder).filePath(name));
    static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
}

QList<TranscriptSegment> lines()
{
    return {home_test::Library::line(0, 0, u"Welcome back."_s), home_test::Library::line(1, 65, u"Today: chain rule."_s),
            home_test::Library::line(2, 130, u"Questions?"_s)};
}

MeetingSummary summary()
{
    return home_test::Library::summary(u"The chain rule, with examples."_s, {u"Chain rule"_s}, {u"Read chapter 3"_s});
}

} // namespace tst_recording_card_export_detail

class RecordingCardExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QGuiApplication::clipboard()->clear(); }

    void entries_data()
    {
        QTest::addColumn<QString>("summaryKind");
        QTest::addColumn<bool>("withTranscript");
        QTest::addColumn<bool>("summaryEnabled");
        QTest::newRow("summary and transcript") << u"decodes"_s << true << true;
        QTest::newRow("no summary") << u"none"_s << true << false;
        QTest::newRow("summary that does not decode, no transcript") << u"broken"_s << false << false;
        QTest::newRow("summary without transcript") << u"decodes"_s << false << true;
    }
    void entries()
    {
        namespace d = tst_recording_card_export_detail;
        QFETCH(QString, summaryKind);
        QFETCH(bool, withTranscript);
        QFETCH(bool, summaryEnabled);
        home_test::Library library;
        MeetingProject *project = library.recording(u"Calculus"_s, summaryKind == u"decodes" ? std::optional(d::summary())
                                                                                             : std::nullopt,
                                                    withTranscript ? d::lines() : QList<TranscriptSegment>());
        if (summaryKind == u"broken")
            project->setSummaryData(QByteArray("not json"));
        QWidget card;
        RecordingCardExport exporter(*project, &card);
        std::unique_ptr<QMenu> menu(exporter.makeMenu(nullptr));
        QCOMPARE(menu->title(), u"Export"_s);
        QStringList titles;
        QList<bool> enabled;
        for (QAction *action : menu->actions()) {
            titles.append(action->isSeparator() ? u"-"_s : action->text());
            enabled.append(action->isEnabled());
        }
        QCOMPARE(titles, (QStringList{u"Export Summary as Markdown (.md)…"_s, u"Export Summary as PDF (.pdf)…"_s,
                                      u"Export Summary as Word Document (.docx)…"_s, u"Export Summary as Plain Text (.txt)…"_s,
                                      u"Export Transcript (Text File)…"_s, u"-"_s, u"Copy Summary"_s,
                                      u"Copy Transcript"_s}));
        const bool t = withTranscript;
        const bool s = summaryEnabled;
        QCOMPARE(enabled, (QList<bool>{s, s, s, s, t, true, s, t}));

        // Without a summary the summary actions do nothing at all, even when called.
        if (!s) {
            exporter.exportSummary(DocumentExporter::Format::markdown);
            QVERIFY(!exporter.saveDialog());
            QGuiApplication::clipboard()->setText(u"untouched"_s);
            exporter.copySummary();
            QCOMPARE(QGuiApplication::clipboard()->text(), u"untouched"_s);
        }
    }

    void suggestedNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("summaryName");
        QTest::addColumn<QString>("transcriptName");
        QTest::newRow("punctuation") << u"Q&A: 3/4 review"_s << int(DocumentExporter::Format::markdown)
                                     << u"Q&A  3 4 review.md"_s << u"Q&A  3 4 review.txt"_s;
        QTest::newRow("a slash in the transcript's name") << u"Lab 5/6"_s << int(DocumentExporter::Format::word)
                                                          << u"Lab 5 6.docx"_s << u"Lab 5 6.txt"_s;
        QTest::newRow("only forbidden characters") << u"/:?*"_s << int(DocumentExporter::Format::pdf)
                                                   << u"Pelko Export.pdf"_s << u"Pelko Export.txt"_s;
        QTest::newRow("untitled") << QString() << int(DocumentExporter::Format::plainText) << u"Untitled.txt"_s
                                  << u"Untitled.txt"_s;
    }
    void suggestedNames()
    {
        QFETCH(QString, title);
        QFETCH(int, format);
        QFETCH(QString, summaryName);
        QFETCH(QString, transcriptName);
        home_test::Library library;
        MeetingProject *project = library.recording(title, tst_recording_card_export_detail::summary(),
                                                    tst_recording_card_export_detail::lines());
        QWidget card;
        RecordingCardExport exporter(*project, &card);
        exporter.exportSummary(DocumentExporter::Format(format));
        QVERIFY(exporter.saveDialog());
        QCOMPARE(exporter.saveDialog()->selectedFiles().value(0), QDir::home().filePath(summaryName));
        exporter.saveDialog()->reject();
        QVERIFY(tst_recording_card_export_detail::toast().isEmpty());
        exporter.exportTranscript();
        QCOMPARE(exporter.saveDialog()->selectedFiles().value(0), QDir::home().filePath(transcriptName));
        exporter.saveDialog()->reject();
        QVERIFY(!exporter.exportDocument());
    }

    void wordExportAndToasts()
    {
        namespace d = tst_recording_card_export_detail;
        home_test::Library library;
        MeetingProject *project = library.recording(u"Q&A: 3/4 review"_s, d::summary(), d::lines());
        QWidget card;
        RecordingCardExport exporter(*project, &card);
        QTemporaryDir out;

        exporter.exportSummary(DocumentExporter::Format::word);
        d::choose(exporter, out.path(), u"Q&A  3 4 review.docx"_s);
        const QString path = out.filePath(u"Q&A  3 4 review.docx"_s);
        const auto paragraphs = DocumentImporter::docxParagraphs(path);
        QVERIFY(paragraphs.has_value());
        // The same paragraphs as the summary's text, white space aside (the Word check box is followed by a tab).
        const QString markdown = DocumentExporter::summaryMarkdown(*project, project->summary(), project->transcript());
        QStringList expected;
        for (const QString &line : DocumentExporter::plainText(markdown).split(u'\n')) {
            if (!line.trimmed().isEmpty())
                expected.append(line.simplified());
        }
        QStringList read;
        for (const QString &paragraph : *paragraphs)
            read.append(paragraph.simplified());
        QCOMPARE(read, expected);
        QCOMPARE(read.value(0), u"Q&A: 3/4 review"_s);
        for (const QString &part : {u"The chain rule, with examples."_s, u"Chain rule"_s})
            QVERIFY2(read.contains(part), qPrintable(part));
        QCOMPARE(d::toast(), u"Exported Q&A  3 4 review.docx"_s);
        library.clock->advance(2999ms);
        QCOMPARE(d::toast(), u"Exported Q&A  3 4 review.docx"_s);
        library.clock->advance(1ms);
        QVERIFY(d::toast().isEmpty());

        // A PDF into a folder that is not there: the failure toast for 4 s, and no file, no folder.
        AppLanguage::applyLive(AppLanguage::zhHans);
        exporter.exportSummary(DocumentExporter::Format::pdf);
        d::choose(exporter, out.path(), u"missing/out.pdf"_s);
        QCOMPARE(d::toast(), u"导出失败：生成文件失败，请重试。"_s);
        QVERIFY(!QFile::exists(out.filePath(u"missing"_s)));

        // A second export within those 4 s replaces the toast and starts its own time.
        library.clock->advance(3s);
        exporter.exportSummary(DocumentExporter::Format::markdown);
        d::choose(exporter, out.path(), u"notes.md"_s);
        QCOMPARE(d::toast(), u"已导出 notes.md"_s);
        library.clock->advance(2s); // past the first toast's end
        QCOMPARE(d::toast(), u"已导出 notes.md"_s);
        library.clock->advance(1s);
        QVERIFY(d::toast().isEmpty());
        QVERIFY(QFile::exists(out.filePath(u"notes.md"_s)));
        QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files, (QStringList{u"Q&A  3 4 review.docx"_s, u"notes.md"_s}));
    }

    void transcriptFileAndCopies()
    {
        namespace d = tst_recording_card_export_detail;
        home_test::Library library;
        MeetingProject *project = library.recording(u"Lab 5/6"_s, d::summary(), d::lines());
        project->setTranslationLanguageRaw(u"de"_s);
        project->setTranslations({home_test::Library::translation(0, u"de"_s, u"Willkommen zurück."_s),
                                  home_test::Library::translation(1, u"fr"_s, u"Aujourd'hui : règle de dérivation."_s),
                                  home_test::Library::translation(2, u"de"_s, u"Fragen?"_s)});
        QWidget card;
        RecordingCardExport exporter(*project, &card);
        QTemporaryDir out;

        exporter.exportTranscript();
        QVERIFY(exporter.exportDocument());
        d::choose(exporter, out.path(), u"Lab 5 6.txt"_s);
        QVERIFY(!exporter.exportDocument());
        QVERIFY(d::toast().isEmpty());
        QFile file(out.filePath(u"Lab 5 6.txt"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList blocks = QString::fromUtf8(bytes).split(u"\n\n"_s);
        QCOMPARE(blocks.size(), 3);
        QVERIFY(blocks.at(0).contains(u"Welcome back."_s));
        QVERIFY(blocks.at(0).section(u'\n', 1).trimmed() == u"Willkommen zurück."_s);
        QVERIFY(!blocks.at(1).contains(u'\n')); // the French translation is another language's
        QVERIFY(blocks.at(2).section(u'\n', 1).trimmed() == u"Fragen?"_s);
        QCOMPARE(TextFileDocument::read(file.fileName()).text, QString::fromUtf8(bytes));

        // Copied, the transcript has no translations: one line per segment.
        exporter.copyTranscript();
        const QStringList copied = QGuiApplication::clipboard()->text().split(u'\n');
        QCOMPARE(copied.size(), 3);
        QVERIFY(copied.at(1).endsWith(u"Today: chain rule."_s));
        exporter.copySummary();
        QVERIFY(QGuiApplication::clipboard()->text().contains(u"Read chapter 3"_s));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(u"# Lab 5/6"_s));

        // A transcript that cannot be written is reported, and leaves nothing.
        exporter.exportTranscript();
        d::choose(exporter, out.path(), u"missing/t.txt"_s);
        QVERIFY(d::toast().startsWith(u"Export failed: "_s));
        QVERIFY(!QFile::exists(out.filePath(u"missing"_s)));
    }

    void textFileDocumentReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8") << QByteArray("r\xC3\xA8gle \xE9\x93\xBE") << u"règle 链"_s;
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("not UTF-8") << QByteArray("caf\xE9 au lait") << QString();
    }
    void textFileDocumentReads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir folder;
        QFile file(folder.filePath(u"t.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QCOMPARE(TextFileDocument::read(file.fileName()).text, text);
        QCOMPARE(TextFileDocument::read(folder.filePath(u"absent.txt"_s)).text, QString());
    }
};

PELKO_TEST(RecordingCardExportTest)
#include "tst_recording_card_export.moc"
