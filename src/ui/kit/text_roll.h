#pragma once
// A one-line text of tabular digits that changes as counting numbers do: what the old and the new text share at
// their start and at their end stays, the part between rolls up into place from below while the old part rises
// out of it and fades, along the standard spring. The roll's owner draws the text; the roll repaints it as it moves.
// With reduce motion on, or the owner off screen, a change shows at once.
#include <QObject>
#include <QString>

class QPainter;
class QPointF;
class QWidget;

namespace pelko {

class SpringAnimation;

class TextRoll : public QObject
{
    Q_OBJECT
public:
    // Owned by `host`, which it repaints.
    explicit TextRoll(QWidget *host);

    // The text shown until now is `from`: it rolls away and the new one (handed to paint) rolls in. Nothing rolls
    // from an empty text, with reduce motion on or while the host is not seen; a roll under way then ends.
    void start(const QString &from);
    void stop();
    bool isRolling() const { return !m_from.isEmpty(); }
    // The text rolling away (empty when nothing rolls), and how far the roll is, from 0 to 1.
    const QString &from() const { return m_from; }
    qreal progress() const { return m_progress; }

    // Draws `text` from `baseline` (the left end) in tabular digits in the painter's font and pen, its changed
    // part `distance` below its place at the start of the roll.
    void paint(QPainter &painter, const QPointF &baseline, const QString &text, qreal distance) const;

private:
    QWidget *m_host;
    QString m_from;
    qreal m_progress = 1;
    SpringAnimation *m_animation = nullptr;
};

} // namespace pelko
