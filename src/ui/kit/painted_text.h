#pragma once
// Text a widget draws with a painter of its own (an elided title, the rows of a list it paints itself) is no label
// anyone can ask for its text: it is only pixels. A widget notes here what it drew and where, so a check of the
// screen can read it as it reads a label: the whole text, the part shown (an ellipsis in place of what did not fit),
// the room it was given and the font. Nothing is kept until keeping is turned on (the tests do); a program that
// never turns it on pays one test of a flag per text drawn.
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QWidget;

namespace pelko {

struct PaintedTextRun
{
    // The room the text was given, in the widget's coordinates.
    QRectF room;
    // What the whole text needs: a line's advance and height, a wrapped text's height at the room's width.
    QSizeF needed;
    QString full;
    QString shown;
    QFont font;
    // A text wrapped to the room's width, which must hold all its lines; a line is drawn at its baseline wherever
    // the painter puts it, so its room says only how wide it may be.
    bool wraps = false;
};

class PaintedText
{
public:
    static void setKept(bool kept);
    static bool kept();

    // Notes one line drawn by `painter` into `room` (in the painter's coordinates): `shown` of `full` (the same, or
    // cut with an ellipsis to the room's width), in `font`. A painter that does not draw on a widget (a picture
    // cached for later) notes nothing: note where the picture is drawn. What a widget noted stays until it paints
    // that place again or goes.
    static void noteLine(QPainter &painter, const QRectF &room, const QFont &font, const QString &full,
                         const QString &shown);
    // The same for a text wrapped to the room's width: `shown` of `full` (the same, or its last line shown cut with
    // an ellipsis), where the whole text needs `needed` of height at that width.
    static void noteWrapped(QPainter &painter, const QRectF &room, const QFont &font, const QString &full,
                            const QString &shown, qreal needed);

    // Draws `text` on one line into `room` in the painter's font, cut with an ellipsis where it does not fit the
    // room's width (at its end, or as `mode` says), and notes it.
    static void drawLine(QPainter &painter, const QRectF &room, int flags, const QString &text,
                         Qt::TextElideMode mode = Qt::ElideRight);

    // What `widget` showed last, in its coordinates.
    static QList<PaintedTextRun> of(const QWidget *widget);
};

} // namespace pelko
