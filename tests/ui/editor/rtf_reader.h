/*
 * Turns RTF bytes into paragraphs of runs in one pass, so tests can check the writer's output by
 * text and format instead of by raw markup. A stack of states follows the braces, control words
 * change its top entry, and characters are added to the last run under the flags then in force. It
 * understands the handful of control words it compares against and drops the rest, so it is no
 * general RTF reader.
 */
#pragma once
// Reads back what the editor's RTF writer makes, the way a word processor would see it: paragraphs of runs with
// their bold and italic flags. Destinations (font and colour tables, field instructions) are skipped.
#include <QByteArray>
#include <QList>
#include <QString>

namespace pelko::editor_test {

struct RtfRun {
    QString text;
    bool bold = false;
    bool italic = false;
};

inline QList<QList<RtfRun>> readRtf(const QByteArray &rtf)
{
    struct State {
        bool bold = false, italic = false, skip = false;
    };
    // The bottom entry is not popped, so last() stays valid even with a surplus closing brace.
    QList<State> stack{State{}};
    // Starts with one empty paragraph, and each \par adds another: text ending in \par leaves an
    // empty one at the end.
    QList<QList<RtfRun>> paragraphs{{}};
    int skipChars = 0;
    const auto append = [&](QChar c) {
        if (stack.last().skip)
            return;
        if (skipChars > 0) {
            --skipChars;
            return;
        }
        QList<RtfRun> &runs = paragraphs.last();
        if (runs.isEmpty() || runs.last().bold != stack.last().bold || runs.last().italic != stack.last().italic)
            runs.append({QString(), stack.last().bold, stack.last().italic});
        runs.last().text += c;
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            // A group inherits the surrounding state; popping it at the closing brace undoes its
            // bold, italic and skip.
            stack.append(stack.last());
        } else if (c == '}') {
            if (stack.size() > 1)
                stack.removeLast();
        } else if (c == '\\') {
            const char n = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
            if (n == '\\' || n == '{' || n == '}') {
                append(QChar(n));
                ++i;
                continue;
            }
            if (n == '*') {
                stack.last().skip = true;
                ++i;
                continue;
            }
            if (n == '~') {
                append(QChar::Nbsp);
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            QByteArray word;
            while (j < rtf.size() && std::isalpha(uchar(rtf[j])))
                word += rtf[j++];
            QByteArray number;
            if (j < rtf.size() && (rtf[j] == '-' || std::isdigit(uchar(rtf[j]))))
                number += rtf[j++];
            while (j < rtf.size() && std::isdigit(uchar(rtf[j])))
                number += rtf[j++];
            // One space after a control word ends it and is not text; a second one would be.
            if (j < rtf.size() && rtf[j] == ' ')
                ++j;
            i = j - 1;
            // \b and \i without a number switch on, \b0 and \i0 off.
            const bool off = number == "0";
            if (word == "b")
                stack.last().bold = !off;
            else if (word == "i")
                stack.last().italic = !off;
            else if (word == "plain")
                stack.last().bold = stack.last().italic = false;
            else if (word == "par")
                paragraphs.append(QList<RtfRun>());
            else if (word == "tab")
                append(u'\t');
            else if (word == "u") {
                // RTF writes the code unit as a signed 16-bit number: U+FF0C, 65292, arrives as
                // -244 and the cast turns it back.
                append(QChar(char16_t(number.toShort())));
                skipChars = 1;
            } else if (word == "fonttbl" || word == "colortbl")
                stack.last().skip = true;
        } else if (c != '\n' && c != '\r') {
            append(QChar::fromLatin1(c));
        }
    }
    return paragraphs;
}

} // namespace pelko::editor_test
