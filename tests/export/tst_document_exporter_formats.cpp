/*
 * Feeds short Markdown texts to the exporter's static functions and checks the title they yield,
 * the Word file they write and the error they return. No library, clock or language is set up,
 * since the text and a path are all these calls are given. The Word test needs unzip on the
 * machine.
 */
#include "export/document_exporter.h"
#include "support/test_registry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

class DocumentExporterFormatsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void documentTitle_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("title");
        // The title need not open the text, and only the first match counts. The ideographic space
        // U+3000 is trimmed like an ordinary one.
        QTest::newRow("first # line") << u"intro\n# \u3000Lecture \n# Second"_s << u"Lecture"_s;
        // A second-level heading is no title, and neither is a "#" without a space after it.
        QTest::newRow("none") << u"## Notes\n#x"_s << QString();
    }
    void documentTitle()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, title);
        QCOMPARE(DocumentExporter::documentTitle(markdown), title);
    }

    // The Word form goes through the writer and replaces an earlier file; unzip reads the package back.
    void writesWord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"notes.docx"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QVERIFY(DocumentExporter::write(DocumentExporter::Format::word, u"# Lecture\n\nBody *text*"_s, path));
        QProcess unzip;
        // With -p both parts go to standard output one after the other, so a single string serves
        // both checks below.
        unzip.start(u"unzip"_s, {u"-p"_s, path, u"word/header1.xml"_s, u"word/document.xml"_s});
        QVERIFY(unzip.waitForFinished(30000));
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        // No title is passed to write(), so the page header's "Lecture" must come from the
        // Markdown's own first heading.
        QVERIFY(xml.contains(u"<w:pStyle w:val=\"Header\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Lecture</w:t>"_s));
        QVERIFY(xml.contains(u"<w:i/><w:iCs/></w:rPr><w:t xml:space=\"preserve\">text</w:t>"_s));
    }

    void pdfHasNoBytes()
    {
        // PDF cannot be had as bytes: the result carries an error instead of an empty array, so a
        // caller has to test it before use.
        const auto bytes = DocumentExporter::data(DocumentExporter::Format::pdf, u"# T"_s);
        QVERIFY(!bytes);
        QCOMPARE(bytes.error().kind, DocumentExporter::ExportError::Kind::conversionFailed);
    }
};

PELKO_TEST(DocumentExporterFormatsTest)
#include "tst_document_exporter_formats.moc"
