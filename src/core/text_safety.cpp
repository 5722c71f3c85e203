/*
 * Filters text from outside before it is logged, used as a file name, shown or opened. Log text is
 * masked and then cut; file names pass through a fixed series of removals. Markdown is parsed into
 * styled runs first and loses links afterwards: safeMarkdown() asks isSafeLink() about each, while
 * chatMarkdown() flattens blocks beforehand and drops every link. confirmOpenLink() puts up a
 * dialog whose first action calls openExternalLink().
 */
#include "core/text_safety.h"

#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "core/grapheme_text.h"
#include "core/inline_markdown.h"
#include "core/private_files.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace text_safety_detail {

constexpr qsizetype kLongestLogText = 300;
constexpr qsizetype kLongestFileName = 120;
// Linux (and APFS) refuse a name component of more than 255 bytes; 120 CJK characters alone take 360.
constexpr qsizetype kLongestFileNameBytes = 255;
constexpr qsizetype kLongestLinkInDialog = 300;

const QString kRedacted = u"[REDACTED]"_s;

QRegularExpression logPattern(const QString &pattern)
{
    // With this option \s and \b follow Unicode, so a no-break space between "Bearer" and its
    // token still counts as whitespace.
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

QString lastPathComponent(const QString &text)
{
    qsizetype end = text.size();
    // Trailing slashes are skipped, so "a/b/" gives "b". The loop stops at one character, which
    // leaves "/" for a text made only of slashes.
    while (end > 1 && text.at(end - 1) == u'/')
        --end;
    if (end == 1 && text.at(0) == u'/')
        return u"/"_s;
    const QStringView path = QStringView(text).left(end);
    return path.mid(path.lastIndexOf(u'/') + 1).toString();
}

bool isControlOrFormat(char32_t scalar)
{
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

QString withoutControlCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is judged as one character, since neither half shows its category. A
        // lone surrogate is neither control nor format and is kept.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (!isControlOrFormat(QChar::surrogateToUcs4(c, text.at(i + 1)))) {
                out += c;
                out += text.at(i + 1);
            }
            ++i;
        } else if (!isControlOrFormat(c.unicode())) {
            out += c;
        }
    }
    return out;
}

qsizetype leadingIndent(QStringView line)
{
    qsizetype indent = 0;
    while (indent < line.size() && (line.at(indent) == u' ' || line.at(indent) == u'\t'))
        ++indent;
    return indent;
}

bool startsWithNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    char32_t first = text.at(0).unicode();
    if (text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        first = QChar::surrogateToUcs4(text.at(0), text.at(1));
    switch (QChar::category(first)) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

QString flattenedLine(const QString &line)
{
    const qsizetype indent = leadingIndent(line);
    const QString trimmed = line.trimmed(); // tab, U+000A-U+000D, U+0085 and category Z
    // The space after the marker is required, so "**bold**" is not taken for a list item. An
    // indent of two or more characters, a tab counting as one, marks a nested item and becomes six
    // spaces.
    if (trimmed.startsWith(u"- "_s) || trimmed.startsWith(u"* "_s) || trimmed.startsWith(u"+ "_s))
        return (indent >= 2 ? u"      "_s : QString()) + u"\u2022  "_s + trimmed.mid(2);
    qsizetype hashes = 0;
    while (hashes < trimmed.size() && trimmed.at(hashes) == u'#')
        ++hashes;
    // "## Title" becomes "**Title**", while "#tag" has no space after the hashes and stays as it
    // is.
    if (hashes > 0 && hashes < trimmed.size() && trimmed.at(hashes) == u' ') {
        const QString rest = trimmed.mid(hashes).trimmed();
        return rest.isEmpty() ? QString() : u"**"_s + rest + u"**"_s;
    }
    if (trimmed == u"---"_s || trimmed == u"***"_s || trimmed == u"___"_s)
        return {};
    if (indent >= 2 && startsWithNumber(trimmed))
        return u"      "_s + trimmed;
    return line.mid(indent);
}

} // namespace

QString redactForLog(const QString &text)
{
    static const QRegularExpression bearer = text_safety_detail::logPattern(u"(?i)bearer\\s+[A-Za-z0-9._\\-]{8,}"_s);
    static const QRegularExpression providerKey = text_safety_detail::logPattern(u"\\bsk-[A-Za-z0-9_\\-]{8,}"_s);
    static const QRegularExpression assignment =
        text_safety_detail::logPattern(u"(?i)(api[_-]?key|token|secret|password|authorization)\\s*[=:]\\s*\\S+"_s);
    QString out = text;
    // The order matters. In "Authorization: Bearer abcdefgh12" the token goes first, and the
    // assignment pattern then takes the rest. Run first, that pattern would match only up to
    // "Bearer" and leave the token standing.
    out.replace(bearer, text_safety_detail::kRedacted);
    out.replace(providerKey, text_safety_detail::kRedacted);
    out.replace(assignment, text_safety_detail::kRedacted);
    // Cut only after masking: a credential cut short at the limit could be too short for the
    // patterns to match.
    const QString head = graphemePrefix(out, text_safety_detail::kLongestLogText);
    return head.size() == out.size() ? out : head + u"\u2026"_s;
}

QString sanitizedFileName(const QString &text)
{
    QString name = text_safety_detail::lastPathComponent(text);
    name.replace(u'/', u'_');
    name.replace(u':', u'_');
    // Before the dots are counted, because an invisible character in front of a dot would
    // otherwise hide it from the loop below.
    name = text_safety_detail::withoutControlCharacters(name);
    qsizetype dots = 0;
    while (dots < name.size() && name.at(dots) == u'.')
        ++dots;
    name.remove(0, dots);
    name.replace(u".."_s, u"_"_s);
    name = graphemePrefix(name, text_safety_detail::kLongestFileName, text_safety_detail::kLongestFileNameBytes);
    // Reached with nothing left for input such as an empty text or "..".
    return name.isEmpty() ? u"file"_s : name;
}

bool isSafeLink(const QUrl &url, const QSet<QString> &allowedHosts)
{
    const QString scheme = url.scheme().toLower();
    // The application's own links return here, before any check of the host.
    if (scheme == u"pelko-jump"_s || scheme == u"pelko-time"_s)
        return true;
    if (scheme != u"https"_s)
        return false;
    if (!url.userName().isEmpty())
        return false;
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return false;
    for (const QString &allowed : allowedHosts) {
        // The added dot makes the match end at a label: for "example.com", "docs.example.com"
        // passes and "notexample.com" does not. With no allowed hosts every https link is refused.
        if (host == allowed || host.endsWith(u'.' + allowed))
            return true;
    }
    return false;
}

StyledText safeMarkdown(const QString &markdown, const QSet<QString> &allowedHosts)
{
    StyledText text = parseInlineMarkdown(markdown);
    text.removeLinks([&](const QUrl &link) { return isSafeLink(link, allowedHosts); });
    return text;
}

QString flattenMarkdownBlocks(const QString &text)
{
    QString unified = text;
    // Pairs go first; otherwise each "\r\n" would turn into two line breaks.
    unified.replace(u"\r\n"_s, u"\n"_s);
    unified.replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    for (QString &line : lines)
        line = text_safety_detail::flattenedLine(line);
    QString joined = lines.join(u'\n');
    // One pass is not enough: five line breaks become four, then three, then two.
    while (joined.contains(u"\n\n\n"_s))
        joined.replace(u"\n\n\n"_s, u"\n\n"_s);
    return joined.trimmed();
}

StyledText chatMarkdown(const QString &reply)
{
    // Flattening must come first, as it writes headings as "**...**" for the inline parser to make
    // bold.
    StyledText text = parseInlineMarkdown(flattenMarkdownBlocks(reply));
    text.removeLinks([](const QUrl &) { return false; });
    return text;
}

void confirmOpenLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https"_s && scheme != u"http"_s)
        return;
    // The encoded forms show where the link really goes: no look-alike letters from punycode, no hidden
    // characters from percent-escapes.
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return;
    DialogModel dialog;
    dialog.id = QUuid::createUuid();
    dialog.title = bilingualText(u"打开这个网站？"_s, u"Open this website?"_s);
    // The host stands on its own line above the address, so it stays visible when a long address
    // is cut at 300.
    dialog.message = host + u"\n\n"_s + graphemePrefix(url.toString(QUrl::FullyEncoded), text_safety_detail::kLongestLinkInDialog);
    dialog.actions = {
        DialogAction{QUuid::createUuid(), bilingualText(u"打开网站"_s, u"Open website"_s),
                     DialogAction::Kind::normal, [url] { openExternalLink(url); }},
        DialogAction{QUuid::createUuid(), bilingualText(u"取消"_s, u"Cancel"_s), DialogAction::Kind::cancel, [] {}},
    };
    dialog.width = 400;
    DialogCenter::shared().present(std::move(dialog));
}

void openExternalLink(const QUrl &url)
{
    // Passes the link on unchanged; the scheme test and the question to the user are in
    // confirmOpenLink().
    private_files::openWithDesktop(url);
}

} // namespace pelko
