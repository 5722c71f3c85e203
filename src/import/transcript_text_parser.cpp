#include "import/transcript_text_parser.h"

#include "core/grapheme_text.h"
#include "core/space_trim.h"
#include "transcription/sentence_merging.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace transcript_text_parser_detail {

// `\d` and `\s` match every Unicode digit and space, as the patterns were written for.
QRegularExpression unicodePattern(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

QString trimmedOfSpacesAndTabs(const QString &text)
{
    return trimmingCharacters(text, u" \t");
}

QString normalizedLineBreaks(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

const QRegularExpression &timePrefixPattern()
{
    static const QRegularExpression pattern =
        unicodePattern(u"^\\[?\\(?(\\d{1,2}:)?\\d{1,2}:\\d{2}([.,]\\d{1,3})?\\]?\\)?\\s*[-–]?\\s*"_s);
    return pattern;
}

const QRegularExpression &speakerLabelPattern()
{
    static const QRegularExpression pattern = unicodePattern(
        u"^([A-Z][A-Za-z0-9.'\\-]*( [A-Za-z0-9.'\\-]+){0,2}|发言人\\s*\\d+|说话人\\s*\\d+|Speaker\\s*\\d+)\\s*[:：]\\s+"_s);
    return pattern;
}

// Which characters of the line are white space as the cue patterns' "\s" counts it, found in one pass.
QList<bool> whiteSpaceFlags(const QString &line)
{
    static const QRegularExpression blanks = unicodePattern(u"\\s+"_s);
    QList<bool> flags(line.size(), false);
    for (QRegularExpressionMatchIterator it = blanks.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch run = it.next();
        std::fill(flags.begin() + run.capturedStart(), flags.begin() + run.capturedEnd(), true);
    }
    return flags;
}

// The name of the first voice tag, "<v(\.[^ >]+)?\s+([^>]+)>" read by hand: as a pattern it tried every split of a
// run of blanks between "\s+" and the name (and between the class and "\s+"), and again from every later "<v",
// which took 50 s on a cue of 200,000 tabs and no ">". Each tag ends at the first ">" after it, so a line without
// one has no tag; between "<v" and that ">" the pattern's first choice is the longest class that is followed by a
// blank, then the longest run of blanks that leaves a name: what the pattern's second group captured.
std::optional<QString> firstVoiceTagName(const QString &line)
{
    // The pattern reads nothing in text that is not valid UTF-16.
    if (!line.contains(u"<v"_s) || !QStringView(line).isValidUtf16())
        return std::nullopt;
    const QList<bool> blank = whiteSpaceFlags(line);
    const qsizetype size = line.size();
    // lastBlank[i]: the last blank at or before i, or -1.
    QList<qsizetype> lastBlank(size, -1);
    for (qsizetype i = 0; i < size; ++i)
        lastBlank[i] = blank[i] ? i : (i > 0 ? lastBlank[i - 1] : -1);
    qsizetype close = 0;
    qsizetype space = 0;
    for (qsizetype tag = line.indexOf(u"<v"_s); tag >= 0; tag = line.indexOf(u"<v"_s, tag + 1)) {
        const qsizetype from = tag + 2;
        close = std::max(close, from);
        while (close < size && line[close] != u'>')
            ++close;
        if (close == size)
            return std::nullopt;
        // The name starts after the blanks at `at`, when there is one to take.
        qsizetype at = -1;
        if (from < close && line[from] == u'.') {
            // The class runs to the first space (or the ">"), and needs one character after its dot.
            space = std::max(space, from + 1);
            while (space < close && line[space] != u' ')
                ++space;
            const qsizetype longest = std::min(space, close - 1);
            at = longest >= from + 2 ? lastBlank[longest] : -1;
            // A single blank right before the ">" leaves no name: the class gives up characters to the blank before.
            if (at == close - 1)
                at = at - 1 >= from + 2 ? lastBlank[at - 1] : -1;
            if (at < from + 2)
                at = -1;
        } else if (from + 1 < close && blank[from]) {
            // No class: the blanks start right after "<v", and a single one before the ">" leaves no name.
            at = from;
        }
        if (at < 0)
            continue;
        qsizetype name = at;
        while (name < close && blank[name])
            ++name;
        if (name == close)
            --name;
        return line.mid(name, close - name);
    }
    return std::nullopt;
}

// The line without its markup tags, "<[^>]+>" read by hand: as a pattern every "<" searched to the end of a line
// without a ">", over again for each one.
QString withoutMarkupTags(const QString &line)
{
    if (!line.contains(u'<') || !QStringView(line).isValidUtf16())
        return line;
    QString out;
    out.reserve(line.size());
    qsizetype close = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i] != u'<') {
            out += line[i++];
            continue;
        }
        close = std::max(close, i + 1);
        while (close < line.size() && line[close] != u'>')
            ++close;
        if (close == line.size()) {
            out += QStringView(line).mid(i);
            break;
        }
        if (close == i + 1) {
            out += line[i++];
            continue;
        }
        i = close + 1;
    }
    return out;
}

// A run of lines with neither time nor speaker, gathered into one paragraph. Its length is kept as it grows, so a
// long paragraph is not counted over again for every line.
struct Paragraph {
    QString text;
    qsizetype characters = 0;

    void append(const QString &line)
    {
        if (!text.isEmpty()) {
            text += u' ';
            ++characters;
        }
        text += line;
        characters += graphemeCount(line);
    }
};

void appendChunks(QList<TranscriptSegment> &segments, const QString &text, const ParsedLine &line,
                  std::optional<qint64> page, qsizetype maxChars)
{
    for (const QString &chunk : TranscriptTextParser::chunkBySentences(text, maxChars)) {
        TranscriptSegment segment;
        segment.start = line.time;
        segment.speaker = line.speaker;
        segment.text = chunk;
        segment.page = page;
        segments.append(segment);
    }
}

void flush(QList<TranscriptSegment> &segments, Paragraph &paragraph, std::optional<qint64> page, qsizetype maxChars)
{
    const QString text = paragraph.text.trimmed();
    paragraph = {};
    if (!text.isEmpty())
        appendChunks(segments, text, ParsedLine{}, page, maxChars);
}

// A timed line lasts until the next timed line starts, unless that one starts earlier.
void fillEndTimes(QList<TranscriptSegment> &segments)
{
    std::optional<double> nextStart;
    for (qsizetype i = segments.size() - 1; i >= 0; --i) {
        TranscriptSegment &segment = segments[i];
        if (segment.start && !segment.end && nextStart && *segment.start <= *nextStart)
            segment.end = nextStart;
        if (segment.start)
            nextStart = segment.start;
    }
}

QString cleanedCueLine(QString line)
{
    line = withoutMarkupTags(line);
    line.replace(u"&amp;"_s, u"&"_s);
    line.replace(u"&lt;"_s, u"<"_s);
    line.replace(u"&gt;"_s, u">"_s);
    line.replace(u"&nbsp;"_s, u" "_s);
    return trimmedOfSpacesAndTabs(line);
}

// One subtitle block as a line, or nothing for a header, a NOTE, STYLE or REGION block, or a cue without a
// readable start or without text.
std::optional<TranscriptSegment> cueSegment(const QString &block)
{
    QStringList lines;
    for (const QString &line : block.split(u'\n')) {
        if (QString trimmed = trimmedOfSpacesAndTabs(line); !trimmed.isEmpty())
            lines.append(std::move(trimmed));
    }
    const auto timingAt = std::find_if(lines.cbegin(), lines.cend(),
                                       [](const QString &line) { return line.contains(u"-->"_s); });
    if (timingAt == lines.cend())
        return std::nullopt;
    const qsizetype timing = timingAt - lines.cbegin();
    const QString &timingLine = lines.at(timing);
    if (timingLine.startsWith(u"NOTE"_s) || timingLine.startsWith(u"STYLE"_s))
        return std::nullopt;
    const QStringList times = timingLine.split(u"-->"_s);
    const std::optional<double> start = TranscriptTextParser::parseTimestamp(trimmedOfSpacesAndTabs(times.at(0)));
    if (!start)
        return std::nullopt;
    // Cue settings ("align:start", SubRip coordinates) follow the end time after a space.
    const QString endText = trimmedOfSpacesAndTabs(times.value(1)).section(u' ', 0, 0);

    TranscriptSegment segment;
    segment.start = start;
    segment.end = TranscriptTextParser::parseTimestamp(endText);
    QStringList texts;
    for (qsizetype i = timing + 1; i < lines.size(); ++i) {
        if (!segment.speaker)
            segment.speaker = TranscriptTextParser::voiceTagSpeaker(lines.at(i));
        if (QString cleaned = cleanedCueLine(lines.at(i)); !cleaned.isEmpty())
            texts.append(std::move(cleaned));
    }
    segment.text = texts.join(u' ');
    if (segment.text.isEmpty())
        return std::nullopt;
    return segment;
}

} // namespace transcript_text_parser_detail

const QStringList &TranscriptTextParser::nonSpeakerLabels()
{
    static const QStringList labels{u"note"_s, u"example"_s, u"question"_s, u"answer"_s, u"q"_s,      u"a"_s,
                                    u"http"_s, u"https"_s,   u"step"_s,     u"summary"_s, u"chapter"_s};
    return labels;
}

const QRegularExpression &TranscriptTextParser::subtitleTimingPattern()
{
    static const QRegularExpression pattern =
        transcript_text_parser_detail::unicodePattern(u"\\d{1,2}:\\d{2}[.,]\\d{3}\\s*-->"_s);
    return pattern;
}

std::optional<double> TranscriptTextParser::parseTimestamp(const QString &text)
{
    QString normalized = text;
    normalized.replace(u',', u'.');
    const QStringList pieces = normalized.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2 && pieces.size() != 3)
        return std::nullopt;
    double seconds = 0;
    for (const QString &piece : pieces) {
        // QString::toDouble forgives surrounding white space; a time written with it is not a time.
        if (piece.front().isSpace() || piece.back().isSpace())
            return std::nullopt;
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < 0)
            return std::nullopt;
        seconds = seconds * 60 + value;
    }
    if (!std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

ParsedLine TranscriptTextParser::parseLine(const QString &line)
{
    namespace detail = transcript_text_parser_detail;
    ParsedLine parsed;
    QString rest = line;
    // Most lines of running text can start neither a time nor a label; they skip the patterns.
    const QChar first = line.isEmpty() ? QChar() : line.front();
    const bool mayHaveTime = first == u'[' || first == u'(' || first.isDigit();
    if (const QRegularExpressionMatch time = mayHaveTime ? detail::timePrefixPattern().match(line)
                                                         : QRegularExpressionMatch();
        time.hasMatch()) {
        parsed.time = parseTimestamp(trimmingCharacters(time.captured(0), u"[]() -–\t"));
        rest = line.mid(time.capturedEnd(0));
    }
    const QChar labelStart = rest.isEmpty() ? QChar() : rest.front();
    const bool mayHaveLabel = (labelStart >= u'A' && labelStart <= u'Z') || labelStart == u'发' || labelStart == u'说';
    if (const QRegularExpressionMatch label = mayHaveLabel ? detail::speakerLabelPattern().match(rest)
                                                           : QRegularExpressionMatch();
        label.hasMatch()) {
        const QString speaker = trimmingCharacters(label.captured(0), u":： \t");
        if (!nonSpeakerLabels().contains(speaker.toLower())) {
            parsed.speaker = speaker;
            rest = rest.mid(label.capturedEnd(0));
        }
    }
    parsed.text = detail::trimmedOfSpacesAndTabs(rest);
    return parsed;
}

QList<TranscriptSegment> TranscriptTextParser::parsePlainText(const QString &text, std::optional<qint64> page,
                                                              qsizetype maxChars)
{
    namespace detail = transcript_text_parser_detail;
    QList<TranscriptSegment> segments;
    detail::Paragraph paragraph;
    for (const QString &rawLine : detail::normalizedLineBreaks(text).split(u'\n')) {
        const QString line = detail::trimmedOfSpacesAndTabs(rawLine);
        if (line.isEmpty()) {
            detail::flush(segments, paragraph, page, maxChars);
            continue;
        }
        const ParsedLine parsed = parseLine(line);
        if (parsed.time || parsed.speaker) {
            detail::flush(segments, paragraph, page, maxChars);
            if (!parsed.text.isEmpty())
                detail::appendChunks(segments, parsed.text, parsed, page, maxChars);
            continue;
        }
        paragraph.append(line);
        if (paragraph.characters > 2 * maxChars)
            detail::flush(segments, paragraph, page, maxChars);
    }
    detail::flush(segments, paragraph, page, maxChars);
    detail::fillEndTimes(segments);
    return segments;
}

QList<TranscriptSegment> TranscriptTextParser::parseSubtitles(const QString &text)
{
    namespace detail = transcript_text_parser_detail;
    QString normalized = detail::normalizedLineBreaks(text);
    normalized.remove(QChar(0xFEFF));
    QList<TranscriptSegment> cues;
    for (const QString &block : normalized.split(u"\n\n"_s)) {
        std::optional<TranscriptSegment> cue = detail::cueSegment(block);
        // Roll-up captions repeat the line before; the first showing keeps its own times.
        if (!cue || (!cues.isEmpty() && cues.constLast().text == cue->text))
            continue;
        cues.append(std::move(*cue));
    }
    return mergeSegmentsIntoSentences(cues, kSubtitleMergeCharacters, kSubtitleMergeSeconds);
}

std::optional<QString> TranscriptTextParser::voiceTagSpeaker(const QString &line)
{
    const std::optional<QString> tag = transcript_text_parser_detail::firstVoiceTagName(line);
    if (!tag)
        return std::nullopt;
    const QString name = transcript_text_parser_detail::trimmedOfSpacesAndTabs(*tag);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QStringList TranscriptTextParser::chunkBySentences(const QString &text, qsizetype maxChars)
{
    return splitTextBySentences(text, maxChars);
}

QString TranscriptTextParser::joinSeparator(const QString &before, const QString &after)
{
    return pelko::joinSeparator(before, after);
}

} // namespace pelko
