#pragma once
// The grading of one practice answer: read from the grading server's reply, and stored whole in the answer's
// practice entry.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

struct PracticeGrade {
    // One span of the user's answer.
    struct Segment {
        QString text;
        // "correct", "wrong" or "neutral".
        QString mark;
        // Never empty when present.
        std::optional<QString> note;

        // The stored form: "text" and "mark" texts are required; "note" is a text, or absent or null for none.
        static std::optional<Segment> fromJson(const QJsonValue &value);
        // One element of a grading reply's "segments": nothing only for an element that is not an object; any
        // other mark than "correct" or "wrong" is neutral, and a note of white space is none.
        static std::optional<Segment> fromReply(const QJsonValue &value);
        QJsonObject toJson() const;
        bool operator==(const Segment &) const = default;
    };

    // "correct", "partial" or "incorrect".
    QString verdict;
    qint64 score = 0;
    // The marked spans; joined without separator they give the answer.
    QList<Segment> segments;
    // Key points the answer missed.
    QStringList missing;
    QString feedback;

    // Nothing when the value is not an object or "verdict" is not a text; the other fields are lenient, and one
    // unreadable segment empties the list.
    static std::optional<PracticeGrade> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    // The grading server's reply for `answer`. The reply passes on a model's output, so every body reads: the
    // verdict is one of the three, the score lies within 0 to 100, and the spans always join to the answer.
    static PracticeGrade fromReply(const QByteArray &body, const QString &answer);
    bool operator==(const PracticeGrade &) const = default;
};

} // namespace pelko
