#include "ui/chat/chat_reply_renderer.h"

#include "core/text_safety.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace chat_reply_renderer_detail {

struct Cache {
    QMutex mutex;
    QCache<QString, ReplyText> entries{kReplyRenderCacheLimit};
};

Cache &cache()
{
    static Cache *cache = new Cache;
    return *cache;
}

// Hours, minutes and seconds of the first time; a span's second time is matched but read nowhere. No word
// boundary: "123:45:06" links its last eight characters. ASCII digits only: a digit of another script is no part
// of a time the transcript can show, and would not read as a number. Spaces as Unicode knows them.
const QRegularExpression &timePattern()
{
    static const QRegularExpression pattern(
        u"([0-9]{1,2}):([0-9]{2}):([0-9]{2})(?:\\s*[–\\-~]\\s*[0-9]{1,2}:[0-9]{2}:[0-9]{2})?"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    Q_ASSERT(pattern.isValid());
    return pattern;
}

// The pattern takes only ASCII digits, which always read.
qint64 number(const QString &digits)
{
    return digits.toLongLong(nullptr, 10);
}

struct LinkedRange {
    qsizetype start;
    qsizetype end;
    QUrl link;
};

} // namespace chat_reply_renderer_detail

StyledText linkTimeReferences(const StyledText &text, std::optional<double> lengthSeconds)
{
    namespace d = chat_reply_renderer_detail;
    const QString plain = text.plainText();
    QList<d::LinkedRange> ranges;
    // Each match is looked up again from the end of the last link on, so a time written twice links each
    // occurrence in turn.
    qsizetype cursor = 0;
    QRegularExpressionMatchIterator matches = d::timePattern().globalMatch(plain);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (cursor >= plain.size())
            continue;
        const QString matched = match.captured(0);
        const qsizetype found = plain.indexOf(matched, cursor);
        if (found < 0)
            continue;
        const qint64 seconds = d::number(match.captured(1)) * 3600 + d::number(match.captured(2)) * 60
            + d::number(match.captured(3));
        cursor = found + matched.size();
        // A moment past the recording's end would jump to its end without a word: it stays plain text.
        if (lengthSeconds && double(seconds) > *lengthSeconds)
            continue;
        ranges.append({found, found + matched.size(), timeLinkUrl(seconds)});
    }
    if (ranges.isEmpty())
        return text;

    StyledText linked;
    qsizetype offset = 0;
    qsizetype next = 0; // the first range that may still reach into the current run
    for (const TextRun &run : text.runs()) {
        const qsizetype runEnd = offset + run.text.size();
        qsizetype at = offset;
        while (at < runEnd) {
            while (next < ranges.size() && ranges.at(next).end <= at)
                ++next;
            TextRun piece = run;
            qsizetype pieceEnd = runEnd;
            if (next < ranges.size() && ranges.at(next).start <= at) {
                pieceEnd = std::min(runEnd, ranges.at(next).end);
                piece.link = ranges.at(next).link;
            } else if (next < ranges.size()) {
                pieceEnd = std::min(runEnd, ranges.at(next).start);
            }
            piece.text = run.text.mid(at - offset, pieceEnd - at);
            linked.append(piece);
            at = pieceEnd;
        }
        offset = runEnd;
    }
    return linked;
}

ReplyText renderReplyText(const QString &answer, std::optional<double> lengthSeconds)
{
    namespace d = chat_reply_renderer_detail;
    const ColorTheme &theme = ThemeStore::shared().current();
    const QString length = lengthSeconds ? QString::number(*lengthSeconds, 'g', 17) : QString();
    const QString key = theme.id + u'|' + length + u'|' + answer;
    d::Cache &cache = d::cache();
    {
        QMutexLocker lock(&cache.mutex);
        if (const ReplyText *hit = cache.entries.object(key))
            return *hit;
    }
    QString text = answer;
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    auto *rendered = new ReplyText{linkTimeReferences(chatMarkdown(text), lengthSeconds), themeBrandColor()};
    const ReplyText result = *rendered;
    QMutexLocker lock(&cache.mutex);
    cache.entries.insert(key, rendered);
    return result;
}

QUrl timeLinkUrl(qint64 seconds)
{
    return QUrl(kTimeLinkScheme + u':' + QString::number(seconds));
}

std::optional<double> timeLinkSeconds(const QUrl &url)
{
    const QString prefix = kTimeLinkScheme + u':';
    const QString whole = url.toString(QUrl::FullyEncoded);
    if (url.scheme() != kTimeLinkScheme || !whole.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const double seconds = QStringView(whole).mid(prefix.size()).toDouble(&ok);
    // A moment that is no number (or infinite) would send the transcript nowhere in particular.
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

int replyRenderCacheCount()
{
    namespace d = chat_reply_renderer_detail;
    QMutexLocker lock(&d::cache().mutex);
    return int(d::cache().entries.count());
}

} // namespace pelko
