#pragma once
// A list of transcript lines that draws its rows instead of making a widget per line, told to assistive technology
// as a list with one element per line: a static text named by the line, with the line as its text, at the row's
// place on screen. The list widget says what its lines are (AccessibleLineSource); the elements are made only when
// a screen reader asks for a line, one per line (none for the words still being heard), and they read the list
// each time, so a line that went or a list that went reads as gone, never as what it was.
//
// A line that ends while a screen reader listens is told once (announceLine): its element is made and its text is
// sent as inserted text, which a screen reader speaks without taking the focus away from where the user is.
#include <QRect>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace pelko {

class AccessibleLineSource
{
public:
    virtual ~AccessibleLineSource() = default;
    virtual qsizetype accessibleLineCount() const = 0;
    // What names a line while it is in the list, whatever comes before it.
    virtual qint64 accessibleLineID(qsizetype index) const = 0;
    // Where the line with `id` is now, or -1 once it is gone.
    virtual qsizetype accessibleLineIndex(qint64 id) const = 0;
    // What a screen reader reads of the line: its time, speaker and words, its translation when shown.
    virtual QString accessibleLineText(qsizetype index) const = 0;
    // The line's row in the list widget's own coordinates.
    virtual QRect accessibleLineRect(qsizetype index) const = 0;
};

namespace accessible_lines {

// Makes `list`, which must also be an AccessibleLineSource, read as a list of its lines. Call from its constructor.
void expose(QWidget *list);
// The line at `index` of `list` has just ended: told once to a screen reader that listens (nothing otherwise).
void announceLine(QWidget *list, qsizetype index);
// The lines of `list` were laid out anew (replaced, reordered or dropped).
void linesReplaced(QWidget *list);

} // namespace accessible_lines

} // namespace pelko
