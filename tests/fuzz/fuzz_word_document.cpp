// The main part of a Word document a user imports ("word/document.xml"), read for its paragraphs. The zip around it
// is read by its own module; this is the XML that module hands over, whatever it holds.
#include "fuzz/fuzz_driver.h"
#include "import/document_parse_error.h"
#include "import/document_importer.h"

using namespace Qt::StringLiterals;

namespace pelko::fuzz::word_document_detail {

// Wraps a body in the XML declaration and root element, so that samples need to spell out only
// paragraphs and tables. The registration below uses it for the seeds and the nested case, and its
// read function turns each parse into a paragraph count or an error number. Only the w prefix is
// declared here; a body that uses another must declare it itself, as the text box sample does for
// v.
QByteArray document(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
           + body + "</w:body></w:document>";
}

} // namespace pelko::fuzz::word_document_detail

PELKO_FUZZ_READER(word_document)
{
    using pelko::fuzz::word_document_detail::document;
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {
        document("<w:p><w:r><w:t>Intro</w:t><w:tab/><w:t>tabbed</w:t><w:br/><w:t xml:space=\"preserve\">second line "
                 "</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>Cell A</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                 "<w:p><w:r><w:t>&amp; more &#x4E16;&#30028;</w:t></w:r></w:p><w:p><w:r><w:t>   </w:t></w:r></w:p>"),
        document("<w:p><w:r><w:pict><v:textbox xmlns:v=\"urn:v\"><w:txbxContent><w:p><w:r><w:t>Boxed</w:t></w:r>"
                 "</w:p></w:txbxContent></v:textbox></w:pict></w:r></w:p><w:p><w:r><w:instrText>PAGE</w:instrText>"
                 "</w:r></w:p><w:p/><w:sectPr/>"),
    };
    // Section and tag openers are separate from their closers, so a mutation can leave either one
    // unpaired. &#0; and &#xD800; refer to characters that XML does not allow.
    reader.tokens = {"<w:p>", "</w:p>", "<w:r>", "<w:t>", "</w:t>", "<w:tab/>", "<w:br/>", "<w:tbl><w:tr><w:tc>",
                     "<w:txbxContent>", "<![CDATA[", "]]>", "<!DOCTYPE w [<!ENTITY a \"aaaa\">]>", "&a;", "&#0;",
                     "&#xD800;", "<?pi x?>", "<!-- -->", "xmlns:w=\"urn:x\"", "\xEF\xBB\xBF"};
    reader.read = [](const QByteArray &input) {
        const auto paragraphs = pelko::DocumentImporter::docxParagraphs(input);
        // The error is reported as its number, and the expected texts below are built from the
        // same enum, so they stay in step if its values change.
        return paragraphs ? u"%1 paragraphs"_s.arg(paragraphs->size())
                          : u"error %1"_s.arg(int(paragraphs.error()));
    };
    reader.inputs = 5000;
    // The nested case repeats ten characters 100,000 times, a million in all, and closes none of
    // those elements before the body ends.
    reader.generatedCases = {
        {u"100000 nested paragraphs"_s,
         []() -> QByteArray { return document(QByteArray("<w:p><w:r>").repeated(100000)); }},
        {u"entities that expand to a billion characters"_s,
         []() -> QByteArray {
             QByteArray doctype = "<!DOCTYPE w:document [<!ENTITY a0 \"aaaaaaaaaa\">";
             // Each entity is ten references to the one before. a0 is 10 characters, a1 is 100,
             // and a9 is 10^10, from a declaration of only a few hundred bytes.
             for (int level = 1; level < 10; ++level)
                 doctype += "<!ENTITY a" + QByteArray::number(level) + " \""
                            + QByteArray("&a" + QByteArray::number(level - 1) + ";").repeated(10) + "\">";
             doctype += "]>";
             // Built by hand because the doctype must stand between the XML declaration and the
             // root element, which document() writes as one piece.
             return "<?xml version=\"1.0\"?>" + doctype
                    + "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t>&a9;</w:t></w:r></w:p></w:body></w:document>";
         }},
    };
    reader.expected = {
        {u"100000 nested paragraphs"_s, u"error %1"_s.arg(int(pelko::DocumentParseError::invalidDocx))},
        {u"entities that expand to a billion characters"_s, u"error %1"_s.arg(int(pelko::DocumentParseError::invalidDocx))},
    };
    return reader;
}
