#pragma once
// Styled text without a document: runs of text, each with its inline styling and an optional link. Views turn it
// into whatever they draw with; the safety checks only need to see and strip the links.
#include <QList>
#include <QString>
#include <QUrl>

namespace pelko {

struct TextRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool code = false;
    QUrl link; // empty when the run is no link

    bool hasLink() const { return !link.isEmpty(); }
    bool sameStyle(const TextRun &other) const
    {
        return bold == other.bold && italic == other.italic && strikethrough == other.strikethrough
            && code == other.code && link == other.link;
    }
    bool operator==(const TextRun &) const = default;
};

class StyledText
{
public:
    StyledText() = default;
    // The text as it stands, with no attributes.
    explicit StyledText(const QString &plain);

    const QList<TextRun> &runs() const { return m_runs; }
    // Adds a run, joining it to the last one when the two look the same; empty runs are dropped.
    void append(const TextRun &run);
    QString plainText() const;

    // Drops the link of every run for which `keep` answers false; the text and its other styling stay.
    template<typename Keep>
    void removeLinks(Keep keep)
    {
        QList<TextRun> runs;
        runs.swap(m_runs);
        for (TextRun &run : runs) {
            if (run.hasLink() && !keep(run.link))
                run.link = QUrl();
            append(run);
        }
    }

    bool operator==(const StyledText &) const = default;

private:
    QList<TextRun> m_runs;
};

} // namespace pelko
