/*
 * Judges whether an accepted terms version is out of date and reads or stores each user's answers
 * in the settings. Every key ends in the user id, so accounts on one device keep separate answers.
 * A new kCurrentVersion makes the pending and seen checks false without clearing anything.
 */
#include "account/terms_acknowledgement.h"

#include "account/recording_consent_gate.h"
#include "core/settings.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace pelko {

namespace terms_acknowledgement_detail {

// Spaces (of any width) and tabs only: a line break is part of the text.
QString trimmedOfBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool storedVersionIsCurrent(const QString &key)
{
    return Settings::standard().stringValue(key) == RecordingConsentGate::kCurrentVersion;
}

} // namespace terms_acknowledgement_detail

bool isDayString(const QString &text)
{
    // Counts code points, so a digit stored as a surrogate pair is one character.
    const QList<uint> characters = text.toUcs4();
    if (characters.size() != 10)
        return false;
    const QList<qsizetype> lengths{4, 2, 2};
    // In "2026-11-29" the index passes 0 to 3, the hyphen at 4, 5 to 6, the hyphen at 7, then 8 to
    // 9. The length check keeps it in range. Only the shape is tested: "2026-99-99" passes.
    qsizetype at = 0;
    for (qsizetype part = 0; part < lengths.size(); ++part) {
        if (part > 0 && characters.at(at++) != uint(u'-'))
            return false;
        for (qsizetype i = 0; i < lengths.at(part); ++i) {
            if (!QChar::isNumber(char32_t(characters.at(at++))))
                return false;
        }
    }
    return true;
}

bool termsVersionOutdated(const std::optional<QString> &version)
{
    if (!version)
        return true;
    const QString trimmed = terms_acknowledgement_detail::trimmedOfBlanks(*version);
    if (trimmed.isEmpty())
        return true;
    const QString &current = RecordingConsentGate::kCurrentVersion;
    // With fixed widths and the year first, text order is date order: "2026-03-01" is outdated
    // against "2026-11-29", "2027-01-01" is not. A version of another shape, such as "v2", never
    // counts as outdated.
    if (trimmed != current && isDayString(trimmed) && isDayString(current))
        return trimmed < current;
    return false;
}

QString pendingTermsAckKey(const QString &userID)
{
    return u"terms.pendingAck."_s + userID;
}

QString seenTermsKey(const QString &userID)
{
    return u"terms.seen."_s + userID;
}

QString pendingMarketingChoiceKey(const QString &userID)
{
    return u"marketing.pendingChoice."_s + userID;
}

bool hasPendingTermsAck(const QString &userID)
{
    return terms_acknowledgement_detail::storedVersionIsCurrent(pendingTermsAckKey(userID));
}

bool hasSeenTermsUpdate(const QString &userID)
{
    return terms_acknowledgement_detail::storedVersionIsCurrent(seenTermsKey(userID));
}

std::optional<bool> storedMarketingChoice(const QString &userID)
{
    // No value means that no choice is stored, which differs from a stored false.
    return Settings::standard().boolValue(pendingMarketingChoiceKey(userID));
}

void markTermsAcknowledged(const QString &userID)
{
    Settings &settings = Settings::standard();
    settings.setString(pendingTermsAckKey(userID), RecordingConsentGate::kCurrentVersion);
    settings.setString(seenTermsKey(userID), RecordingConsentGate::kCurrentVersion);
}

} // namespace pelko
