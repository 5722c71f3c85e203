/*
 * Turns a feedback draft into JSON and back, and keeps it in the shared settings under a key made
 * from the owner. Two parallel tables, one of member pointers and one of JSON names, drive both
 * directions. Saving tests for emptiness first, then removes the key or writes bytes; loading
 * looks for bytes, then for text, and hands either to the same strict parser.
 */
#include "ui/inbox/feedback_draft.h"

#include "core/settings.h"
#include "core/stored_json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

namespace feedback_draft_detail {

// The order must match names(), since toJson and fromJson pair the two by index alone: index 2 is
// the title in both. A new member needs an entry in each array.
const std::array<QString FeedbackDraft::*, 7> &fields()
{
    static const std::array<QString FeedbackDraft::*, 7> members{
        &FeedbackDraft::category, &FeedbackDraft::screen,   &FeedbackDraft::title,  &FeedbackDraft::detail,
        &FeedbackDraft::steps,    &FeedbackDraft::expected, &FeedbackDraft::actual,
    };
    return members;
}

const std::array<QString, 7> &names()
{
    static const std::array<QString, 7> keys{u"category"_s, u"screen"_s,   u"title"_s, u"detail"_s,
                                             u"steps"_s,    u"expected"_s, u"actual"_s};
    return keys;
}

} // namespace feedback_draft_detail

bool FeedbackDraft::isEmpty() const
{
    for (const QString *text : {&title, &detail, &steps, &expected, &actual}) {
        if (!text->trimmed().isEmpty())
            return false;
    }
    return true;
}

QByteArray FeedbackDraft::toJson() const
{
    JsonObject object;
    for (size_t i = 0; i < feedback_draft_detail::fields().size(); ++i)
        object.insert(feedback_draft_detail::names()[i], this->*feedback_draft_detail::fields()[i]);
    // Strings alone always encode.
    return writeJson(object).value_or(QByteArray());
}

std::optional<FeedbackDraft> FeedbackDraft::fromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    FeedbackDraft draft;
    for (size_t i = 0; i < feedback_draft_detail::fields().size(); ++i) {
        const QJsonValue value = object.value(feedback_draft_detail::names()[i]);
        // A missing key gives an undefined value, which is no string, so it rejects the whole
        // draft just as a number or null does.
        if (!value.isString())
            return std::nullopt;
        draft.*feedback_draft_detail::fields()[i] = value.toString();
    }
    return draft;
}

QString FeedbackDraft::key(const std::optional<QString> &owner)
{
    // The final dot keeps these keys apart from kLegacyKey, so load can remove that one without
    // touching a current draft.
    return u"feedback.draft."_s + owner.value_or(u"guest"_s);
}

void FeedbackDraft::save(const FeedbackDraft &draft, const std::optional<QString> &owner)
{
    if (draft.isEmpty()) {
        remove(owner);
        return;
    }
    const QByteArray json = draft.toJson();
    if (!json.isEmpty())
        Settings::standard().setBytes(key(owner), json);
}

std::optional<FeedbackDraft> FeedbackDraft::load(const std::optional<QString> &owner)
{
    Settings &settings = Settings::standard();
    settings.remove(QString::fromLatin1(kLegacyKey));
    // Earlier versions kept the JSON as text.
    if (const std::optional<QByteArray> stored = settings.bytesValue(key(owner)))
        return fromJson(*stored);
    // Reached only when there are no bytes; bytes that fail to parse have already returned nothing
    // above.
    if (const std::optional<QString> stored = settings.stringValue(key(owner)))
        return fromJson(stored->toUtf8());
    return std::nullopt;
}

void FeedbackDraft::remove(const std::optional<QString> &owner)
{
    Settings::standard().remove(key(owner));
}

} // namespace pelko
