/*
 * Reads and writes one topic of a summary and merges its supporting texts into a single list for
 * display. The JSON keeps the four text lists apart and untrimmed by toJson; allPoints does the
 * trimming and merging anew on each call and leaves the section unchanged.
 */
#include "model/topic_section.h"

#include "model/json_lists.h"
#include "model/lenient_json.h"
#include "model/stored_object_reader.h"
#include "model/value_hasher.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace pelko {

QString TopicSection::id() const
{
    return title + QString::number(sources.isEmpty() ? qint64(-1) : sources.first());
}

QStringList TopicSection::allPoints() const
{
    QSet<QString> shown;
    // Key point texts enter the set but not the result. With key point " Stack ", explanations
    // "Stack" and "Heap" and example "Heap ", the result is just "Heap".
    for (const KeyPoint &point : keyPoints)
        shown.insert(point.text.trimmed());
    QStringList points;
    // Row anchors count positions in the result, so changing this order would move them to other
    // rows.
    for (const QStringList *list : {&explanations, &examples, &data, &viewpoints}) {
        for (const QString &text : *list) {
            QString trimmed = text.trimmed();
            if (trimmed.isEmpty() || shown.contains(trimmed))
                continue;
            // The insert has to precede the move, which leaves trimmed without a dependable value.
            shown.insert(trimmed);
            points.append(std::move(trimmed));
        }
    }
    return points;
}

JsonObject TopicSection::toJson() const
{
    return JsonObject{
        {u"title"_s, title},
        {u"keyPoints"_s, storedArray(keyPoints)},
        {u"explanations"_s, jsonArray(explanations)},
        {u"examples"_s, jsonArray(examples)},
        {u"data"_s, jsonArray(data)},
        {u"viewpoints"_s, jsonArray(viewpoints)},
        {u"sources"_s, jsonArray(sources)},
    };
}

std::expected<TopicSection, SummaryDecodeError> TopicSection::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(SummaryDecodeError::notAnObject());
    const QJsonObject object = value.toObject();
    TopicSection section;
    section.title = lenientString(object, u"title");
    section.keyPoints = lossyList<KeyPoint>(object, u"keyPoints");
    // Drops key points without text, so a section may hold fewer than its JSON lists. This test
    // does not trim.
    section.keyPoints.removeIf([](const KeyPoint &point) { return point.text.isEmpty(); });
    section.explanations = lenientStringList(object, u"explanations");
    section.examples = lenientStringList(object, u"examples");
    section.data = lenientStringList(object, u"data");
    section.viewpoints = lenientStringList(object, u"viewpoints");
    section.sources = lenientIntList(object, u"sources");
    return section;
}

size_t qHash(const TopicSection &section, size_t seed)
{
    return ValueHasher(seed)
        .add(section.title)
        .add(section.keyPoints)
        .add(section.explanations)
        .add(section.examples)
        .add(section.data)
        .add(section.viewpoints)
        .add(section.sources)
        .result();
}

} // namespace pelko
