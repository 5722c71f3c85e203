/*
 * Turns one paragraph into plain text and to and from its stored JSON. The text queries read only
 * the runs, so a block's kind, tick and style have no effect on them.
 */
#include "model/document/doc_block.h"

#include "model/stored_object_reader.h"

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
    // A block without runs also gives true, because all_of holds for an empty range.
    return std::ranges::all_of(runs, [](const DocRun &run) { return run.text.isEmpty(); });
}

JsonObject DocBlock::toJson() const
{
    JsonArray runArray;
    runArray.reserve(runs.size());
    for (const DocRun &run : runs)
        runArray.emplace_back(run.toJson());
    JsonObject object{{u"id"_s, uuidText(id)},
                      {u"kind"_s, kind.toJson()},
                      {u"checked"_s, checked},
                      {u"level"_s, level},
                      {u"runs"_s, std::move(runArray)}};
    object.insertIf(u"origin"_s, origin);
    // An unset style writes no key, so a reader can tell it from a style explicitly set to text.
    if (style)
        object.insert(u"style"_s, style->toJson());
    object.insertIf(u"spacing"_s, spacing);
    return object;
}

std::optional<DocBlock> DocBlock::fromJson(const QJsonValue &json)
{
    StoredObjectReader reader(json);
    DocBlock block;
    block.id = reader.uuid(u"id"_s);
    const std::optional<Kind> kind = reader.rawValue<Kind>(u"kind"_s);
    block.checked = reader.boolean(u"checked"_s);
    block.level = reader.integer(u"level"_s);
    const QList<DocRun> runs = reader.list<DocRun>(u"runs"_s);
    block.origin = reader.optionalInteger(u"origin"_s);
    block.style = reader.optionalRawValue<Kind>(u"style"_s);
    block.spacing = reader.optionalInteger(u"spacing"_s);
    // The reader is asked once, after all fields are read. The kind must not be dereferenced
    // before this check, since a failed read leaves no value to take.
    if (!reader.ok())
        return std::nullopt;
    block.kind = *kind;
    block.runs.assign(runs.cbegin(), runs.cend());
    return block;
}

} // namespace pelko
