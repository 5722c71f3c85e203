#include "ui/chat/ai_reply_stage.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace ai_reply_stage_detail {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Where the last line of `text` starts.
qsizetype lastLineStart(const QString &text)
{
    for (qsizetype i = text.size(); i > 0; --i) {
        if (isLineBreak(text.at(i - 1)))
            return i;
    }
    return 0;
}

// Markers counted from the left, each "**" once, as a Markdown reader pairs them.
qsizetype boldMarkers(QStringView line)
{
    qsizetype count = 0;
    for (qsizetype at = line.indexOf(u"**"); at >= 0; at = line.indexOf(u"**", at + 2))
        ++count;
    return count;
}

} // namespace ai_reply_stage_detail

AIReplyStage AIReplyStage::partial(const std::optional<QString> &text)
{
    using namespace ai_reply_stage_detail;
    if (!text)
        return waiting();
    QString cut = *text;

    // A bold marker opened on the last line and not closed yet would show its asterisks until it closes.
    qsizetype lineStart = lastLineStart(cut);
    if (boldMarkers(QStringView(cut).mid(lineStart)) % 2 == 1)
        cut.truncate(cut.lastIndexOf(u"**"_s));

    // A link whose text is still being written shows as a bare bracket; hold it back while it is short.
    lineStart = lastLineStart(cut);
    const qsizetype bracket = cut.lastIndexOf(u'[');
    if (bracket >= lineStart) {
        const QStringView tail = QStringView(cut).mid(bracket);
        if (!tail.contains(u']') && tail.size() <= 24)
            cut.truncate(bracket);
    }

    while (cut.endsWith(u'*'))
        cut.chop(1);

    if (cut.trimmed().isEmpty())
        return waiting();
    return streaming(cut);
}

} // namespace pelko
