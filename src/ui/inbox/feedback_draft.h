#pragma once
// An unsent feedback report kept between two openings of the form: its kind, its screen and its five texts, each
// as typed. One draft per account and one for the signed-out user, each under its own settings key as the compact
// UTF-8 JSON, stored as data.
#include <QMetaType>
#include <QString>
#include <optional>

namespace pelko {

struct FeedbackDraft {
    QString category; // a raw FeedbackCategory, not checked here
    QString screen;
    QString title;
    QString detail;
    QString steps;
    QString expected;
    QString actual;

    bool operator==(const FeedbackDraft &) const = default;

    // No text that counts: the five texts are empty once white space and line breaks are trimmed from their ends.
    // The category and the screen alone keep no draft.
    bool isEmpty() const;

    // The JSON object of the seven keys, compact.
    QByteArray toJson() const;
    // Only an object with all seven keys holding strings; other keys are ignored.
    static std::optional<FeedbackDraft> fromJson(const QByteArray &json);

    // "feedback.draft." followed by the owner, or by "guest" without one.
    static QString key(const std::optional<QString> &owner);
    // An empty draft removes the owner's key; any other replaces what is stored there with its JSON as data.
    static void save(const FeedbackDraft &draft, const std::optional<QString> &owner);
    // Removes the key older versions wrote without an owner, then reads the owner's: data, or the JSON as text as
    // earlier versions stored it. A value of another type, no JSON or not a complete draft gives nothing and is left
    // where it is for the next save to replace.
    static std::optional<FeedbackDraft> load(const std::optional<QString> &owner);
    static void remove(const std::optional<QString> &owner);

    static constexpr auto kLegacyKey = "feedback.draft";
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::FeedbackDraft)
