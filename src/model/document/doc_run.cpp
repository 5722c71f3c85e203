#include "model/document/doc_run.h"

#include "model/document/strict_json_reading.h"

using namespace Qt::StringLiterals;

namespace pelko {

bool DocRun::sameFormat(const DocRun &other) const
{
    return bold == other.bold && italic == other.italic && strike == other.strike && code == other.code
        && link == other.link && size == other.size && segment == other.segment && unbold == other.unbold;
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
    using namespace strictjson;
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    DocRun run;
    const bool ok = required(object, "text"_L1, toString, run.text) && required(object, "bold"_L1, toBool, run.bold)
        && required(object, "italic"_L1, toBool, run.italic) && required(object, "strike"_L1, toBool, run.strike)
        && required(object, "code"_L1, toBool, run.code) && optional(object, "link"_L1, toString, run.link)
        && optional(object, "size"_L1, toDouble, run.size) && optional(object, "segment"_L1, toInteger, run.segment)
        && optional(object, "unbold"_L1, toBool, run.unbold);
    if (!ok)
        return std::nullopt;
    return run;
}

QString normalizedLineBreaks(const QString &text)
{
    if (!text.contains(u'\r') && !text.contains(QChar(0x2029)) && !text.contains(QChar(0x2028)))
        return text;
    QString result = text;
    result.replace(u"\r\n"_s, u"\n"_s);
    result.replace(u'\r', u'\n');
    result.replace(QChar(0x2029), u'\n');
    result.replace(QChar(0x2028), u'\n');
    return result;
}

} // namespace pelko
