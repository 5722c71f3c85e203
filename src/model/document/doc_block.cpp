#include "model/document/doc_block.h"

#include "model/document/strict_json_reading.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

QString DocBlock::plainText() const
{
    QString text;
    for (const DocRun &run : runs)
        text += run.text;
    return text;
}

bool DocBlock::hasNoText() const
{
    return std::ranges::all_of(runs, [](const DocRun &run) { return run.text.isEmpty(); });
}

JsonObject DocBlock::toJson() const
{
    JsonArray runArray;
    runArray.reserve(runs.size());
    for (const DocRun &run : runs)
        runArray.emplace_back(run.toJson());
    JsonObject object{{u"id"_s, uuidText(id)},
                      {u"kind"_s, kind.toRaw()},
                      {u"checked"_s, checked},
                      {u"level"_s, level},
                      {u"runs"_s, std::move(runArray)}};
    object.insertIf(u"origin"_s, origin);
    if (style)
        object.insert(u"style"_s, style->toRaw());
    object.insertIf(u"spacing"_s, spacing);
    return object;
}

std::optional<DocBlock> DocBlock::fromJson(const QJsonValue &json)
{
    using namespace strictjson;
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const auto readId = [](const QJsonValue &value) {
        return value.isString() ? parseUuid(value.toString()) : std::nullopt;
    };
    const auto readKind = [](const QJsonValue &value) {
        return value.isString() ? DocBlockKind::fromRaw(value.toString()) : std::nullopt;
    };
    DocBlock block;
    const bool ok = required(object, "id"_L1, readId, block.id) && required(object, "kind"_L1, readKind, block.kind)
        && required(object, "checked"_L1, toBool, block.checked)
        && required(object, "level"_L1, toInteger, block.level)
        && requiredArray(object, "runs"_L1, DocRun::fromJson, block.runs)
        && optional(object, "origin"_L1, toInteger, block.origin)
        && optional(object, "style"_L1, readKind, block.style)
        && optional(object, "spacing"_L1, toInteger, block.spacing);
    if (!ok)
        return std::nullopt;
    return block;
}

} // namespace pelko
