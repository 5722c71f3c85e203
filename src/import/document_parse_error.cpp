/*
 * Maps each import failure to a Chinese source text and passes it through appLocalized().
 */
#include "import/document_parse_error.h"

#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString description(DocumentParseError error)
{
    switch (error) {
    case DocumentParseError::unreadable:
        return appLocalized(u"无法读取文件内容。"_s);
    case DocumentParseError::emptyContent:
        return appLocalized(u"文件里没有可识别的文字。"_s);
    case DocumentParseError::invalidDocx:
        return appLocalized(u"Word 文件格式无法解析，请确认是 .docx（不是旧版 .doc）。"_s);
    case DocumentParseError::unsupportedCompression:
        return appLocalized(u"Word 文件使用了不支持的压缩方式。"_s);
    case DocumentParseError::scannedPDF:
        return appLocalized(u"这个 PDF 没有可选中的文字（可能是扫描件），暂不支持 OCR。"_s);
    case DocumentParseError::timedOut:
        return appLocalized(u"读取这个 PDF 用时过长，文件可能已损坏。请将它另存为新的 PDF 后再试。"_s);
    }
    // The switch has no default, so a compiler that checks enum switches can report an enumerator
    // without a text; a value outside the enum gets an empty string.
    return {};
}

} // namespace pelko
