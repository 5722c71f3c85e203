// Reading imported documents. A Word document whose main part is 40 MB must read in under 1.5 s; 10,000 subtitle
// cues must parse in under 200 ms; 2 MB of running prose must be cut into lines in under 500 ms.
#include "export/stored_zip_writer.h"
#include "import/document_importer.h"
#include "import/transcript_text_parser.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace bench_document_import_detail {

// Generates its inputs in memory (prose, Word XML, subtitle cues) and times the importer and the
// text parser on them. Generation is done before each timed loop, so only reading counts. Each
// benchmark keeps the size of its last result and reports an error if that is zero, which stops a
// failed read from passing as a very fast one. The Word case goes through a real file, while the
// others hand their data straight to the parsing call.
QString prose(qsizetype characters)
{
    const QString sentence = u"The lecture moved on to the next theorem, and the proof took most of the hour. "_s;
    QString text;
    // One extra sentence is enough room: the loop stops at the first size that reaches the target,
    // so the overshoot is at most 79 characters, line break included. For 2,000,000 the text ends
    // at 2,000,017.
    text.reserve(characters + sentence.size());
    for (int i = 0; text.size() < characters; ++i) {
        text += sentence;
        // Twelve sentences of 79 characters and a line break make paragraphs of 949 characters.
        if (i % 12 == 11)
            text += u'\n';
    }
    return text;
}

// Repeats one paragraph until the size is reached, so the result is slightly longer than asked.
// The paragraph has two runs, several text pieces and a tab, so its text must be put together from
// parts.
QByteArray documentXml(qsizetype bytes)
{
    const QByteArray paragraph = "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
                                 "<w:t xml:space=\"preserve\">The lecture moved on to the next theorem, </w:t></w:r>"
                                 "<w:r><w:t>and the proof took most of the hour.</w:t><w:tab/><w:t>Done.</w:t></w:r>"
                                 "</w:p>";
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"urn:w\"><w:body>";
    // The 64 spare bytes cover the 22 bytes of closing tags, so the array does not have to grow
    // while it is filled.
    xml.reserve(bytes + paragraph.size() + 64);
    while (xml.size() < bytes)
        xml += paragraph;
    xml += "</w:body></w:document>";
    return xml;
}

void BM_LargeWordDocument(benchmark::State &state)
{
    // The folder is deleted with this object, so it has to stay in scope until the last iteration
    // has read the file.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"large.docx"_s);
    const auto archive = StoredZipWriter::archive({{u"word/document.xml"_s, documentXml(40'000'000)}});
    QFile file(path);
    // The order matters: the archive is tested before it is dereferenced, and the file is opened
    // before it is written. A short write also ends the benchmark.
    if (!archive || !file.open(QIODevice::WriteOnly) || file.write(*archive) != archive->size()) {
        state.SkipWithError("no archive written");
        return;
    }
    // Closing flushes the buffered bytes; the importer opens the file by its path and could
    // otherwise find it incomplete.
    file.close();
    qsizetype lines = 0;
    // A failed import becomes an empty list, which the check after the loop reports.
    for (auto _ : state)
        lines = DocumentImporter::segments(path, SourceKind::docx).value_or(QList<TranscriptSegment>()).size();
    if (lines == 0)
        state.SkipWithError("nothing read");
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_LargeWordDocument)->Unit(benchmark::kMillisecond);

// The share of the above spent reading the XML.
void BM_LargeWordParagraphs(benchmark::State &state)
{
    const QByteArray xml = documentXml(40'000'000);
    qsizetype paragraphs = 0;
    for (auto _ : state)
        paragraphs = DocumentImporter::docxParagraphs(xml).value_or(QStringList()).size();
    if (paragraphs == 0)
        state.SkipWithError("nothing read");
}
BENCHMARK(BM_LargeWordParagraphs)->Unit(benchmark::kMillisecond);

void BM_TenThousandCues(benchmark::State &state)
{
    QStringList blocks;
    for (int i = 0; i < 10'000; ++i) {
        // Cues start every 2 s and last 1.5 s. The start is always even, so start % 60 is at most
        // 58 and the + 1 for the end never reaches 60. The last cue runs from 05:33:18,000 to
        // 05:33:19,500.
        const int start = i * 2;
        // Every third cue carries a tag and an entity, so markup handling is part of the measured
        // work.
        blocks.append(QString::asprintf("%d\n%02d:%02d:%02d,000 --> %02d:%02d:%02d,500\n", i + 1, start / 3600,
                                        start / 60 % 60, start % 60, start / 3600, start / 60 % 60, start % 60 + 1)
                      + (i % 3 == 0 ? u"<i>And so</i> the &amp; proof"_s : u"goes on."_s));
    }
    const QString text = blocks.join(u"\n\n"_s);
    qsizetype segments = 0;
    for (auto _ : state)
        segments = TranscriptTextParser::parseSubtitles(text).size();
    if (segments == 0)
        state.SkipWithError("nothing parsed");
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_TenThousandCues)->Unit(benchmark::kMillisecond);

void BM_TwoMegabytesOfProse(benchmark::State &state)
{
    const QString text = prose(2'000'000);
    qsizetype segments = 0;
    for (auto _ : state)
        segments = TranscriptTextParser::parsePlainText(text, std::nullopt, 500).size();
    if (segments == 0)
        state.SkipWithError("nothing parsed");
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_TwoMegabytesOfProse)->Unit(benchmark::kMillisecond);

} // namespace bench_document_import_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
