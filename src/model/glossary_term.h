#pragma once
#include "core/stored_json.h"
#include "model/summary_decode_error.h"

#include <QJsonValue>
#include <QString>
#include <expected>

namespace pelko {

// One glossary entry of a summary; the glossary's length is the project's term count.
struct GlossaryTerm {
    QString english;
    QString chinese;
    QString explanation;

    // `english` in lower case: terms that differ only in case share it.
    QString id() const;

    JsonObject toJson() const;
    static std::expected<GlossaryTerm, SummaryDecodeError> fromJson(const QJsonValue &value);

    bool operator==(const GlossaryTerm &) const = default;
};

size_t qHash(const GlossaryTerm &term, size_t seed = 0);

} // namespace pelko
