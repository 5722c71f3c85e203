#pragma once
// The message in the body of a failed HTTP reply, for logs and callers.
#include <QByteArray>
#include <QString>

namespace pelko {

// "error.message" when "error" is an object, else a top-level "message" text, else "error" when it is a text;
// otherwise the first 300 bytes of the body as UTF-8, cut back to the last whole character when the cut splits
// one, and empty when they are not UTF-8.
QString serverErrorMessage(const QByteArray &body);

} // namespace pelko
