// PDF documents a user imports, read for the text of their pages as the processing step reads them: by the page-text
// program, which is ended when the read passes its time limit.
#include "fuzz/fuzz_driver.h"
#include "import/document_parse_error.h"
#include "processing/processing_coordinator.h"
#include "support/pdf_fixture.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace pelko::fuzz::pdf_detail {

// Well below the hang limit: a document that keeps QtPdf busy longer ends as the timed-out read it is.
constexpr std::chrono::milliseconds kReadLimit{5000};

QString read(const QByteArray &input)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"input.pdf"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            return u"not written"_s;
    }
    const auto result = QCoro::waitFor(ProcessingCoordinator::readDocumentText(path, SourceKind::pdf, kReadLimit));
    if (!result.value)
        return u"error %1"_s.arg(int(result.value.error()));
    return u"%1 segments"_s.arg(result.value->size());
}

} // namespace pelko::fuzz::pdf_detail

PELKO_FUZZ_READER(pdf)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {pelko::test::textPdf({"The first page speaks.", "Then the second (with a bracket\\))."}),
                    pelko::test::textPdf()};
    reader.tokens = {"obj\n", "endobj\n", "stream\n", "\nendstream", "<<", ">>", "[", "]", "/Type /Page ",
                     "/Kids [", " 0 R", "xref\n", "trailer\n", "startxref\n", "%%EOF\n", "/Length 999999999",
                     "/Filter /FlateDecode", "BT ", " ET", ") Tj", "/Count 2147483647"};
    reader.read = &pelko::fuzz::pdf_detail::read;
    // Each input starts the page-text program.
    reader.inputs = 200;
    // The damaged document runs into the read's time limit; the slow one is read whole.
    reader.expected = {
        {u"pdf-2MB-109s-open.pdf.gz"_s, u"error %1"_s.arg(int(pelko::DocumentParseError::timedOut))},
        {u"pdf-slow-8s.pdf.gz"_s, u"5 segments"_s},
    };
    // A read may take the whole of its own time limit on the clock, in the page-text program: the test program
    // only waits for it, under the default processor limit.
    static_assert(pelko::fuzz::pdf_detail::kReadLimit * 2 < pelko::fuzz::kKeptCaseLimit);
    return reader;
}
