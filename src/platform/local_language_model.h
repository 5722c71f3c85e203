#pragma once
// The system's on-device language model with guided generation: it fills a fixed schema of properties instead of
// writing free text. Callers ask whether it is available, how large its context is, how many tokens a prompt
// takes, and for one structured answer. Linux has no on-device model, so the system's model reports itself
// unavailable and callers go to the maker's server, as they do on systems without one.
#include "core/async_result.h"
#include "core/cancel_token.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace pelko {

struct GenerationSchema;

// One property of a schema: its name, what it holds, the guide text the model reads, and for integers an optional
// range (both ends included).
struct SchemaProperty {
    enum class Type { text, integer, integerList, objectList };

    QString name;
    Type type = Type::text;
    QString guide;
    std::optional<std::pair<int, int>> range;
    // The schema of each element of an objectList.
    std::shared_ptr<const GenerationSchema> elements;
};

// A generable type: its name and its properties in order; every property is required.
struct GenerationSchema {
    QString name;
    QList<SchemaProperty> properties;

    // The generated content read by the schema: every property by name, nested objects by their own schema, in
    // schema order; nothing when a property is missing or of another type (an integer out of its range too).
    std::optional<QJsonObject> content(const QJsonValue &generated) const;
};

class LocalLanguageModel
{
public:
    virtual ~LocalLanguageModel() = default;

    virtual bool isAvailable() const = 0;
    // The context window in tokens; nothing where the system does not say.
    virtual std::optional<int> contextSize() const = 0;
    // The model's own count of the prompt's tokens; nothing where it cannot count.
    virtual QCoro::Task<std::optional<int>> tokenCount(QString prompt) = 0;
    // One answer generating `schema` for the prompt under the instructions, schema included in the prompt, greedy
    // sampling; the generated content as a JSON object, or why there is none. Cancelling the token ends the
    // generation, which then fails.
    virtual QCoro::Task<AsyncResult<QJsonObject, QString>> respond(QString instructions, QString prompt,
                                                                   GenerationSchema schema, CancelToken cancel) = 0;

    // The system's model: unavailable on Linux.
    static std::shared_ptr<LocalLanguageModel> system();
};

} // namespace pelko
