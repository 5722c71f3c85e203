/*
 * Converts a tuning profile to and from JSON and checks the list lengths the analyzer depends on.
 * Text and file input both end in fromJson(), which parses the bytes, reads the keys through two
 * Readers that share one error slot, and applies limitsProblem() last. The caller therefore gets
 * either a completely read profile or a single error. The keys written by toJson() are the ones
 * fromJson() requires, so a key added, renamed or removed in one must change in the other, or
 * written profiles no longer read back.
 */
#include "audio/bands/tuning_profile.h"

#include "core/stored_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTuningProfile, "pelko.audio")

using namespace Qt::StringLiterals;

namespace pelko {

namespace tuning_profile_detail {

JsonArray numbers(const std::vector<double> &values)
{
    JsonArray array;
    array.reserve(values.size());
    for (double value : values)
        array.emplace_back(value);
    return array;
}

// Reads the keys of one object; the first failure wins and every later read is skipped.
class Reader
{
public:
    Reader(const QJsonObject &object, std::optional<TuningProfileError> &error, QString path = {})
        : m_object(object)
        , m_error(error)
        , m_path(std::move(path))
    {
    }

    // The type test comes in as a member function pointer, so all the readers share one check for
    // missing keys and wrong types. A failure yields a null value, which callers must not use
    // before looking at m_error.
    QJsonValue value(const QString &key, bool (QJsonValue::*isType)() const, const char *typeName)
    {
        if (m_error)
            return {};
        // Looked up with an iterator to tell a missing key from a present one: "gains": null is a
        // typeMismatch, not a keyNotFound.
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd()) {
            m_error = TuningProfileError{TuningProfileError::Kind::keyNotFound, u"No value for key \"%1\""_s.arg(name(key))};
            return {};
        }
        const QJsonValue found = *it;
        // Nothing is converted between types: the string "0.5" is refused where a number is
        // expected.
        if (!(found.*isType)()) {
            m_error = TuningProfileError{TuningProfileError::Kind::typeMismatch,
                                         u"Expected %1 for key \"%2\""_s.arg(QLatin1StringView(typeName), name(key))};
            return {};
        }
        return found;
    }

    void read(const QString &key, double &out)
    {
        const QJsonValue v = value(key, &QJsonValue::isDouble, "a number");
        // Also false when an earlier read failed, so out keeps the value it had.
        if (!m_error)
            out = v.toDouble();
    }

    void read(const QString &key, QString &out)
    {
        const QJsonValue v = value(key, &QJsonValue::isString, "a string");
        if (!m_error)
            out = v.toString();
    }

    void read(const QString &key, std::vector<double> &out)
    {
        const QJsonValue v = value(key, &QJsonValue::isArray, "an array of numbers");
        if (m_error)
            return;
        const QJsonArray array = v.toArray();
        // Collected aside and moved into out only when every element has passed, so a failure
        // halfway leaves out as it was. For [0.5, "x"] the error names index 1.
        std::vector<double> result;
        result.reserve(size_t(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isDouble()) {
                m_error = TuningProfileError{TuningProfileError::Kind::typeMismatch,
                                             u"Expected a number at index %1 of \"%2\""_s.arg(i).arg(name(key))};
                return;
            }
            result.push_back(array.at(i).toDouble());
        }
        out = std::move(result);
    }

    QJsonObject object(const QString &key)
    {
        // After a failure this is an empty object. Reads from it report no missing keys, because
        // the error that is already set makes them return first.
        return value(key, &QJsonValue::isObject, "an object").toObject();
    }

private:
    // The path only serves the messages: the nested reader reports "spring.duration", the root
    // reader just "gains".
    QString name(const QString &key) const { return m_path.isEmpty() ? key : m_path + u'.' + key; }

    // Not copied: the object must outlive the reader, so fromJson() keeps both the root and the
    // spring object in named locals.
    const QJsonObject &m_object;
    // Shared between the root and the spring reader, so a failure in one also silences the other.
    std::optional<TuningProfileError> &m_error;
    QString m_path;
};

// A high surrogate must be followed at once by a low one, and a low one may not stand alone: D83D
// DE00 passes, while DE00 by itself or D83D at the end of the text fails.
bool isWellFormedUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            // Steps over the low half of the pair, which the next round would otherwise take for a
            // stray one.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace tuning_profile_detail

const TuningProfile &TuningProfile::defaultProfile()
{
    static const TuningProfile profile;
    return profile;
}

// Looks at lengths only, and returns the first problem found, with the edges before the per-band
// lists. Longer lists pass, the numbers themselves are not examined, and referenceKernel has no
// minimum here.
std::optional<QString> TuningProfile::limitsProblem() const
{
    if (baseEdges.size() < kMinimumEdges)
        return u"baseEdges has %1 entries, at least %2 are needed"_s.arg(baseEdges.size()).arg(kMinimumEdges);
    // Pointers avoid copying the vectors; the names appear in the message, so they match the JSON
    // keys.
    const std::pair<const char *, const std::vector<double> *> lists[] = {
        {"gains", &gains}, {"exponents", &exponents}, {"punch", &punch}, {"windowCalibration", &windowCalibration}};
    for (const auto &[name, list] : lists) {
        if (list->size() < kMinimumBandEntries)
            return u"%1 has %2 entries, at least %3 are needed"_s.arg(QLatin1StringView(name))
                .arg(list->size())
                .arg(kMinimumBandEntries);
    }
    return std::nullopt;
}

QByteArray TuningProfile::toJson() const
{
    using tuning_profile_detail::numbers;
    const JsonObject springObject{
        {u"duration"_s, spring.duration},
        {u"damping"_s, spring.damping},
        {u"widthExpansion"_s, spring.widthExpansion},
        {u"pauseDuration"_s, spring.pauseDuration},
        {u"pauseDamping"_s, spring.pauseDamping},
    };
    const JsonObject object{
        {u"version"_s, version},
        {u"baseEdges"_s, numbers(baseEdges)},
        {u"gains"_s, numbers(gains)},
        {u"exponents"_s, numbers(exponents)},
        {u"punch"_s, numbers(punch)},
        {u"referenceKernel"_s, numbers(referenceKernel)},
        {u"punchBase"_s, punchBase},
        {u"gateLow"_s, gateLow},
        {u"slowTau"_s, slowTau},
        {u"deadbandLow"_s, deadbandLow},
        {u"deadbandHigh"_s, deadbandHigh},
        {u"multiBandLowEdge"_s, multiBandLowEdge},
        {u"windowCalibration"_s, numbers(windowCalibration)},
        {u"subBandTrim"_s, subBandTrim},
        {u"spring"_s, springObject},
    };
    // A profile holding NaN or infinity has no JSON form; an empty result says so.
    return writeJson(object).value_or(QByteArray());
}

std::expected<TuningProfile, TuningProfileError> TuningProfile::fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(TuningProfileError{TuningProfileError::Kind::dataCorrupted,
                                                  u"The given data was not valid JSON: %1"_s.arg(parseError.errorString())});
    // Valid JSON can still have an array at the top, such as [1, 2], which holds no keys to read.
    if (!document.isObject())
        return std::unexpected(
            TuningProfileError{TuningProfileError::Kind::typeMismatch, u"Expected a JSON object for the profile"_s});

    std::optional<TuningProfileError> error;
    const QJsonObject root = document.object();
    tuning_profile_detail::Reader reader(root, error);
    // Starts with the default values, but none of them stands in for a missing key: each field is
    // read below, and one failed read discards the whole profile.
    TuningProfile profile;
    reader.read(u"version"_s, profile.version);
    reader.read(u"baseEdges"_s, profile.baseEdges);
    reader.read(u"gains"_s, profile.gains);
    reader.read(u"exponents"_s, profile.exponents);
    reader.read(u"punch"_s, profile.punch);
    reader.read(u"referenceKernel"_s, profile.referenceKernel);
    reader.read(u"punchBase"_s, profile.punchBase);
    reader.read(u"gateLow"_s, profile.gateLow);
    reader.read(u"slowTau"_s, profile.slowTau);
    reader.read(u"deadbandLow"_s, profile.deadbandLow);
    reader.read(u"deadbandHigh"_s, profile.deadbandHigh);
    reader.read(u"multiBandLowEdge"_s, profile.multiBandLowEdge);
    reader.read(u"windowCalibration"_s, profile.windowCalibration);
    reader.read(u"subBandTrim"_s, profile.subBandTrim);
    const QJsonObject springObject = reader.object(u"spring"_s);
    tuning_profile_detail::Reader springReader(springObject, error, u"spring"_s);
    springReader.read(u"duration"_s, profile.spring.duration);
    springReader.read(u"damping"_s, profile.spring.damping);
    springReader.read(u"widthExpansion"_s, profile.spring.widthExpansion);
    springReader.read(u"pauseDuration"_s, profile.spring.pauseDuration);
    springReader.read(u"pauseDamping"_s, profile.spring.pauseDamping);
    // One check after all the reads is enough, as the first error is kept. It has to come before
    // the limits, which would otherwise judge default lists that were never read.
    if (error)
        return std::unexpected(*error);

    // Five gains, for example, are refused with "gains has 5 entries, at least 6 are needed". Of
    // the failures here, only this one is logged as well as returned.
    if (const auto problem = profile.limitsProblem()) {
        qCWarning(lcTuningProfile) << "spectrum tuning profile refused:" << *problem;
        return std::unexpected(TuningProfileError{TuningProfileError::Kind::outsideLimits, *problem});
    }
    return profile;
}

std::expected<TuningProfile, TuningProfileError> TuningProfile::fromJsonText(const QString &text)
{
    // Checked before the conversion, because toUtf8() puts a replacement character in place of a
    // lone surrogate, and the altered text could then parse without an error.
    if (!tuning_profile_detail::isWellFormedUtf16(text))
        return std::unexpected(TuningProfileError{TuningProfileError::Kind::dataCorrupted, u"Invalid UTF-8 string"_s});
    return fromJson(text.toUtf8());
}

std::expected<TuningProfile, TuningProfileError> TuningProfile::fromFile(const QString &path)
{
    QFile file(path);
    // Covers only a file that cannot be opened. An empty file opens normally and comes back from
    // fromJson() as dataCorrupted.
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(TuningProfileError{TuningProfileError::Kind::fileRead,
                                                  u"The file \"%1\" couldn't be read: %2"_s.arg(path, file.errorString())});
    return fromJson(file.readAll());
}

} // namespace pelko
