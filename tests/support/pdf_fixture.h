#pragma once
// A PDF made by hand, for tests that cannot paint one (QPdfWriter needs a GUI application): one page for each line
// given, the line set in one of the fonts every PDF reader has built in, with a cross-reference table that points
// at each object. Without lines, a well-formed document whose page tree holds no page.
#include <QByteArray>
#include <QList>

namespace pelko::test {

inline QByteArray textPdf(const QList<QByteArray> &pageLines = {})
{
    // Objects 1 and 2 are the catalogue and the page tree, 3 the font, then a page and its text for each line.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (const QByteArray &line : pageLines) {
        const QByteArray page = QByteArray::number(objects.size() + 1);
        const QByteArray content = QByteArray::number(objects.size() + 2);
        kids += page + " 0 R ";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents "
                       + content + " 0 R >>");
        const QByteArray text = "BT /F1 14 Tf 72 700 Td (" + line + ") Tj ET";
        objects.append("<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pageLines.size()) + " >>";

    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

// A damaged PDF that keeps QtPdf inside its load for over an hour: no cross-reference table, so the reader rebuilds
// one, and 130,000 objects whose streams never end, each sending it through the rest of the file for an end. The
// time grows faster than the square of their number (4,000 took 3.4 s, 8,000 took 19 s; one found by fuzzing, with
// 12,750, 109 s).
inline QByteArray hangingPdf()
{
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2\xff\xff R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>"
           "endobj\n"
           + QByteArray("4 0 obj<</Length 60>>stream\nBT /F</Font<</F1 5 0 R>>>>>>endobj\n").repeated(130'000);
}

} // namespace pelko::test
