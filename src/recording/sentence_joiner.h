#pragma once
// Turns the pieces of final text a live engine hands over, which follow the engine's pauses rather than the
// speaker's sentences, into whole sentences with a start, an end and a speaker. It knows the sentence punctuation
// of Latin and CJK text, skips closing quotes and brackets, does not end a sentence after an abbreviation, an
// initial, a decimal point or an ellipsis, cuts a piece at its last sentence end with an interpolated time, joins
// pieces with or without a space by script, and lets a sentence out once it passes 500 characters.
//
// Characters are user-perceived characters (grapheme clusters) throughout. A plain value; no timers.
#include "transcription/sentence_merging.h"

#include <QList>
#include <QString>
#include <optional>

namespace pelko {

class SentenceJoiner
{
public:
    struct Sentence {
        // Trimmed, never empty.
        QString text;
        std::optional<double> start;
        std::optional<double> end;
        std::optional<QString> speaker;
        bool operator==(const Sentence &) const = default;
    };

    static constexpr qsizetype kMaxPendingCharacters = 500;

    // Adds one piece (times already on the recording's time line) and gives the sentences it finished: none, one
    // or two, in order.
    QList<Sentence> add(const QString &text, std::optional<double> start = {}, std::optional<double> end = {},
                        const std::optional<QString> &speaker = {});
    // The pending sentence, if any, leaving the joiner empty. White space alone gives nothing and stays.
    std::optional<Sentence> flush();

    // The sentence in progress.
    const QString &text() const { return m_text; }
    std::optional<double> start() const { return m_start; }
    std::optional<double> end() const { return m_end; }
    const std::optional<QString> &speaker() const { return m_speaker; }
    bool operator==(const SentenceJoiner &) const = default;

private:
    Sentence takeWhole();
    Sentence cutAt(qsizetype position);

    QString m_text;
    std::optional<double> m_start;
    std::optional<double> m_end;
    std::optional<QString> m_speaker;
};

// The two texts with one space between, or none when either side's neighbouring character is CJK.
QString joinText(const QString &first, const QString &second);

} // namespace pelko
