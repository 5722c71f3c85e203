#pragma once
// The chat's one quote: the passage the user last selected in a recording (transcript text, whole transcript
// lines, or editor text), which the next question of that recording's chat carries. There is at most one quote
// in the process; it remembers its recording, and every consumer asks for it by recording. Held in memory only.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace pelko {

class ChatQuoteState : public QObject
{
    Q_OBJECT
public:
    // In user-perceived characters.
    static constexpr qsizetype kMaxQuoteLength = 4000;

    struct Quote {
        QUuid projectID;
        QString text;
        std::optional<double> start; // seconds into the recording
        // The full texts of the transcript lines a text selection was made in, top first; empty for whole lines
        // and editor text.
        QStringList rows;
        bool operator==(const Quote &) const = default;
    };

    // How the chip showing the quote should come or go after the last change.
    enum class Transition : quint8 { soft, stiff, none };

    // Main thread; made on first use and kept for the life of the process.
    static ChatQuoteState &shared();
    explicit ChatQuoteState(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<Quote> &quote() const { return m_quote; }
    Transition lastTransition() const { return m_transition; }

    // The text trimmed of white space and line breaks and cut to kMaxQuoteLength characters; a quote left empty
    // keeps the current one, and one equal to the current one changes nothing.
    void setQuote(Quote quote);
    // Removes the quote, whatever its recording (the chip's remove button, a sent message).
    void clear();
    // Removes the quote only when it belongs to `projectID`; a missing id never clears.
    void clearQuote(const std::optional<QUuid> &projectID);
    // Another recording's chat (or none) is shown: a quote of any other recording goes at once.
    void keepOnlyFor(const std::optional<QUuid> &projectID);
    // A summary or notes editor's selection: its text is the quote, with no start and no rows; an empty
    // selection removes that recording's quote.
    void offerEditorSelection(const QUuid &projectID, const QString &selectedText);
    std::optional<Quote> quoteFor(const QUuid &projectID) const;
    // When the quote was selected in a line showing exactly `lineText`: the quote's non-empty trimmed lines that
    // occur in it, in quote order; otherwise none.
    QStringList quotedFragments(const QString &lineText) const;
    QStringList quotedLines(const QString &text) const { return quotedFragments(text); }

    // The first `count` user-perceived characters of `text`.
    static QString leftCharacters(const QString &text, qsizetype count);

Q_SIGNALS:
    void quoteChanged();

private:
    void assign(std::optional<Quote> quote, Transition transition);

    std::optional<Quote> m_quote;
    Transition m_transition = Transition::none;
};

} // namespace pelko
