#pragma once
// Text measured the way a reader sees it: one character per grapheme cluster, so an emoji with skin tone or a
// letter with combining marks counts once and is never cut in half.
#include <QString>

namespace pelko {

qsizetype graphemeCount(const QString &text);
// The first `count` grapheme clusters of `text` (all of it when it has fewer), fewer when `maxUtf8Bytes` is given
// and more would not fit into that many bytes of UTF-8.
QString graphemePrefix(const QString &text, qsizetype count, qsizetype maxUtf8Bytes = -1);

} // namespace pelko
