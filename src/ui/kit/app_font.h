#pragma once
// The one way text is styled: the system font at an explicit size (points, which are device-independent pixels
// here) and weight. In the dark look text is set one point smaller and forty units lighter, because light text on
// a dark ground reads heavier and larger than the same text in the light look.
#include "ui/kit/adaptive_color.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace pelko {

enum class FontWeight : quint8 { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// A size and weight, the two things text is styled by.
struct TextStyle {
    qreal size = 13;
    FontWeight weight = FontWeight::regular;
    bool operator==(const TextStyle &) const = default;
};

// The CSS weight of a named weight (ultra light 100 ... black 900); anything else is regular, 400.
int cssWeight(FontWeight weight);
// A weight value of the system font's weight trait (-1 ... 1) for a CSS weight, read from a table by linear
// interpolation; the CSS weight is clamped to 100 ... 900.
double fallbackFontWeight(double css);

// The families the interface's text is set in, picked for the interface language (never the system locale's): a
// Latin face, then the language's own Chinese, Japanese or Korean face, then the Chinese one; each run of text takes
// the first that has its script.
QStringList appFontFamilies();
// The font of `size` points and `weight`, for the dark look when `dark` (the size given is already the one to use).
// Qt sets numeric weights directly, so the dark look's lighter weight is asked for as the number itself.
QFont makeAppFont(bool dark, qreal size, FontWeight weight);
// makeAppFont for the application's current look, a point smaller in the dark one.
QFont appFont(qreal size, FontWeight weight);
QFont appFont(qreal size, FontWeight weight, ColorScheme scheme);

// Reads the system's fonts on a worker thread while the application sets itself up: fontconfig's configuration and
// the list of families take milliseconds to read, and the window's first text would wait for them. Text asked for
// before the worker is done waits for it (the font database is locked), so nothing is read twice.
void prepareFontsInBackground();
// Whether that worker, once asked for, is still to finish: until it does, the window's first text would wait for it.
bool fontsBeingPrepared();

// Keeps a widget's font at a size and weight through changes of look.
class AppFontModifier : public QObject
{
    Q_OBJECT
public:
    // Owned by `widget`; sets its font at once.
    AppFontModifier(QWidget *widget, qreal size, FontWeight weight);

    qreal size() const { return m_size; }
    FontWeight weight() const { return m_weight; }

private:
    void apply();

    QPointer<QWidget> m_widget;
    qreal m_size;
    FontWeight m_weight;
};

// Styles `widget`'s text: the widget form of appFont(size, weight). Setting it again replaces the earlier one.
void applyAppFont(QWidget *widget, qreal size, FontWeight weight);

} // namespace pelko
