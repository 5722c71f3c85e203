/*
 * Turns a whole document into plain text or JSON and back. Writing goes from encoded through
 * toJson to each block and feedback entry; reading fills a document only from values the reader
 * accepted.
 */
#include "model/document/summary_document.h"

#include "model/stored_object_reader.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace pelko {

QString SummaryDocument::plainText() const
{
    QString text;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The separator goes before every block but the first, so empty blocks still count: "a",
        // "" and "b" give "a\n\nb", and no blocks give an empty text.
        if (i > 0)
            text += u'\n';
        text += blocks[i].plainText();
    }
    return text;
}

JsonObject SummaryDocument::toJson(JsonDateCoding dates) const
{
    JsonArray blockArray;
    blockArray.reserve(blocks.size());
    for (const DocBlock &block : blocks)
        blockArray.emplace_back(block.toJson());
    JsonArray feedbackArray;
    feedbackArray.reserve(feedback.size());
    for (const DocFeedback &entry : feedback)
        feedbackArray.emplace_back(entry.toJson(dates));
    return JsonObject{{u"version"_s, version},
                      {u"blocks"_s, std::move(blockArray)},
                      {u"feedback"_s, std::move(feedbackArray)}};
}

std::optional<QByteArray> SummaryDocument::encoded() const
{
    // Uses the default date coding; a caller that needs another one has to start from toJson.
    return writeJson(toJson());
}

std::optional<SummaryDocument> SummaryDocument::fromJson(const QJsonValue &json)
{
    StoredObjectReader reader(json);
    SummaryDocument document;
    document.version = reader.integer(u"version"_s);
    const QList<DocBlock> blocks = reader.list<DocBlock>(u"blocks"_s);
    const QList<DocFeedback> feedback = reader.list<DocFeedback>(u"feedback"_s);
    // A failure noted by the reader discards the whole document, so the lists are copied into it
    // only after this check.
    if (!reader.ok())
        return std::nullopt;
    document.blocks.assign(blocks.cbegin(), blocks.cend());
    document.feedback.assign(feedback.cbegin(), feedback.cend());
    return document;
}

std::optional<SummaryDocument> SummaryDocument::decode(const QByteArray &json)
{
    return decodeStoredObject<SummaryDocument>(json);
}

} // namespace pelko
