#pragma once
// An AI answer as the reply row shows it: the chat's Markdown reduced to inline formatting with every link
// removed, then each clock time in it (01:02:03, or a span such as 00:12:05–00:13:40) that lies within the
// recording made a "pelko-time:" link to its first time in seconds, drawn in the theme's brand colour without
// underline. Rendered answers are kept in
// a cache of 200 keyed by the theme and the text, so a theme change renders them anew in the new colour; views
// that show answers render again on ThemeStore::currentChanged(). Main thread.
#include "core/styled_text.h"
#include "ui/kit/adaptive_color.h"

#include <QLatin1StringView>
#include <QString>
#include <optional>

class QUrl;

namespace pelko {

// A rendered answer. The only links of `value` are time links; every linked run is drawn in `linkColor`.
struct ReplyText {
    StyledText value;
    AdaptiveColor linkColor;

    bool operator==(const ReplyText &) const = default;
};

inline constexpr QLatin1StringView kTimeLinkScheme{"pelko-time"};
inline constexpr int kReplyRenderCacheLimit = 200;

// Cached under the current theme's id, the length and `answer`; "\r\n" and "\r" read as line feeds.
// `lengthSeconds`: the recording's length, when known; a time past it is left as plain text.
ReplyText renderReplyText(const QString &answer, std::optional<double> lengthSeconds = std::nullopt);
// A copy of `text` with its clock times (written in ASCII digits) linked, each occurrence in turn, but those past
// `lengthSeconds`.
StyledText linkTimeReferences(const StyledText &text, std::optional<double> lengthSeconds = std::nullopt);

// "pelko-time:" and the whole number of seconds.
QUrl timeLinkUrl(qint64 seconds);
// The seconds of a "pelko-time:" link, when what follows the scheme reads as a finite decimal number.
std::optional<double> timeLinkSeconds(const QUrl &url);

// How many answers the cache holds now (for tests).
int replyRenderCacheCount();

} // namespace pelko
