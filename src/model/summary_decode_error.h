#pragma once
#include <QMetaType>
#include <QString>

namespace pelko {

// Why a summary (or one of its parts) could not be read. The lenient reading fails only for a value of the wrong
// JSON type or a timeline entry without a start segment; a caller that starts from bytes also meets text that is
// not JSON at all.
struct SummaryDecodeError {
    enum class Kind {
        notJson,      // the parser rejected the text
        typeMismatch, // the value is not of the JSON type the part is read from
        keyNotFound,  // a required key is missing or unreadable
    };

    Kind kind = Kind::typeMismatch;
    QString key;     // keyNotFound: the key
    QString message; // the parser's message, or what was missing

    static SummaryDecodeError notJson(const QString &parserMessage);
    static SummaryDecodeError typeMismatch(const QString &expected);
    // The usual mismatch: every part but a key point is read from an object only.
    static SummaryDecodeError notAnObject();
    static SummaryDecodeError keyNotFound(const QString &key, const QString &message);

    QString description() const;

    bool operator==(const SummaryDecodeError &) const = default;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::SummaryDecodeError::Kind)
