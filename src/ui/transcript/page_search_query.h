#pragma once
// The comparison find in page uses everywhere: a text holds the query when, with letter case and diacritics
// ignored and no locale applied, the query occurs in it as a substring. The query is folded once, so one query
// can be tested against a whole page of texts cheaply.
#include <QList>
#include <QString>
#include <utility>

namespace pelko {

// The query with spaces and tabs (not line breaks) trimmed from both ends.
QString trimmedSearchQuery(const QString &query);

class PageSearchQuery
{
public:
    // `query` as typed; it is trimmed here.
    explicit PageSearchQuery(const QString &query);

    // A blank query matches nothing.
    bool isEmpty() const { return m_needle.isEmpty(); }
    bool matches(const QString &text) const;
    // The [start, end) ranges of `text` (indexes into the original text) where the query occurs, each search
    // going on from the end of the previous occurrence, so occurrences never overlap.
    QList<std::pair<qsizetype, qsizetype>> ranges(const QString &text) const;

    // `text` lowered and stripped of marks; with `origin`, for each folded unit the index of the unit it came from.
    static QString fold(const QString &text, QList<qsizetype> *origin = nullptr);

private:
    QString m_needle;
};

// One-off forms of the above.
QList<std::pair<qsizetype, qsizetype>> searchHighlightRanges(const QString &text, const QString &query);
bool textContainsQuery(const QString &text, const QString &query);

} // namespace pelko
