// The Export control's menu by kind of content, copies through the real clipboard, saves into a temporary folder
// with the exporter's names, atomic writes and the toasts, and the drag payload.
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "detail_fixture.h"
#include "export/document_exporter.h"
#include "library/file_store.h"
#include "support/test_registry.h"
#include "ui/detail/export_actions.h"
#include "ui/editor/doc_text_view.h"
#include "ui/kit/styled_button.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using detail_test::Fixture;

namespace export_actions_test {

// The notes are one plain-text paragraph passed through canonical, so the project gains a notes
// document while its summary and transcript stay as the Fixture made them.
void addNotes(MeetingProject &project)
{
    project.setNotesDocument(SummaryDocument::canonical(
        SummaryDocument::paragraphBlocks(u"Bring the lab coat"_s, DocBlock::Kind::text)));
}

// Qt keeps a menu section as a separator action that has text, so this gathers the headings in
// menu order and passes over bare dividing lines, whose text is empty.
QStringList sections(QMenu &menu)
{
    QStringList names;
    for (const QAction *action : menu.actions())
        if (action->isSeparator() && !action->text().isEmpty())
            names << action->text();
    return names;
}

} // namespace export_actions_test

// Each test declares its Fixture, then the page, then the ExportActions built on that page;
// destruction runs the other way, so nothing outlives what it refers to. The askSaveLocation and
// openWithChooser callbacks stand in for dialogs, which lets a save or a share run to its end
// without a user.
class ExportActionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected headings, toasts and tooltips below are Chinese literals, and Qt Test runs init
    // before every data row, so a language left over from another test cannot change them.
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }

    void menuFollowsContent_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("share");
        const QString s = u"总结"_s, n = u"笔记"_s, sn = u"总结和笔记"_s, t = u"转录原文"_s, g = u"术语"_s;
        // The summary, transcript and glossary headings stand in all four rows. Notes add a
        // heading of their own, and the combined heading needs both a summary and notes. Sharing
        // needs one of the two, so a transcript alone leaves it off.
        QTest::newRow("summary, no notes") << int(Fixture::Content::summary) << false << QStringList{s, t, g} << true;
        QTest::newRow("notes only") << int(Fixture::Content::transcript) << true << QStringList{s, n, t, g} << true;
        QTest::newRow("both") << int(Fixture::Content::summary) << true << QStringList{s, n, sn, t, g} << true;
        QTest::newRow("nothing") << int(Fixture::Content::transcript) << false << QStringList{s, t, g} << false;
    }
    void menuFollowsContent()
    {
        QFETCH(int, content);
        QFETCH(bool, notes);
        QFETCH(QStringList, sections);
        QFETCH(bool, share);
        Fixture f{Fixture::Content(content)};
        // The notes go in before the page is made, so the page and the menu see the final content
        // from the start.
        if (notes)
            export_actions_test::addNotes(*f.project);
        auto page = f.page();
        ExportActions actions(*page);
        // Null is passed in and nothing else takes the menu over, so the test deletes it at the
        // end.
        QMenu *menu = actions.buildMenu(nullptr);
        QCOMPARE(export_actions_test::sections(*menu), sections);
        // Every entry carries its symbol, the Markdown ones included.
        for (const QAction *action : menu->actions())
            QVERIFY2(action->isSeparator() || !action->icon().isNull(), qPrintable(action->text()));
        QCOMPARE(menu->findChild<QAction *>(u"shareToOtherApps"_s)->isEnabled(), share);
        QCOMPARE(actions.hasExportableContent(), share);
        // The tooltip mentions dragging to a folder or another program only when there is
        // something to export, so it has to agree with hasExportableContent.
        QCOMPARE(actions.makeButton(false)->toolTip(),
                 share ? u"导出；也可以按住拖到文件夹或其他程序里"_s : u"导出"_s);
        delete menu;
    }

    void copySummaryPrefersTheDocument()
    {
        // This content has both a structured summary and a summary document, so the copied text
        // shows which of the two copyContent picks.
        Fixture f(Fixture::Content::summaryAndDocument);
        auto page = f.page();
        ExportActions actions(*page);
        actions.copyContent(ExportContent::summary);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(u"# Thermodynamics\n\n"_s));
        // The heading "# Thermodynamics" and its two line breaks take 2 + 14 + 2 = 18 characters;
        // what follows must be the document's Markdown, unchanged.
        QCOMPARE(copied.mid(18), f.project->summaryDocument()->markdown());
        QCOMPARE(page->toast(), std::optional<QString>(u"已复制总结"_s));

        Fixture bare(Fixture::Content::transcript);
        auto barePage = bare.page();
        // The first half of the test left a summary on the clipboard. A known text put there now
        // proves that copying without a summary leaves the clipboard alone instead of emptying it.
        QGuiApplication::clipboard()->setText(u"before"_s);
        ExportActions(*barePage).copyContent(ExportContent::summary);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s); // no summary: nothing happens
        QVERIFY(!barePage->toast());
    }

    void saveWritesWhereChosen_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("toast");
        QTest::newRow("markdown") << int(DocumentExporter::Format::markdown) << u"已导出 Thermodynamics.md"_s;
        QTest::newRow("text") << int(DocumentExporter::Format::plainText) << u"已导出 Thermodynamics.txt"_s;
        QTest::newRow("word") << int(DocumentExporter::Format::word) << u"已导出 Thermodynamics.docx"_s;
        QTest::newRow("pdf") << int(DocumentExporter::Format::pdf) << u"已导出 Thermodynamics.pdf"_s;
    }
    void saveWritesWhereChosen()
    {
        QFETCH(int, format);
        QFETCH(QString, toast);
        QTemporaryDir folder;
        Fixture f(Fixture::Content::summaryAndDocument);
        auto page = f.page();
        ExportActions actions(*page);
        QString proposed;
        // The callback takes the place of the save dialog: it notes the proposed name and answers
        // with a path in the temporary folder, so the name on disk can be checked against the
        // proposal.
        actions.askSaveLocation = [&](const QString &name, const QString &) {
            proposed = name;
            return folder.filePath(name);
        };
        actions.exportContent(ExportContent::summary, DocumentExporter::Format(format));
        QCOMPARE(page->toast(), std::optional<QString>(toast));
        // Hidden files are listed too, so a leftover hidden temporary file from the atomic write
        // would make the list longer than the one expected name and fail the test.
        const QStringList written = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(written, QStringList{proposed});
        QFile file(folder.filePath(proposed));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A .docx file is a ZIP archive, and those begin with the letters PK. The content is
        // binary, so the text checks further down do not apply.
        if (DocumentExporter::Format(format) == DocumentExporter::Format::word) {
            QVERIFY(file.read(2) == "PK");
            return;
        }
        if (DocumentExporter::Format(format) == DocumentExporter::Format::pdf) {
            QVERIFY(file.read(5) == "%PDF-");
            return;
        }
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(u"Thermodynamics"_s));
        // One comparison covers both text formats: Markdown must keep its "# " heading mark, and
        // plain text must hold none.
        QCOMPARE(text.contains(u"# "_s), DocumentExporter::Format(format) == DocumentExporter::Format::markdown);
    }

    void cancelledSaveIsSilent()
    {
        Fixture f;
        auto page = f.page();
        ExportActions actions(*page);
        // An empty path is how a dismissed dialog answers. The export then ends without a toast,
        // neither for success nor for failure.
        actions.askSaveLocation = [](const QString &, const QString &) { return QString(); };
        actions.exportContent(ExportContent::glossary, DocumentExporter::Format::markdown);
        QVERIFY(!page->toast());
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        // In the second row ten forbidden characters each become one space and the outer spaces
        // go, leaving eleven letters with single spaces between them. A base made of forbidden
        // characters alone would leave nothing, so a default name steps in. The last row is cut
        // from 100 characters to 80.
        QTest::newRow("plain") << u"Thermodynamics"_s << u"Thermodynamics"_s;
        QTest::newRow("forbidden") << u" a/b\\c:d?e%f*g|h\"i<j>k "_s << u"a b c d e f g h i j k"_s;
        QTest::newRow("only forbidden") << u"/:*?"_s << u"Pelko 导出"_s;
        QTest::newRow("long") << QString(100, u'x') << QString(80, u'x');
    }
    void fileNames()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QCOMPARE(DocumentExporter::fileName(base), name);
    }

    void plainText()
    {
        // The rule line "---" turns into an empty line rather than vanishing, which is why three
        // line breaks stand between the title and the first bullet. Emphasis marks go, and the
        // task boxes become symbols.
        QCOMPARE(DocumentExporter::plainText(u"# Title\n\n---\n- **one**\n- [x] done\n- [ ] open\n*it*"_s),
                 u"Title\n\n\n• one\n☑ done\n☐ open\nit"_s);
    }

    void dragCarriesTextFileAndMarker()
    {
        Fixture f(Fixture::Content::summaryAndDocument);
        // The slash shows where the title is cleaned: the dragged text and the Markdown heading
        // keep it, while the file name gets a dash. Given the slash directly,
        // DocumentExporter::fileName would put a space there.
        f.project->setTitle(u"Heat/Cold"_s);
        auto page = f.page();
        // In a real drag QDrag takes the mime data over. There is none here, so the unique_ptr
        // frees it.
        std::unique_ptr<QMimeData> data(ExportActions(*page).dragData());
        QCOMPARE(data->data(u"application/x-online.pelkoworks.export-drag"_s), QByteArray(1, '\x01'));
        QVERIFY(DocTextView::isExportDrag(data.get())); // the editor refuses it
        QVERIFY(data->text().startsWith(u"Heat/Cold"_s));
        QCOMPARE(data->urls().size(), 1);
        const QString path = data->urls().constFirst().toLocalFile();
        QCOMPARE(QFileInfo(path).fileName(), u"Heat-Cold.md"_s);
        // In the application's own temporary folder, not the shared /tmp.
        QCOMPARE(QFileInfo(QFileInfo(path).path()).path(), FileStore::tempFolder());
        QVERIFY(QFileInfo(path).dir().dirName().startsWith(u"DragOut-"_s));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("# Heat/Cold\n\n*")); // the Markdown, not the plain text
        file.close();

        std::unique_ptr<QMimeData> again(ExportActions(*page).dragData());
        const QString second = again->urls().constFirst().toLocalFile();
        // Each drag writes into a folder of its own, so a second drag of the same recording cannot
        // overwrite the file that the first one handed out.
        QVERIFY(QFileInfo(second).path() != QFileInfo(path).path());
        // The DragOut folders lie outside any QTemporaryDir, so the test removes them itself.
        QDir(QFileInfo(path).path()).removeRecursively();
        QDir(QFileInfo(second).path()).removeRecursively();

        // A title past the file system's 255 bytes still names a file.
        f.project->setTitle(QString(300, u'长'));
        // The title is 300 characters of three UTF-8 bytes each, 900 bytes in all. Cut to 80
        // characters it takes 240 bytes, which leaves room for ".md" below 255.
        std::unique_ptr<QMimeData> longTitle(ExportActions(*page).dragData());
        QCOMPARE(longTitle->urls().size(), 1);
        QCOMPARE(QFileInfo(longTitle->urls().constFirst().toLocalFile()).completeBaseName(), QString(80, u'长'));
        QDir(QFileInfo(longTitle->urls().constFirst().toLocalFile()).path()).removeRecursively();
    }

    void shareHandsAFileToTheChooser()
    {
        Fixture f(Fixture::Content::summary);
        auto page = f.page();
        ExportActions actions(*page);
        QString opened;
        // The callback records the path instead of opening another program. The file must be
        // complete by the time the callback gets it, since the test reads it straight afterwards.
        actions.openWithChooser = [&](const QString &path) { opened = path; };
        actions.shareToOtherApps();
        QVERIFY(opened.endsWith(u"/Thermodynamics.md"_s));
        QFile file(opened);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("# Thermodynamics"));
        QDir(QFileInfo(opened).path()).removeRecursively();
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included below, once the
// class is complete.
PELKO_TEST(ExportActionsTest)
#include "tst_export_actions.moc"
