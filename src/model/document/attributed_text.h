#pragma once
// Text with named attributes over ranges, positions in UTF-16 units: the form in which a document travels to and
// from the editor. It keeps the text as stretches of one attribute dictionary each, neighbours always differing,
// so reading it back sees the longest stretches, as the editor's text storage reports them.
#include <QString>
#include <QVariantMap>
#include <vector>

namespace pelko {

class AttributedText
{
public:
    struct Stretch {
        qsizetype start = 0;
        qsizetype length = 0;
        QVariantMap attributes;

        bool operator==(const Stretch &) const = default;
    };

    AttributedText() = default;
    explicit AttributedText(const QString &text, const QVariantMap &attributes = {});

    const QString &string() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    void append(const QString &text, const QVariantMap &attributes = {});
    // The attributes of the character at `position`; none outside the text.
    QVariantMap attributes(qsizetype position) const;
    QVariant attribute(const QString &name, qsizetype position) const;
    // Both clip the range to the text.
    void addAttribute(const QString &name, const QVariant &value, qsizetype start, qsizetype length);
    void removeAttribute(const QString &name, qsizetype start, qsizetype length);

    // The stretches of one dictionary that meet the range, clipped to it, in order.
    std::vector<Stretch> stretches(qsizetype start, qsizetype length) const;
    std::vector<Stretch> stretches() const { return m_stretches; }

    bool operator==(const AttributedText &) const = default;

private:
    // Index of the stretch holding `position` (which must be inside the text).
    size_t stretchIndex(qsizetype position) const;
    // Makes `position` a stretch boundary; returns the index of the stretch starting there (or the count).
    size_t splitAt(qsizetype position);
    void coalesce();
    template<typename Change>
    void changeAttributes(qsizetype start, qsizetype length, Change change);

    QString m_text;
    std::vector<Stretch> m_stretches;
};

} // namespace pelko
