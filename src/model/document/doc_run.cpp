/*
 * Compares, stores and reads back formatted pieces of text, and brings their line breaks to one
 * form. toJson and fromJson must keep the same keys and value types, or a stored run no longer
 * comes back equal.
 */
#include "model/document/doc_run.h"

#include "model/stored_object_reader.h"

using namespace Qt::StringLiterals;

namespace pelko {

// The fields are listed by hand, unlike the defaulted operator==, so a new format field has to be
// added here too.
bool DocRun::sameFormat(const DocRun &other) const
{
    return bold == other.bold && italic == other.italic && strike == other.strike && code == other.code
        && link == other.link && size == other.size && segment == other.segment && unbold == other.unbold;
}

std::optional<qsizetype> DocRun::transcriptPosition(qsizetype lineCount) const
{
    // With a lineCount of 3, segments 0 to 2 pass while -1 and 3 give nothing; a lineCount of 0
    // refuses every segment.
    if (!segment || *segment < 0 || *segment >= lineCount)
        return std::nullopt;
    return qsizetype(*segment);
}

JsonObject DocRun::toJson() const
{
    JsonObject object{{u"text"_s, text}, {u"bold"_s, bold}, {u"italic"_s, italic}, {u"strike"_s, strike},
                      {u"code"_s, code}};
    object.insertIf(u"link"_s, link);
    object.insertIf(u"size"_s, size);
    object.insertIf(u"segment"_s, segment);
    object.insertIf(u"unbold"_s, unbold);
    return object;
}

std::optional<DocRun> DocRun::fromJson(const QJsonValue &json)
{
    StoredObjectReader reader(json);
    DocRun run;
    run.text = reader.string(u"text"_s);
    run.bold = reader.boolean(u"bold"_s);
    run.italic = reader.boolean(u"italic"_s);
    run.strike = reader.boolean(u"strike"_s);
    run.code = reader.boolean(u"code"_s);
    run.link = reader.optionalString(u"link"_s);
    run.size = reader.optionalNumber(u"size"_s);
    run.segment = reader.optionalInteger(u"segment"_s);
    run.unbold = reader.optionalBoolean(u"unbold"_s);
    // One check after all the reads, so a partly filled run never reaches the caller.
    if (!reader.ok())
        return std::nullopt;
    return run;
}

QString normalizedLineBreaks(const QString &text)
{
    if (!text.contains(u'\r') && !text.contains(QChar(0x2029)) && !text.contains(QChar(0x2028)))
        return text;
    QString result = text;
    // The pair goes first: replacing "\r" alone would turn "a\r\nb" into "a\n\nb", one break too
    // many.
    result.replace(u"\r\n"_s, u"\n"_s);
    result.replace(u'\r', u'\n');
    result.replace(QChar(0x2029), u'\n');
    result.replace(QChar(0x2028), u'\n');
    return result;
}

} // namespace pelko
