#pragma once
// Keeps outside text (server replies, AI answers, user file names) from doing harm: credentials never reach the
// log, names never leave their folder, and links from such text are shown only when they are known to be safe.
#include "core/styled_text.h"

#include <QSet>
#include <QString>
#include <QUrl>

namespace pelko {

// Masks bearer tokens, provider API keys and "key=value" credentials, then cuts the text to 300 characters and
// an ellipsis. Every server or AI text that goes into a log goes through this first.
QString redactForLog(const QString &text);

// One safe, never empty file-name component: the last path component, without "/", ":", control or format
// characters, leading dots and "..", at most 120 characters and 255 bytes of UTF-8.
QString sanitizedFileName(const QString &text);

// Inline Markdown of server or AI text as styled text; a link survives only when isSafeLink allows it.
StyledText safeMarkdown(const QString &markdown, const QSet<QString> &allowedHosts);
// The application's own "pelko-jump" and "pelko-time" links, and https links without a user name to one of the
// lower-case `allowedHosts` or a sub-domain of one.
bool isSafeLink(const QUrl &url, const QSet<QString> &allowedHosts);

// A chat reply: block Markdown flattened into lines, then inline Markdown with every link removed.
StyledText chatMarkdown(const QString &reply);
// Headings become bold lines, list items bullet lines, rules empty lines; runs of empty lines collapse to one.
QString flattenMarkdownBlocks(const QString &text);

// Asks the user before a web link from a document is opened; other links are ignored. Main thread.
void confirmOpenLink(const QUrl &url);
// Opens the link with the user's default application.
void openExternalLink(const QUrl &url);

} // namespace pelko
