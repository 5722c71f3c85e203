#pragma once
// The chat's current quote: the passage the user has selected somewhere in a recording, offered to the side panel
// so that the next question can be about it. Views that show the quoted rows mark the quoted lines in them.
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
    static constexpr qsizetype kMaxQuoteLength = 4000;

    struct Quote {
        QUuid projectID;
        QString text;
        std::optional<double> start; // seconds into the recording
        QStringList rows;            // the texts that show the quoted passage; may be empty
        bool operator==(const Quote &) const = default;
    };

    // Main thread; made on first use and kept for the life of the process.
    static ChatQuoteState &shared();
    explicit ChatQuoteState(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<Quote> &quote() const { return m_quote; }
    // The text trimmed of white space and line breaks and cut to kMaxQuoteLength; a quote left empty is ignored.
    void setQuote(Quote quote);
    // Only a quote of that recording goes.
    void clearQuote(const QUuid &projectID);
    // When the quote's rows hold exactly `text`: the quote's non-empty trimmed lines that occur in `text`.
    QStringList quotedLines(const QString &text) const;

Q_SIGNALS:
    void quoteChanged();

private:
    std::optional<Quote> m_quote;
};

} // namespace pelko
