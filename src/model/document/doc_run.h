#pragma once
// One formatted piece of a paragraph's text.
#include "core/stored_json.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace pelko {

struct DocRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
    std::optional<QString> link = {};
    std::optional<double> size = {};    // the editor's font size; absent: the default size
    std::optional<qint64> segment = {}; // a 0-based position in the recording's transcript (a time reference)
    std::optional<bool> unbold = {};    // explicit "not bold" for the editor

    // The transcript line a time reference points at, when `segment` names one of a transcript of `lineCount`
    // lines. Stored references may point past the end of the transcript (a timeline entry keeps the model's
    // number as it was); readers go through this so such a reference opens nothing.
    std::optional<qsizetype> transcriptPosition(qsizetype lineCount) const;

    // Formatted alike: every field but the text. Sizes compare as numbers, so a NaN size never matches.
    bool sameFormat(const DocRun &other) const;

    JsonObject toJson() const;
    static std::optional<DocRun> fromJson(const QJsonValue &json);

    bool operator==(const DocRun &) const = default;
};

// Line breaks inside run texts are "\n": "\r\n", "\r", U+2029 and U+2028 (in that order) become "\n". A text
// without any of them is returned as it is.
QString normalizedLineBreaks(const QString &text);

} // namespace pelko
