#include "model/document/summary_document.h"

#include "model/document/strict_json_reading.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace pelko {

QString SummaryDocument::plainText() const
{
    QString text;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            text += u'\n';
        text += blocks[i].plainText();
    }
    return text;
}

JsonObject SummaryDocument::toJson() const
{
    JsonArray blockArray;
    blockArray.reserve(blocks.size());
    for (const DocBlock &block : blocks)
        blockArray.emplace_back(block.toJson());
    JsonArray feedbackArray;
    feedbackArray.reserve(feedback.size());
    for (const DocFeedback &entry : feedback)
        feedbackArray.emplace_back(entry.toJson());
    return JsonObject{{u"version"_s, version},
                      {u"blocks"_s, std::move(blockArray)},
                      {u"feedback"_s, std::move(feedbackArray)}};
}

std::optional<QByteArray> SummaryDocument::encoded() const
{
    return writeJson(toJson());
}

std::optional<SummaryDocument> SummaryDocument::fromJson(const QJsonValue &json)
{
    using namespace strictjson;
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    SummaryDocument document;
    const bool ok = required(object, "version"_L1, toInteger, document.version)
        && requiredArray(object, "blocks"_L1, DocBlock::fromJson, document.blocks)
        && requiredArray(object, "feedback"_L1, DocFeedback::fromJson, document.feedback);
    if (!ok)
        return std::nullopt;
    return document;
}

std::optional<SummaryDocument> SummaryDocument::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return std::nullopt;
    return fromJson(parsed.object());
}

} // namespace pelko
