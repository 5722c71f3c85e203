#pragma once
// The system's on-device translation. A session translates texts for one language pair, and it exists only
// while the system's session host runs one for a configuration the application sets; nobody makes a session
// directly. Linux has no on-device translation, so no session is ever handed out here. Main thread only.
#include "core/async_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace pelko {

// The pair a session translates, as language identifiers ("en", "zh-Hans").
struct TranslationPair {
    QString source;
    QString target;

    bool operator==(const TranslationPair &) const = default;
};

class TranslationSession
{
public:
    struct Request {
        QString sourceText;
        // Chosen by the caller and handed back with the response.
        QString clientIdentifier;
    };
    struct Response {
        QString clientIdentifier;
        QString targetText;
    };
    // The system's error, with the text it has for the user.
    struct Error {
        QString description;
    };
    using Result = AsyncResult<QList<Response>, Error>;

    virtual ~TranslationSession();
    // One batch: the responses may come in any order, and a request may have none.
    virtual QCoro::Task<Result> translations(QList<Request> requests) = 0;

    // Whether this system can run translation sessions at all. Linux cannot.
    static bool isSupported();
};

} // namespace pelko
