#pragma once
// One translated transcript line in one language. A project keeps all of them as one list (the translation
// blob); the same line can have one segment per language.
#include "core/date.h"
#include "core/stored_json.h"
#include "model/raw_enum.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

enum class TranslationStateCase : quint8 { done, failed };

struct TranslationSegment {
    class State : public RawEnum<State, TranslationStateCase, 2>
    {
    public:
        using enum TranslationStateCase;
        using RawEnum::RawEnum;
        static constexpr std::array<std::u16string_view, 2> kRawValues{u"done", u"failed"};
    };

    // Id of the transcript line translated.
    qint64 segmentID = 0;
    // Target language code, normally a TranslationLanguage code; stored as given.
    QString language;
    QString text;
    // A failed attempt keeps an empty text.
    State state = State::done;
    // fnv1aHash of the source line's text when it was translated: a done segment whose hash still matches the
    // line is current and not translated again.
    qint64 sourceHash = 0;
    // What produced the text ("soniox" for the live cloud engine); stored as given.
    QString engine;
    Date createdAt;

    bool operator==(const TranslationSegment &) const = default;

    // One line in one language: "12|zh-Hans".
    QString id() const;

    // Dates as stored unless another coding is given (the library export writes internet dates).
    JsonObject toJson(JsonDateCoding dates = kStoredDateCoding) const;
    // Nothing unless all seven keys are present with their types and "state" is a known case.
    static std::optional<TranslationSegment> fromJson(const QJsonValue &value);

    // One list with at most one segment per id, sorted by line, then by language code (code-point order). An
    // incoming segment replaces an existing one with the same id whole; within either list a later one wins.
    static QList<TranslationSegment> merge(const QList<TranslationSegment> &incoming,
                                           const QList<TranslationSegment> &existing);
    // The segments of exactly `language` by transcript line; a later segment for a line wins.
    static QHash<qint64, TranslationSegment> byID(const QList<TranslationSegment> &segments, const QString &language);
};

size_t qHash(const TranslationSegment &segment, size_t seed = 0);

} // namespace pelko
