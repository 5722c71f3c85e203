/*
 * Converts card rounds to and from JSON and keeps the current account's entries in memory over one
 * file per account. Loading and saving both go through ensureLoaded, which reads the file again
 * only when the account callback names a different account. The day is checked twice, when the
 * file is read and when an entry is handed out, because the program may run past midnight. Both
 * save methods pass a small change function to update, which rewrites the whole file only if that
 * function reports a difference.
 */
#include "review/review_rounds.h"

#include "core/clock.h"
#include "core/file_type.h"
#include "core/json_value.h"
#include "core/stored_json.h"
#include "review/review_dates.h"
#include "review/review_file.h"
#include "review/review_json.h"
#include "review/review_set.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_rounds_detail {

// Entries are matched to the day by comparing this text for equality, so it must be made the same
// way when saving and when reading.
QString today()
{
    return reviewDayText(Clock::shared().now());
}

std::optional<QMap<QString, ReviewRounds::Saved>> decodeFile(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return readWholeMap<ReviewRounds::Saved>(document.object(), ReviewRounds::Saved::fromJson);
}

} // namespace review_rounds_detail

// toObject gives an empty object for a value of another kind, so the fields can be read first and
// everything rejected in a single test.
std::optional<ReviewRound::Rated> ReviewRound::Rated::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue appended = object.value(u"appended"_s);
    std::optional<ReviewCardState> before = ReviewCardState::fromJson(object.value(u"before"_s));
    const std::optional<ReviewRating> rating = ReviewRating::fromJson(object.value(u"rating"_s));
    if (!value.isObject() || !appended.isBool() || !before || !rating)
        return std::nullopt;
    return Rated{std::move(*before), *rating, appended.toBool()};
}

QJsonObject ReviewRound::Rated::toJson() const
{
    return {{u"before"_s, before.toJson()}, {u"rating"_s, rating.toRaw()}, {u"appended"_s, appended}};
}

std::optional<ReviewRound> ReviewRound::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue generation = object.value(u"generation"_s);
    const QJsonValue allMode = object.value(u"allMode"_s);
    std::optional<QStringList> order = reviewTextList(object.value(u"order"_s));
    const std::optional<qint64> index = jsonInteger(object.value(u"index"_s));
    const std::optional<QMap<QString, Rated>> ratedByKey =
        readWholeMap<Rated>(object.value(u"rated"_s), Rated::fromJson);
    if (!value.isObject() || !generation.isString() || !allMode.isBool() || !order || !index || !ratedByKey)
        return std::nullopt;
    // `rated` starts empty and is filled below, once its text keys have been turned back into
    // positions.
    ReviewRound round{generation.toString(), allMode.toBool(), std::move(*order), *index, {}};
    for (auto it = ratedByKey->begin(); it != ratedByKey->end(); ++it) {
        // JSON keys are text; one that is no decimal position rejects the whole round, since its
        // rating could not be tied to a card.
        const std::optional<qint64> position = reviewDecimalKey(it.key());
        if (!position)
            return std::nullopt;
        round.rated.insert(*position, it.value());
    }
    return round;
}

QJsonObject ReviewRound::toJson() const
{
    QJsonObject ratedObject;
    // The JSON object orders its keys as text, "10" before "2"; reading them back into a map keyed
    // by number restores the order.
    for (auto it = rated.begin(); it != rated.end(); ++it)
        ratedObject.insert(QString::number(it.key()), it.value().toJson());
    return {{u"generation"_s, generation},
            {u"allMode"_s, allMode},
            {u"order"_s, QJsonArray::fromStringList(order)},
            {u"index"_s, index},
            {u"rated"_s, ratedObject}};
}

// Positions are checked, not cards, so a repeat needs its own rating. With order a, b, a, index 3
// and ratings at 0 and 1, the round is unfinished while a counts and finished when only b does. An
// empty order at index 0 is finished.
bool ReviewRound::isFinished(const QSet<QString> &countingCardIDs) const
{
    if (index < order.size())
        return false;
    for (qsizetype position = 0; position < order.size(); ++position) {
        if (!rated.contains(position) && countingCardIDs.contains(order.at(position)))
            return false;
    }
    return true;
}

QMap<qint64, ReviewRound::Rated> ReviewRound::shiftRatedForInsert(const QMap<qint64, Rated> &rated, qint64 position)
{
    // Built as a new map, because moving 2 to 3 in place would overwrite the rating still waiting
    // at 3. Inserting at 2 turns keys 0, 2, 3 into 0, 3, 4.
    QMap<qint64, Rated> shifted;
    for (auto it = rated.cbegin(); it != rated.cend(); ++it)
        shifted.insert(it.key() < position ? it.key() : it.key() + 1, it.value());
    return shifted;
}

QMap<qint64, ReviewRound::Rated> ReviewRound::shiftRatedForRemoval(const QMap<qint64, Rated> &rated, qint64 position)
{
    QMap<qint64, Rated> shifted;
    // Removing position 2 turns keys 0, 3, 4 into 0, 2, 3.
    for (auto it = rated.cbegin(); it != rated.cend(); ++it)
        shifted.insert(it.key() <= position ? it.key() : it.key() - 1, it.value());
    return shifted;
}

std::optional<ReviewRounds::Saved> ReviewRounds::Saved::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue day = object.value(u"day"_s);
    const QJsonValue mode = object.value(u"mode"_s);
    const QJsonValue round = object.value(u"round"_s);
    if (!value.isObject() || !day.isString())
        return std::nullopt;
    Saved saved{day.toString(), std::nullopt, std::nullopt};
    // Missing and null both mean no mode; a value that is present but no integer rejects the
    // entry. The round below follows the same rule.
    if (!mode.isUndefined() && !mode.isNull()) {
        saved.mode = jsonInteger(mode);
        if (!saved.mode)
            return std::nullopt;
    }
    if (!round.isUndefined() && !round.isNull()) {
        saved.round = ReviewRound::fromJson(round);
        if (!saved.round)
            return std::nullopt;
    }
    return saved;
}

QJsonObject ReviewRounds::Saved::toJson() const
{
    QJsonObject object{{u"day"_s, day}};
    if (mode)
        object.insert(u"mode"_s, *mode);
    if (round)
        object.insert(u"round"_s, round->toJson());
    return object;
}

// The callback is kept, not its answer, so an account switch is noticed at the next ensureLoaded.
ReviewRounds::ReviewRounds(std::function<std::optional<QString>()> account) : m_account(std::move(account)) {}

QString ReviewRounds::filePath(const QString &accountID)
{
    return reviewFolderPath() + u"/rounds-"_s + reviewFileUserPart(accountID) + u".json"_s;
}

bool ReviewRounds::ensureLoaded()
{
    const std::optional<QString> account = m_account();
    if (!account)
        return false;
    if (account == m_loadedUser)
        return true;
    // Set before reading, so a missing or undecodable file counts as loaded with no entries and is
    // not tried again on each call.
    m_loadedUser = account;
    QMap<QString, Saved> read;
    QFile file(filePath(*account));
    if (openRegularFile(file))
        read = review_rounds_detail::decodeFile(file.readAll()).value_or(QMap<QString, Saved>());
    const QString today = review_rounds_detail::today();
    m_saved.clear();
    // Entries of other days are left out of memory and so vanish from the file at the next write.
    for (auto it = read.begin(); it != read.end(); ++it) {
        if (it.value().day == today)
            m_saved.insert(it.key(), it.value());
    }
    return true;
}

std::optional<ReviewRounds::Saved> ReviewRounds::load(const ReviewSet &set)
{
    if (!ensureLoaded())
        return std::nullopt;
    const auto found = m_saved.constFind(uuidText(set.id));
    // An entry loaded yesterday may still be in the map after midnight.
    if (found == m_saved.constEnd() || found->day != review_rounds_detail::today())
        return std::nullopt;
    return *found;
}

void ReviewRounds::saveMode(const ReviewSet &set, qint64 mode)
{
    // std::exchange stores the new mode and returns the old one for the comparison; an entry
    // without a mode differs from every number, so the first save is written.
    update(set, [mode](Saved &entry) { return std::exchange(entry.mode, mode) != mode; });
}

void ReviewRounds::saveRound(const ReviewSet &set, const ReviewRound &round)
{
    update(set, [&round](Saved &entry) { return std::exchange(entry.round, round) != round; });
}

void ReviewRounds::update(const ReviewSet &set, const std::function<bool(Saved &)> &change)
{
    if (!ensureLoaded())
        return;
    // Works on a copy, so an unchanged entry leaves the map alone. Past midnight load gives
    // nothing, and the new entry drops yesterday's mode and round together.
    Saved entry = load(set).value_or(Saved{review_rounds_detail::today(), std::nullopt, std::nullopt});
    if (!change(entry))
        return;
    m_saved.insert(uuidText(set.id), entry);
    // The file holds every set of the account, so it is rebuilt from the whole map and not from
    // the changed entry alone.
    QJsonObject file;
    for (auto it = m_saved.begin(); it != m_saved.end(); ++it)
        file.insert(it.key(), it.value().toJson());
    // Encoding fails only for a number JSON cannot carry; the round in memory still resumes.
    if (const std::optional<QByteArray> bytes = writeJson(JsonValue::fromQJson(file)))
        (void)writeReviewFileAtomically(filePath(*m_loadedUser), {*bytes});
}

} // namespace pelko
