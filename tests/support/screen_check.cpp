#include "support/screen_check.h"

#include "support/test_environment.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/app_font.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/page_header.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/onboarding/permission_primer_host.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QWidget>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace pelko::test {
namespace screen_check_detail {

// What the program's widgets draw as text with painters of their own is kept from the start of a test program that
// checks screens, so the check reads it as it reads a label.
const bool keepsPaintedText = [] {
    PaintedText::setKept(true);
    return true;
}();

// Texts whose design cuts them with an ellipsis when they do not fit, by object name; the comment says why.
const QSet<QString> &designedElisions()
{
    static const QSet<QString> names{
        // A page's header keeps its title and its subtitle to one line each, so the controls at its trailing end
        // keep their place and the page below does not move; a text longer than the room ends in an ellipsis.
        u"pageHeaderTitle"_s,
        u"pageHeaderSubtitle"_s,
        // The library's title in the toolbar takes at most 260 px, and less where the row is short of room once the
        // search field has given way: a longer folder name is shortened, the count of recordings beside it whole.
        u"libraryToolbarTitle"_s,
        // The sidebar's recording and live-captions cards keep their title to one line beside their buttons, in the
        // sidebar's fixed width: a longer title is shortened there and shown whole on the page the card returns to.
        u"sidebarCardTitle"_s,
        // The next day's peek beside the timetable's day card is a glance at that day in the card's margin: each
        // course keeps its time and as much of its name as the narrow peek holds, and shows whole once the user
        // moves on to that day.
        u"timetablePeekSummary"_s,
        // A Recent card on Today is a glance at a recording: four lines of its overview (or of its transcript, when
        // it has no summary yet), the fourth ending in an ellipsis where more follows; the whole is on its page.
        u"TodayRecentOverview"_s,
    };
    return names;
}

// The button whose label `widget` is a part of: the button itself, or a widget of its content (setContent). Its
// pixels are measured as the button's label, in whatever state the button is.
const StyledButton *labelledButton(const QWidget *widget)
{
    for (const QWidget *at = widget; at && !at->isWindow(); at = at->parentWidget()) {
        if (const auto *button = qobject_cast<const StyledButton *>(at))
            return at == widget || button->content() ? button : nullptr;
    }
    return nullptr;
}

// Whether two colours are one ink, as a label's pixels show it against what a widget says it draws in.
bool sameInk(QRgb shown, const QColor &meant)
{
    const auto near = [](int a, int b) { return std::abs(a - b) <= 32; };
    return near(qRed(shown), meant.red()) && near(qGreen(shown), meant.green()) && near(qBlue(shown), meant.blue());
}

// A widget that takes clicks without being one of Qt's controls: a card or a row that shows the pointing hand over
// itself (a scroll area's viewport shows it over a link of the view it belongs to, and a part of a button's label
// is the button's).
bool isClickable(const QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_SetCursor) || widget->cursor().shape() != Qt::PointingHandCursor
        || widget->testAttribute(Qt::WA_TransparentForMouseEvents)
        || widget->objectName() == "qt_scrollarea_viewport"_L1)
        return false;
    for (const QWidget *at = widget; at && !at->isWindow(); at = at->parentWidget()) {
        if (qobject_cast<const QAbstractButton *>(at) && at != widget)
            return false;
    }
    return true;
}

// A field the user types into.
bool isTextField(const QWidget *widget)
{
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

// The entries of Qt's standard context menu of a text field or text view (Undo, Copy, Select All...), by the object
// names Qt gives them: their icons are the icon theme's, which the program neither draws nor picks, so their
// contrast is not measured.
bool qtStandardEditEntry(const QAction *action)
{
    static const QSet<QString> names{u"edit-undo"_s,   u"edit-redo"_s,   u"edit-cut"_s,   u"edit-copy"_s,
                                     u"edit-paste"_s,  u"edit-delete"_s, u"select-all"_s, u"link-copy"_s};
    return names.contains(action->objectName());
}

// The parts of Qt's own file dialog (the widget form, where the platform has no dialog of its own) that are Qt's
// and not the program's: the theme's icons of its navigation and view buttons (drawn faint while disabled), and
// the header of its detail view, which Qt announces as the view's column headers rather than as a widget of its own.
bool qtFileDialogPart(const QWidget *widget)
{
    if (!qobject_cast<const QFileDialog *>(widget->window()))
        return false;
    if (qobject_cast<const QHeaderView *>(widget))
        return true;
    static const QSet<QString> buttons{u"backButton"_s, u"forwardButton"_s, u"toParentButton"_s,
                                       u"newFolderButton"_s, u"listModeButton"_s, u"detailModeButton"_s};
    return qobject_cast<const QToolButton *>(widget) && buttons.contains(widget->objectName());
}

// The least contrast an icon, a check mark or a disabled label keeps with what is behind it.
inline constexpr double kLeastContrast = 3.0;

QString withoutMnemonic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        out.append(text.at(i));
    }
    return out;
}

QString plainTextOf(const QLabel *label)
{
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

bool hasLink(const QLabel *label)
{
    return label->textFormat() != Qt::PlainText && label->text().contains(u"<a "_s, Qt::CaseInsensitive);
}

// The text a widget shows, as a user reads it.
QString shownText(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const StyledButton *>(widget))
        return button->content() ? QString() : button->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return withoutMnemonic(button->text());
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return plainTextOf(label);
    if (const auto *fitted = qobject_cast<const FittedText *>(widget))
        return fitted->text();
    if (const auto *line = qobject_cast<const OneLineText *>(widget))
        return line->text();
    return {};
}

QString shortened(QString text)
{
    text.replace(u'\n', u' ');
    return text.size() > 60 ? text.left(57) + u"..."_s : text;
}

QString describe(const QWidget *widget)
{
    QString out = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        out += u'#' + widget->objectName();
    QString text = shownText(widget);
    if (text.isEmpty())
        text = widget->accessibleName();
    if (!text.isEmpty())
        out += u" \""_s + shortened(text) + u'"';
    return out;
}

QString sizeText(const QSize &size)
{
    return u"%1×%2"_s.arg(size.width()).arg(size.height());
}

// WCAG's relative luminance and contrast ratio.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double one = luminance(a);
    const double other = luminance(b);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// Whether Qt draws `c` in `font`, from the font itself or from the fallback it picks: a character no font has is
// shaped to glyph 0 (the empty box). Kept across checks; fonts do not change while a program runs.
bool drawable(const QFont &font, char32_t c)
{
    static QHash<QString, bool> cache;
    const QString key = font.key() + u'|' + QString::number(c);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    bool result = QFontMetrics(font).inFontUcs4(c);
    if (!result) {
        QTextLayout layout(QString::fromUcs4(&c, 1), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        result = !runs.isEmpty();
        for (const QGlyphRun &run : runs) {
            for (const quint32 index : run.glyphIndexes())
                result = result && index != 0;
        }
    }
    cache.insert(key, result);
    return result;
}

// The characters of `text` that `font` cannot draw; spaces, controls and marks that join others are not drawn
// alone.
QString missingCharacters(const QFont &font, const QString &text)
{
    QString missing;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x7f && c >= 0x20)
            continue;
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Mark_SpacingCombining:
            continue;
        default:
            break;
        }
        if (c == 0xfffc || drawable(font, c))
            continue;
        const QString shown = QString::fromUcs4(&c, 1);
        if (!missing.contains(shown))
            missing += shown + u"(U+"_s + QString::number(uint(c), 16).toUpper() + u')';
    }
    return missing;
}

bool iconDrawsNothing(const QIcon &icon, const QSize &size)
{
    static QHash<QString, bool> cache;
    const QString key = QString::number(icon.cacheKey()) + u'|' + sizeText(size);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const bool empty = icon.isNull() || icon.pixmap(size.isValid() && !size.isEmpty() ? size : QSize(16, 16)).isNull();
    cache.insert(key, empty);
    return empty;
}

bool symbolMissing(const QString &name)
{
    static QHash<QString, bool> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    const bool missing = symbolIcon(name).isNull();
    cache.insert(name, missing);
    return missing;
}

bool isControl(const QWidget *widget)
{
    // The editor inside a spin box or an editable combo box is announced as the box itself, and Qt keeps it out
    // of the tree on purpose.
    const QWidget *parent = widget->parentWidget();
    if (parent && (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent)))
        return false;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return hasLink(label);
    // An item view's scroll bars are Qt's own: the view is announced as a table or list of its cells, which
    // scroll with it, and Qt leaves its bars out of that tree.
    if (qobject_cast<const QScrollBar *>(widget)) {
        for (const QWidget *above = parent; above; above = above->parentWidget()) {
            if (qobject_cast<const QAbstractItemView *>(above))
                return false;
            if (qobject_cast<const QAbstractScrollArea *>(above))
                break;
        }
    }
    return isClickable(widget) || qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
           || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QAbstractItemView *>(widget)
           || qobject_cast<const QTabBar *>(widget);
}

// The windows as they are stacked: ordinary windows first, then dialogs, then popups and menus.
QList<QWidget *> visibleWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isShownWindow(widget) && !widget->isMinimized() && widget->windowType() != Qt::ToolTip
            && widget->windowType() != Qt::Desktop)
            windows.append(widget);
    }
    const auto rank = [](const QWidget *widget) {
        if (widget->windowType() == Qt::Popup)
            return 2;
        return widget->parentWidget() || widget->windowType() == Qt::Dialog || widget->windowType() == Qt::Sheet ? 1
                                                                                                                  : 0;
    };
    std::stable_sort(windows.begin(), windows.end(),
                     [&](const QWidget *a, const QWidget *b) { return rank(a) < rank(b); });
    return windows;
}

struct Picture {
    QWidget *window;
    QImage image;
};

// What the window shows: the repaints asked for are made now, and where the platform keeps the window's pixels in
// an image of their own (the offscreen platform the tests run on), that image is read as it is, without painting the
// window again; elsewhere the window is painted into a picture.
QImage windowPicture(QWidget *window)
{
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    if (QBackingStore *store = window->backingStore()) {
        QPaintDevice *device = store->paintDevice();
        if (device && device->devType() == QInternal::Image) {
            const QImage &image = *static_cast<const QImage *>(device);
            const QSize expected = window->size() * window->devicePixelRatio();
            if (image.size() == expected && window->testAttribute(Qt::WA_Mapped))
                return image;
        }
    }
    return window->grab().toImage();
}

QList<Picture> grabWindows(const QList<QWidget *> &windows)
{
    QList<Picture> pictures;
    for (QWidget *window : windows)
        pictures.append({window, windowPicture(window)});
    return pictures;
}

// The clusters of colour in a region of a picture: background is the commonest, foreground the one that stands
// out from it most among those with enough pixels to be a shape rather than a stray edge pixel.
struct Sample {
    QRgb background = 0;
    QRgb foreground = 0;
    double ratio = 1;
    int pixels = 0;
};

// A pixel of a window's picture as the user sees it. Without `desktop`, only a pixel the window paints whole is
// read: one it leaves see-through shows the desktop, which is no part of the design. With it, a pixel the window
// paints at least half is read as it shows over that desktop colour; fainter ones still are not.
std::optional<QRgb> shownPixel(QRgb pixel, bool premultiplied, std::optional<QRgb> desktop)
{
    const int alpha = qAlpha(pixel);
    if (alpha < (desktop ? 128 : 250))
        return std::nullopt;
    if (!desktop || alpha == 255)
        return pixel;
    const auto over = [&](int painted, int behind) {
        const int own = premultiplied ? painted : painted * alpha / 255;
        return std::clamp(own + behind * (255 - alpha) / 255, 0, 255);
    };
    return qRgb(over(qRed(pixel), qRed(*desktop)), over(qGreen(pixel), qGreen(*desktop)),
                over(qBlue(pixel), qBlue(*desktop)));
}

int colourBin(QRgb pixel)
{
    return (qRed(pixel) >> 3) << 10 | (qGreen(pixel) >> 3) << 5 | (qBlue(pixel) >> 3);
}

// Without `desktop`, only the pixels the window paints whole are read: one it leaves see-through shows the desktop,
// which is no part of the design. With it, a pixel the window paints at least half is read as it shows over that
// desktop colour (a translucent panel's backdrop is most of what is behind its symbols); fainter ones still are not.
Sample sample(const QImage &image, const QRect &region, std::optional<QRgb> desktop = std::nullopt)
{
    struct Bin {
        int count = 0;
        qint64 r = 0, g = 0, b = 0;
        QRgb mean() const { return qRgb(int(r / count), int(g / count), int(b / count)); }
    };
    QHash<int, Bin> bins;
    Sample result;
    const QRect area = region & image.rect();
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::optional<QRgb> shown = shownPixel(line[x], premultiplied, desktop);
            if (!shown)
                continue;
            const QRgb pixel = *shown;
            Bin &bin = bins[colourBin(pixel)];
            ++bin.count;
            bin.r += qRed(pixel);
            bin.g += qGreen(pixel);
            bin.b += qBlue(pixel);
            ++result.pixels;
        }
    }
    if (bins.isEmpty())
        return result;
    const Bin *background = nullptr;
    for (const Bin &bin : std::as_const(bins)) {
        if (!background || bin.count > background->count)
            background = &bin;
    }
    result.background = result.foreground = background->mean();
    const int enough = std::max(3, result.pixels / 200);
    for (const Bin &bin : std::as_const(bins)) {
        if (bin.count < enough)
            continue;
        const double ratio = contrast(background->mean(), bin.mean());
        if (ratio > result.ratio) {
            result.ratio = ratio;
            result.foreground = bin.mean();
        }
    }
    return result;
}

// What one mark (a text, a symbol, an icon, a check mark) paints: how much of each pixel of `area`, in the picture's
// pixels, it covers (0 to 255).
struct Mark {
    QRect area;
    QImage coverage; // Format_Alpha8, of area's size
};

// A mark from a picture of it painted alone on a clear ground (`painted` placed at `at` in the window's picture).
Mark markFromPainting(const QImage &painted, QPoint at)
{
    Mark mark;
    const QImage alpha = painted.convertToFormat(QImage::Format_Alpha8);
    QRect used;
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *line = alpha.constScanLine(y);
        for (int x = 0; x < alpha.width(); ++x) {
            if (line[x] > 0)
                used |= QRect(x, y, 1, 1);
        }
    }
    if (used.isEmpty())
        return mark;
    mark.area = used.translated(at);
    mark.coverage = alpha.copy(used);
    return mark;
}

// A mark read from the picture itself, where it cannot be painted alone (a label's text): the commonest colour of
// `region` is the ground, and each pixel covers as much as it stands apart from the ground, as far as the pixel
// farthest from it does. A pixel that differs by no more than a rounding is ground.
Mark markFromPixels(const QImage &image, const QRect &region, std::optional<QRgb> desktop)
{
    Mark mark;
    const QRect area = region & image.rect();
    const Sample ground = sample(image, area, desktop);
    if (ground.pixels == 0)
        return mark;
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const QRgb behind = ground.background;
    const auto apart = [behind](QRgb pixel) {
        return std::max({std::abs(qRed(pixel) - qRed(behind)), std::abs(qGreen(pixel) - qGreen(behind)),
                         std::abs(qBlue(pixel) - qBlue(behind))});
    };
    std::vector<int> distance(size_t(area.width()) * size_t(area.height()), 0);
    int farthest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::optional<QRgb> shown = shownPixel(line[x], premultiplied, desktop);
            const int d = shown ? apart(*shown) : 0;
            distance[size_t(y - area.top()) * size_t(area.width()) + size_t(x - area.left())] = d;
            farthest = std::max(farthest, d);
        }
    }
    mark.area = area;
    mark.coverage = QImage(area.size(), QImage::Format_Alpha8);
    mark.coverage.fill(0);
    if (farthest <= 8)
        return mark;
    for (int y = 0; y < area.height(); ++y) {
        uchar *line = mark.coverage.scanLine(y);
        for (int x = 0; x < area.width(); ++x) {
            const int d = distance[size_t(y) * size_t(area.width()) + size_t(x)];
            line[x] = uchar(d <= 8 ? 0 : std::max(1, d * 255 / farthest));
        }
    }
    return mark;
}

// The contrast of a mark with what is directly behind it: its own pixels (those it covers about as much as its most
// covered one) in their commonest colour, against the commonest colour of the pixels it leaves
// clear within 2 px of its edge. Nothing else near it (a border, a neighbour, the button's frame) takes part.
Sample markSample(const QImage &image, const Mark &mark, const QRect &readable, std::optional<QRgb> desktop)
{
    struct Bin {
        int count = 0;
        qint64 r = 0, g = 0, b = 0;
        void add(QRgb pixel)
        {
            ++count;
            r += qRed(pixel);
            g += qGreen(pixel);
            b += qBlue(pixel);
        }
        QRgb mean() const { return qRgb(int(r / count), int(g / count), int(b / count)); }
    };
    Sample result;
    if (mark.coverage.isNull())
        return result;
    const int width = mark.area.width();
    const int height = mark.area.height();
    int most = 0;
    for (int y = 0; y < height; ++y) {
        const uchar *line = mark.coverage.constScanLine(y);
        for (int x = 0; x < width; ++x)
            most = std::max(most, int(line[x]));
    }
    if (most == 0)
        return result;
    // Its own colour is where it covers most: a thin stroke's edge pixels are blends of it and the ground.
    const int core = std::max(1, most - 24);
    constexpr int reach = 2;
    const QRect around = mark.area.adjusted(-reach, -reach, reach, reach) & readable & image.rect();
    const auto coverageAt = [&](int x, int y) -> int {
        const int cx = x - mark.area.left();
        const int cy = y - mark.area.top();
        if (cx < 0 || cy < 0 || cx >= width || cy >= height)
            return 0;
        return mark.coverage.constScanLine(cy)[cx];
    };
    const auto nearMark = [&](int x, int y) {
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                if (coverageAt(x + dx, y + dy) > 0)
                    return true;
            }
        }
        return false;
    };
    QHash<int, Bin> own;
    QHash<int, Bin> behind;
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = around.left(); x <= around.right(); ++x) {
            const int covered = coverageAt(x, y);
            if (covered > 0 && covered < core)
                continue;
            if (covered == 0 && !nearMark(x, y))
                continue;
            const std::optional<QRgb> shown = shownPixel(line[x], premultiplied, desktop);
            if (!shown)
                continue;
            (covered > 0 ? own : behind)[colourBin(*shown)].add(*shown);
            ++result.pixels;
        }
    }
    const auto commonest = [](const QHash<int, Bin> &bins) {
        const Bin *best = nullptr;
        for (const Bin &bin : bins) {
            if (!best || bin.count > best->count)
                best = &bin;
        }
        return best;
    };
    const Bin *mine = commonest(own);
    const Bin *ground = commonest(behind);
    if (!mine || !ground) {
        result.pixels = 0;
        return result;
    }
    result.foreground = mine->mean();
    result.background = ground->mean();
    result.ratio = contrast(result.foreground, result.background);
    return result;
}

// The contrast of a mark as a user sees it over any desktop: where the window is translucent, the worse of a white
// and a black desktop behind it. Without a mark of its own, the mark is read from the pixels of `region`.
Sample markContrast(const QImage &image, const std::optional<Mark> &mark, const QRect &region, const QRect &readable)
{
    const auto over = [&](QRgb desktop) {
        return markSample(image, mark ? *mark : markFromPixels(image, region, desktop), readable, desktop);
    };
    const Sample light = over(qRgb(255, 255, 255));
    const Sample dark = over(qRgb(0, 0, 0));
    return dark.pixels > 0 && dark.ratio < light.ratio ? dark : light;
}

class Checker
{
public:
    Checker(QList<ScreenFinding> &findings, QWidget *window, const QImage &picture)
        : m_findings(findings), m_window(window), m_picture(picture)
    {
        if (m_picture.format() != QImage::Format_ARGB32_Premultiplied && m_picture.format() != QImage::Format_ARGB32
            && m_picture.format() != QImage::Format_RGB32)
            m_picture = m_picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_scale = m_picture.isNull() ? 1 : qreal(m_picture.width()) / std::max(1, window->width());
    }

    void run()
    {
        // Nothing in a window without an area is seen.
        if (!checkWindowSize())
            return;
        checkPlace();
        const QRect everywhere(-1'000'000, -1'000'000, 2'000'000, 2'000'000);
        checkCards();
        // The window is checked as the widget it is too (a popup may be a label or a button itself).
        m_nodes.push_back({m_window, m_window->rect(), m_window->rect(), isAccessibilityHidden(m_window)});
        collect(m_window, QPoint(0, 0), everywhere, isAccessibilityHidden(m_window), false);
        if (auto *menu = qobject_cast<QMenu *>(m_window))
            checkMenu(menu);
        for (qsizetype i = 0; i < qsizetype(m_nodes.size()); ++i)
            m_index.insert(m_nodes[size_t(i)].widget, i);
        for (const Node &node : m_nodes) {
            checkSqueezed(node);
            checkCutSideways(node);
            checkPaneCut(node);
            checkText(node);
            checkCovered(node);
            checkGlyphs(node);
            checkPaintedText(node);
            checkIcon(node);
            checkName(node);
            checkContrast(node);
        }
        checkReach();
    }

private:
    struct Node {
        QWidget *widget;
        // Where the widget is, and the part of it its parents and the window let show, in the window's pixels.
        QRect rect;
        QRect visible;
        bool accessibilityHidden;
    };

    void add(const QString &rule, const QWidget *widget, const QString &detail)
    {
        QString where = describe(widget);
        if (widget != m_window)
            where += u" in "_s + describe(m_window);
        m_findings.append({rule, where, detail});
    }

    bool checkWindowSize()
    {
        const QSize size = m_window->size();
        if (size.width() <= 0 || size.height() <= 0) {
            add(u"window-size"_s, m_window, u"is %1"_s.arg(sizeText(size)));
            return false;
        }
        const QSize least = m_window->minimumSizeHint();
        if (least.isValid() && (size.width() < least.width() || size.height() < least.height()))
            add(u"window-size"_s, m_window, u"is %1, smaller than its least size %2"_s.arg(sizeText(size), sizeText(least)));
        return true;
    }

    // A dialog's card (and a permission primer's) stands for a window of its own inside the window it dims: the
    // rule for a window's size holds for it, and it lies inside the window, where the user finds it. Its host hides
    // all beneath it, so a card without an area or past the window's edge leaves the user a dimmed window and
    // nothing to answer, while no widget in it is seen.
    void checkCards()
    {
        const auto cardOf = [](const QWidget *host) -> QWidget * {
            if (const auto *dialog = qobject_cast<const DialogHost *>(host))
                return dialog->card();
            if (const auto *primer = qobject_cast<const PermissionPrimerHost *>(host))
                return primer->card();
            return nullptr;
        };
        for (QWidget *host : m_window->findChildren<QWidget *>()) {
            QWidget *card = cardOf(host);
            if (!card || !card->isVisibleTo(m_window) || host->window() != m_window || !host->isVisible())
                continue;
            m_cards.insert(card);
            const QSize size = card->size();
            QSize least = card->minimumSizeHint().expandedTo(card->minimumSize());
            if (const QLayout *layout = card->layout(); layout && layout->hasHeightForWidth())
                least.setHeight(std::max(card->minimumHeight(), layout->totalMinimumHeightForWidth(size.width())));
            if (size.width() <= 0 || size.height() <= 0)
                add(u"card-size"_s, card, u"is %1"_s.arg(sizeText(size)));
            else if (least.isValid() && (size.width() < least.width() || size.height() < least.height()))
                add(u"card-size"_s, card,
                    u"is %1, smaller than its least size %2"_s.arg(sizeText(size), sizeText(least)));
            const QRect placed(card->mapTo(m_window, QPoint(0, 0)), size);
            const QRect room = QRect(host->mapTo(m_window, QPoint(0, 0)), host->size()) & m_window->rect();
            if (!size.isEmpty() && !room.contains(placed))
                add(u"card-outside-window"_s, card,
                    u"stands at %1,%2 %3, past the %4 the window leaves it at %5,%6"_s.arg(placed.x()).arg(placed.y())
                        .arg(sizeText(size), sizeText(room.size())).arg(room.x()).arg(room.y()));
        }
    }

    // A window lies on its screen's free area: what reaches past it (past the screen's edge, under a panel) is out of
    // sight and out of reach. A sheet lies inside the program's window it belongs to (a sheet over a sheet too), as
    // a user finds it there: one that hangs past the window's edge is cut off where the window ends on a small
    // screen. Qt's own file dialog is a window of its own size, not one of the program's sheets.
    void checkPlace()
    {
        const QRect frame = m_window->frameGeometry();
        if (const QScreen *screen = m_window->screen(); screen && !screen->availableGeometry().contains(frame)) {
            const QRect room = screen->availableGeometry();
            add(u"off-screen"_s, m_window,
                u"its frame %1,%2 %3 reaches past the screen's free area %4,%5 %6"_s.arg(frame.x()).arg(frame.y())
                    .arg(sizeText(frame.size())).arg(room.x()).arg(room.y()).arg(sizeText(room.size())));
        }
        if (m_window->windowModality() != Qt::WindowModal || qobject_cast<QFileDialog *>(m_window))
            return;
        const QWidget *owner = m_window->parentWidget() ? m_window->parentWidget()->window() : nullptr;
        while (owner && owner->windowModality() == Qt::WindowModal && owner->parentWidget())
            owner = owner->parentWidget()->window();
        if (!owner || !isShownWindow(owner))
            return;
        const QRect room = owner->geometry();
        if (!room.contains(frame))
            add(u"sheet-outside-window"_s, m_window,
                u"its frame %1,%2 %3 reaches past %4 at %5,%6 %7"_s.arg(frame.x()).arg(frame.y())
                    .arg(sizeText(frame.size()), describe(owner)).arg(room.x()).arg(room.y())
                    .arg(sizeText(room.size())));
    }

    void collect(QWidget *parent, QPoint offset, const QRect &clip, bool hidden, bool parentOutside)
    {
        const QRect windowRect = m_window->rect();
        for (QObject *object : parent->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow() || !child->isVisible())
                continue;
            const QRect rect(offset + child->pos(), child->size());
            const QRect own = rect & clip;
            // A widget its parents clip away entirely is not seen, whatever it holds.
            if (own.isEmpty())
                continue;
            const bool outside = !windowRect.contains(own);
            if (outside && !parentOutside)
                add(u"outside-window"_s, child,
                    u"shows at %1,%2 %3, past the window's %4"_s.arg(own.x()).arg(own.y()).arg(sizeText(own.size()),
                                                                                          sizeText(windowRect.size())));
            const QRect visible = own & windowRect;
            if (visible.isEmpty())
                continue;
            const std::vector<QRect> above = layersAbove(parent, child, offset);
            if (beneathLayer(visible, above))
                continue;
            const bool childHidden = hidden || isAccessibilityHidden(child);
            m_nodes.push_back({child, rect, visible, childHidden});
            const std::size_t layers = m_layers.size();
            m_layers.insert(m_layers.end(), above.begin(), above.end());
            collect(child, rect.topLeft(), own, childHidden, outside || parentOutside);
            m_layers.resize(layers);
        }
    }

    // Whether `widget` paints every pixel of its rectangle: Qt fills it with an opaque brush, or it says it paints
    // all of it itself.
    static bool paintsOpaquely(const QWidget *widget)
    {
        if (widget->testAttribute(Qt::WA_OpaquePaintEvent))
            return true;
        return widget->autoFillBackground() && widget->palette().brush(widget->backgroundRole()).isOpaque();
    }

    // The largest rectangle, in the window's pixels, that `widget` at `topLeft` or one of its visible descendants
    // (a few levels down: a layer is a host, its view and the view's backdrop) paints over whatever is beneath.
    QRect opaqueArea(const QWidget *widget, QPoint topLeft, int depth)
    {
        const QRect rect(topLeft, widget->size());
        if (paintsOpaquely(widget))
            return rect;
        // A dialog's scrim dims the window under it and takes its clicks: what lies beneath is neither reached nor
        // read while the dialog is up (its colours there are the scrim's), and is checked where no dialog covers it.
        // A permission primer's dimming does the same while its card is up.
        if (const auto *host = qobject_cast<const DialogHost *>(widget); host && host->card())
            return rect;
        if (const auto *host = qobject_cast<const PermissionPrimerHost *>(widget); host && host->card())
            return rect;
        QRect largest;
        if (depth >= 3)
            return largest;
        for (const QObject *object : widget->children()) {
            const auto *child = qobject_cast<const QWidget *>(object);
            if (!child || child->isWindow() || !child->isVisible())
                continue;
            const QRect area = opaqueArea(child, topLeft + child->pos(), depth + 1) & rect;
            if (qint64(area.width()) * area.height() > qint64(largest.width()) * largest.height())
                largest = area;
        }
        return largest;
    }

    // What the siblings stacked over `child` (later children of `parent`, at `offset` in the window) paint opaquely.
    std::vector<QRect> layersAbove(const QWidget *parent, const QWidget *child, QPoint offset)
    {
        std::vector<QRect> layers;
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(child) + 1; i < siblings.size(); ++i) {
            const auto *sibling = qobject_cast<const QWidget *>(siblings.at(i));
            if (!sibling || sibling->isWindow() || !sibling->isVisible())
                continue;
            auto found = m_opaque.constFind(sibling);
            if (found == m_opaque.constEnd())
                found = m_opaque.insert(sibling, opaqueArea(sibling, offset + sibling->pos(), 0));
            if (!found->isEmpty())
                layers.push_back(*found);
        }
        return layers;
    }

    // A widget wholly under an opaque layer stacked over it or over one of its parents is not seen (the content a
    // full-window flow covers, which the flow also disables and hides from accessibility).
    bool beneathLayer(const QRect &visible, const std::vector<QRect> &above) const
    {
        const auto covers = [&visible](const QRect &layer) { return layer.contains(visible); };
        return std::any_of(above.begin(), above.end(), covers) || std::any_of(m_layers.begin(), m_layers.end(), covers);
    }

    // A widget smaller than its own layout's least size lays its parts over one another or cuts them off.
    void checkSqueezed(const Node &node)
    {
        // A card's size is its own rule's.
        if (m_cards.contains(node.widget))
            return;
        const QLayout *layout = node.widget->layout();
        if (!layout || !layout->isEnabled())
            return;
        const QSize size = node.widget->size();
        QSize least = layout->totalMinimumSize();
        // Text that wraps needs fewer lines, so less height, the wider it is: the least height is the one for the
        // width the widget has. It is the layout's least height at that width, not its preferred one: a part that
        // may shrink (a stage that scales, a card that gives up its margin) counts at its own least height, so a
        // wrapping title above it does not turn the whole column's preferred height into a floor.
        if (layout->hasHeightForWidth())
            least.setHeight(layout->totalMinimumHeightForWidth(size.width()));
        if (size.width() < least.width() || size.height() < least.height())
            add(u"squeezed"_s, node.widget,
                u"is %1, smaller than its layout's least size %2"_s.arg(sizeText(size), sizeText(least)));
    }

    // A page that scrolls only up and down but holds content wider than itself: its least width (a row of columns,
    // a header of buttons) is more than the window leaves it, and what lies past its right edge is cut off with no
    // way to reach it.
    void checkCutSideways(const Node &node)
    {
        const auto *scroll = qobject_cast<const QScrollArea *>(node.widget);
        if (!scroll || !scroll->widget() || !scroll->widget()->isVisible()
            || scroll->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return;
        const int room = scroll->viewport()->width();
        const int width = scroll->widget()->width();
        if (width > room)
            add(u"cut-sideways"_s, node.widget,
                u"holds a page %1 px wide in %2 px and does not scroll sideways: %3 px of it are cut off"_s.arg(width)
                    .arg(room).arg(width - room));
    }

    // The part of the window its parents let `widget` show, when it was collected.
    QRect visibleOf(const QWidget *widget) const
    {
        const auto found = m_index.constFind(widget);
        return found == m_index.constEnd() ? QRect() : m_nodes[size_t(*found)].visible;
    }

    // Whether a visible child of `parent` other than `widget` lies in `strip` (in the parent's coordinates).
    static bool othersIn(const QWidget *parent, const QWidget *widget, const QRect &strip)
    {
        for (const QObject *object : parent->children()) {
            const auto *other = qobject_cast<const QWidget *>(object);
            if (other && other != widget && !other->isWindow() && other->isVisible() && other->geometry().intersects(strip))
                return true;
        }
        return false;
    }

    // Whether the background just inside a pane's edge differs from what shows just past it: two bands of four
    // pixels, in window coordinates, compared by their commonest colour.
    bool edgeShows(const QRect &inside, const QRect &outside, const QRect &shown) const
    {
        if (m_picture.isNull())
            return false;
        const Sample in = sample(m_picture, pixels(inside & shown));
        const Sample out = sample(m_picture, pixels(outside & shown));
        if (in.pixels == 0 || out.pixels == 0)
            return false;
        const auto apart = [](int a, int b) { return std::abs(a - b) > 4; };
        return apart(qRed(in.background), qRed(out.background)) || apart(qGreen(in.background), qGreen(out.background))
               || apart(qBlue(in.background), qBlue(out.background));
    }

    // The room a pane may leave empty at its parent's end before it reads as cut: 24 px, or an eighth of the room.
    static int leastGap(int room) { return std::max(24, room / 8); }

    // A pane cut short: the part of its parent it is meant to fill ends well before the parent does, with nothing
    // after it. Three forms: a pane that paints its background (a scroll area's content, sized to what it holds,
    // which Qt sets to fill its background) across its parent's width but ends mid-height with another colour
    // below; a scroll area that scrolls what it holds while its layout leaves room empty after it; a splitter's
    // pane or a stacked page smaller than the splitter or the stack.
    void checkPaneCut(const Node &node)
    {
        QWidget *widget = node.widget;
        QWidget *parent = widget->parentWidget();
        if (widget == m_window || !parent)
            return;
        const QRect geometry = widget->geometry();
        const QRect room = parent->rect();
        const QPoint origin = node.rect.topLeft() - geometry.topLeft();
        const QRect shown = visibleOf(parent);
        // A scroll area's content is named by the area, not by its viewport.
        const QWidget *holder = parent->objectName() == "qt_scrollarea_viewport"_L1 && parent->parentWidget()
                                    ? parent->parentWidget()
                                    : parent;
        if (widget->autoFillBackground()) {
            const int below = room.bottom() - geometry.bottom();
            if (geometry.width() * 10 >= room.width() * 9 && geometry.height() * 4 >= room.height()
                && below >= leastGap(room.height())
                && !othersIn(parent, widget, QRect(geometry.left(), geometry.bottom() + 1, geometry.width(), below))
                && edgeShows(QRect(geometry.left(), geometry.bottom() - 3, geometry.width(), 4).translated(origin),
                             QRect(geometry.left(), geometry.bottom() + 1, geometry.width(), 4).translated(origin), shown))
                add(u"pane-cut"_s, widget,
                    u"paints its background down to %1 of the %2 px of %3; a different colour shows below it"_s
                        .arg(geometry.bottom() + 1).arg(room.height()).arg(describe(holder)));
            const int after = room.right() - geometry.right();
            if (geometry.height() * 10 >= room.height() * 9 && geometry.width() * 4 >= room.width()
                && after >= leastGap(room.width())
                && !othersIn(parent, widget, QRect(geometry.right() + 1, geometry.top(), after, geometry.height()))
                && edgeShows(QRect(geometry.right() - 3, geometry.top(), 4, geometry.height()).translated(origin),
                             QRect(geometry.right() + 1, geometry.top(), 4, geometry.height()).translated(origin), shown))
                add(u"pane-cut"_s, widget,
                    u"paints its background across %1 of the %2 px of %3; a different colour shows beside it"_s
                        .arg(geometry.right() + 1).arg(room.width()).arg(describe(holder)));
        }
        if (auto *splitter = qobject_cast<QSplitter *>(parent)) {
            const bool across = splitter->orientation() == Qt::Horizontal;
            const int shortBy = across ? room.height() - geometry.height() : room.width() - geometry.width();
            if (shortBy >= leastGap(across ? room.height() : room.width()))
                add(u"pane-cut"_s, widget,
                    u"is %1 in a splitter of %2, %3 px short across it"_s.arg(sizeText(geometry.size()), sizeText(room.size()))
                        .arg(shortBy));
        }
        if (auto *stack = qobject_cast<QStackedLayout *>(parent->layout()); stack && stack->currentWidget() == widget) {
            const QRect page = stack->contentsRect();
            if (page.height() - geometry.height() >= leastGap(page.height())
                || page.width() - geometry.width() >= leastGap(page.width()))
                add(u"pane-cut"_s, widget,
                    u"is %1, the stack it is the page of holds %2"_s.arg(sizeText(geometry.size()), sizeText(page.size())));
        }
        auto *scroll = qobject_cast<QAbstractScrollArea *>(widget);
        if (!scroll || scroll->verticalScrollBar()->maximum() <= 0 || !parent->layout())
            return;
        const QBoxLayout *box = boxHolding(parent->layout(), widget);
        if (!box || (box->direction() != QBoxLayout::TopToBottom && box->direction() != QBoxLayout::BottomToTop))
            return;
        const QRect inside = box->contentsRect();
        int end = inside.top();
        for (int i = 0; i < box->count(); ++i) {
            QLayoutItem *item = box->itemAt(i);
            if ((item->widget() || item->layout()) && !item->isEmpty())
                end = std::max(end, item->geometry().bottom() + 1);
        }
        const int empty = inside.bottom() + 1 - end;
        if (empty >= leastGap(inside.height()))
            add(u"pane-cut"_s, widget,
                u"is %1 px tall and scrolls %2 px more of what it holds, while %3 px of its layout stay empty below"_s
                    .arg(geometry.height()).arg(scroll->verticalScrollBar()->maximum()).arg(empty));
    }

    // The box layout in `layout`'s tree that holds `widget` as an item of its own.
    static const QBoxLayout *boxHolding(const QLayout *layout, const QWidget *widget)
    {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() == widget)
                return qobject_cast<const QBoxLayout *>(layout);
            if (const QLayout *inner = item->layout()) {
                if (const QBoxLayout *found = boxHolding(inner, widget))
                    return found;
            }
        }
        return nullptr;
    }

    // Text that a neighbour laid out beside it is drawn over: two items of one box layout overlap only when the
    // layout has less room than it needs, and what comes later in the stacking order hides the text under it (a
    // search field's shortcut hint under the button after the field). Measured where the text is drawn: a one-line
    // text from its leading edge for the width of its text, any other text widget across its whole rectangle.
    void checkCovered(const Node &node)
    {
        QWidget *widget = node.widget;
        const QString text = shownText(widget);
        if (text.trimmed().isEmpty() || widget == m_window)
            return;
        QRect drawn = node.rect;
        if (auto *line = qobject_cast<OneLineText *>(widget))
            drawn.setWidth(std::min(line->sizeHint().width(), widget->width()));
        drawn &= node.visible;
        if (drawn.isEmpty())
            return;
        for (QWidget *level = widget; level != m_window && level->parentWidget(); level = level->parentWidget()) {
            QWidget *parent = level->parentWidget();
            const QLayout *layout = parent->layout();
            // A grid or a stack may lay items over one another on purpose (a close button over a centred title,
            // a placeholder over an editor); a box lays them side by side.
            const QBoxLayout *box = layout ? boxHolding(layout, level) : nullptr;
            if (!box)
                continue;
            const QObjectList &siblings = parent->children();
            for (qsizetype i = siblings.indexOf(level) + 1; i < siblings.size(); ++i) {
                auto *other = qobject_cast<QWidget *>(siblings.at(i));
                if (!other || other->isWindow() || !other->isVisible() || boxHolding(layout, other) != box)
                    continue;
                const QRect over = QRect(other->mapTo(m_window, QPoint(0, 0)), other->size()) & drawn;
                if (!over.isEmpty()) {
                    cut(widget, text, u"is covered over %1 px by %2, laid out beside it"_s.arg(over.width())
                                          .arg(describe(other)));
                    return;
                }
            }
        }
    }

    void cut(const QWidget *widget, const QString &text, const QString &how)
    {
        if (designedElisions().contains(widget->objectName()))
            return;
        add(u"text-cut"_s, widget, u"\"%1\" %2"_s.arg(shortened(text), how));
    }

    void checkText(const Node &node)
    {
        QWidget *widget = node.widget;
        if (auto *button = qobject_cast<StyledButton *>(widget)) {
            // A button draws nothing of its content past its own edges: a capsule inside it loses its round ends.
            if (const QWidget *content = button->content()) {
                const QRect placed = content->geometry();
                if (content->isVisible() && !button->rect().contains(placed))
                    add(u"content-cut"_s, button,
                        u"is %1, its content %2 stands at %3,%4: what lies past the button is cut off"_s
                            .arg(sizeText(button->size()), sizeText(placed.size())).arg(placed.x()).arg(placed.y()));
                return;
            }
            if (button->text().isEmpty())
                return;
            const QSizeF label = buttonLabelSize(button->labelFont(), button->text(), !button->symbolName().isEmpty());
            // The style keeps its padding clear on either side of the label; a label that runs into it stands
            // against the button's edge or past it.
            const qreal room = button->width() - 2 * button->buttonStyle().horizontalPadding();
            if (label.width() > room + 0.5)
                cut(button, button->text(),
                    u"needs %1 px, the button leaves it %2 px inside its padding"_s.arg(std::ceil(label.width()))
                        .arg(room));
            else if (label.height() > button->height() + 0.5)
                cut(button, button->text(),
                    u"is %1 px high, the button %2 px"_s.arg(std::ceil(label.height())).arg(button->height()));
            return;
        }
        if (auto *fitted = qobject_cast<FittedText *>(widget)) {
            const FittedText::Fit fit = fitted->fit(fitted->width());
            if (fit.truncated)
                cut(fitted, fitted->text(), u"is cut with an ellipsis at %1 px"_s.arg(fitted->width()));
            else if (fit.height() > fitted->height() + 1)
                cut(fitted, fitted->text(),
                    u"takes %1 lines (%2 px), has %3 px"_s.arg(fit.lines.size()).arg(std::ceil(fit.height()))
                        .arg(fitted->height()));
            return;
        }
        if (auto *line = qobject_cast<OneLineText *>(widget)) {
            if (!line->text().isEmpty() && line->shownText() != line->text())
                cut(line, line->text(), u"is cut with an ellipsis at %1 px"_s.arg(line->width()));
            return;
        }
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty())
                return;
            const QString text = plainTextOf(label);
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height() + 1)
                    cut(label, text, u"wraps to %1 px at %2 px wide, has %3 px"_s.arg(needed).arg(label->width())
                                         .arg(label->height()));
                else if (label->minimumSizeHint().width() > label->width() + 1)
                    cut(label, text, u"has a word of %1 px, the label is %2 px wide"_s
                                         .arg(label->minimumSizeHint().width()).arg(label->width()));
            } else {
                const QSize hint = label->sizeHint();
                if (hint.width() > label->width() + 1 || hint.height() > label->height() + 2)
                    cut(label, text, u"needs %1, has %2"_s.arg(sizeText(hint), sizeText(label->size())));
            }
            return;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            const QString text = withoutMnemonic(button->text());
            if (text.isEmpty())
                return;
            if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
                if (button->sizeHint().width() > button->width() + 1)
                    cut(button, text, u"needs %1 px, has %2 px"_s.arg(button->sizeHint().width()).arg(button->width()));
                return;
            }
            // Other buttons paint their own faces; only Qt's own are measured as Qt lays them out.
            auto *tool = qobject_cast<QToolButton *>(button);
            if (!tool && !qobject_cast<QPushButton *>(button))
                return;
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                return;
            int needed = button->fontMetrics().horizontalAdvance(text);
            const bool beside = !tool || tool->toolButtonStyle() != Qt::ToolButtonTextUnderIcon;
            if (!button->icon().isNull() && beside)
                needed += button->iconSize().width() + 4;
            // The frame a push or tool button draws round its label.
            const int room = button->width() - 4;
            if (needed > room)
                cut(button, text, u"needs %1 px, has %2 px"_s.arg(needed).arg(room));
        }
    }

    // Text a widget drew itself with a painter, as it noted it: cut with an ellipsis (the more so where the whole text
    // fits the room it was given), wrapped to more lines than its room holds, or drawn with characters its font
    // lacks. A text its parents show only in part (a row scrolled half out of its list) is read once scrolled to.
    void checkPaintedText(const Node &node)
    {
        QWidget *widget = node.widget;
        for (const PaintedTextRun &run : PaintedText::of(widget)) {
            const QRect room = run.room.toRect();
            if (room.isEmpty() || !widget->rect().contains(room)
                || !node.visible.contains(room.translated(node.rect.topLeft())))
                continue;
            glyphs(widget, run.font, run.shown);
            if (run.shown != run.full) {
                const bool fits = run.wraps ? run.needed.height() <= run.room.height() + 1
                                            : run.needed.width() <= run.room.width() + 0.5;
                cut(widget, run.full,
                    fits ? u"is drawn as \"%1\" in %2, which holds the whole text (%3)"_s.arg(shortened(run.shown))
                               .arg(sizeText(run.room.size().toSize()), sizeText(run.needed.toSize()))
                         : u"is cut with an ellipsis to \"%1\" at %2 px"_s.arg(shortened(run.shown)).arg(run.room.width()));
            } else if (run.wraps && run.needed.height() > run.room.height() + 1) {
                cut(widget, run.full,
                    u"needs %1 px of height, is drawn in %2 px"_s.arg(std::ceil(run.needed.height())).arg(run.room.height()));
            }
        }
    }

    void glyphs(const QWidget *widget, const QFont &font, const QString &text)
    {
        if (text.isEmpty())
            return;
        const QString missing = missingCharacters(font, text);
        if (!missing.isEmpty())
            add(u"missing-glyph"_s, widget,
                u"\"%1\" draws %2, which %3 cannot draw"_s.arg(shortened(text), missing, font.family()));
    }

    void checkGlyphs(const Node &node)
    {
        QWidget *widget = node.widget;
        if (auto *button = qobject_cast<StyledButton *>(widget)) {
            if (!button->content())
                glyphs(button, button->labelFont(), button->text());
        } else if (auto *fitted = qobject_cast<FittedText *>(widget)) {
            glyphs(fitted, appFont(fitted->textStyle().size, fitted->textStyle().weight), fitted->text());
        } else if (auto *line = qobject_cast<OneLineText *>(widget)) {
            glyphs(line, appFont(line->textStyle().size, line->textStyle().weight), line->text());
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            glyphs(label, label->font(), plainTextOf(label));
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            glyphs(button, button->font(), withoutMnemonic(button->text()));
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            if (edit->echoMode() == QLineEdit::Normal)
                glyphs(edit, edit->font(), edit->text().isEmpty() ? edit->placeholderText() : edit->text());
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            glyphs(combo, combo->font(), combo->currentText());
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                glyphs(tabs, tabs->font(), withoutMnemonic(tabs->tabText(i)));
        } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
            glyphs(text, text->document()->defaultFont(), text->toPlainText().left(2000));
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            glyphs(plain, plain->font(), plain->toPlainText().left(2000));
        }
    }

    void checkIcon(const Node &node)
    {
        QWidget *widget = node.widget;
        if (auto *button = qobject_cast<StyledButton *>(widget)) {
            if (!button->content() && !button->symbolName().isEmpty() && symbolMissing(button->symbolName()))
                add(u"empty-icon"_s, button, u"asks for the symbol \"%1\", which has no picture"_s.arg(button->symbolName()));
            return;
        }
        auto *tool = qobject_cast<QToolButton *>(widget);
        auto *push = qobject_cast<QPushButton *>(widget);
        if (!tool && !push)
            return;
        auto *button = static_cast<QAbstractButton *>(widget);
        // A plain tool button with neither text nor icon shows an empty square; a subclass may paint its own face.
        const bool plainTool = tool && tool->metaObject() == &QToolButton::staticMetaObject;
        const bool asksForIcon = !button->icon().isNull()
                                 || (plainTool && tool->toolButtonStyle() != Qt::ToolButtonTextOnly
                                     && button->text().isEmpty());
        if (asksForIcon && iconDrawsNothing(button->icon(), button->iconSize()))
            add(u"empty-icon"_s, button, u"shows an icon that draws nothing"_s);
    }

    void checkName(const Node &node)
    {
        if (node.accessibilityHidden)
            return;
        QWidget *widget = node.widget;
        const auto *label = qobject_cast<const QLabel *>(widget);
        // What takes a click or a text: a button, a link, a card or row that opens something, a field.
        if (!qobject_cast<const QAbstractButton *>(widget) && !(label && hasLink(label)) && !isClickable(widget)
            && !(isTextField(widget) && isControl(widget)))
            return;
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(widget);
        if (!element || element->text(QAccessible::Name).trimmed().isEmpty())
            add(u"accessible-name"_s, widget, u"has no accessible name"_s);
    }

    void reach(QAccessibleInterface *element, int depth)
    {
        if (!element || depth > 80)
            return;
        QObject *object = element->object();
        if (object) {
            if (m_reached.contains(object) && object->isWidgetType())
                return;
            m_reached.insert(object);
            // A view's children are its cells, not widgets.
            if (qobject_cast<QAbstractItemView *>(object))
                return;
        }
        const int count = element->childCount();
        for (int i = 0; i < count; ++i)
            reach(element->child(i), depth + 1);
    }

    void checkReach()
    {
        bool walked = false;
        for (const Node &node : m_nodes) {
            if (node.accessibilityHidden || !isControl(node.widget) || qtFileDialogPart(node.widget))
                continue;
            if (!walked) {
                reach(QAccessible::queryAccessibleInterface(m_window), 0);
                walked = true;
            }
            if (!m_reached.contains(node.widget))
                add(u"accessible-reach"_s, node.widget, u"cannot be reached from the window by accessibility"_s);
        }
    }

    QRect pixels(const QRect &rect) const
    {
        return QRect(QPoint(int(std::floor(rect.left() * m_scale)), int(std::floor(rect.top() * m_scale))),
                     QPoint(int(std::ceil((rect.right() + 1) * m_scale)) - 1,
                            int(std::ceil((rect.bottom() + 1) * m_scale)) - 1));
    }

    // The mark `paint` draws on a clear ground the size of `size`, placed at `at` in the window, as the picture
    // holds it.
    Mark paintedMark(const QSize &size, QPoint at, const std::function<void(QPainter &)> &paint) const
    {
        QImage ground(QSize(int(std::ceil(size.width() * m_scale)), int(std::ceil(size.height() * m_scale))),
                      QImage::Format_ARGB32_Premultiplied);
        if (ground.isNull())
            return {};
        ground.setDevicePixelRatio(m_scale);
        ground.fill(Qt::transparent);
        {
            QPainter painter(&ground);
            painter.setRenderHint(QPainter::Antialiasing);
            paint(painter);
        }
        return markFromPainting(ground, QPoint(qRound(at.x() * m_scale), qRound(at.y() * m_scale)));
    }

    // An icon's picture as a mark, at `at` in the window, and at each place up to `slack` px from it: the style
    // that draws it may place it a pixel or two off the middle of its room.
    QList<Mark> iconMarks(const QIcon &icon, const QSize &size, QIcon::Mode mode, QIcon::State state, QPoint at,
                          QSize slack) const
    {
        const QPixmap pixmap = icon.pixmap(size, m_scale, mode, state);
        if (pixmap.isNull())
            return {};
        const QImage picture = pixmap.toImage();
        const QSizeF logical = QSizeF(picture.size()) / picture.devicePixelRatio();
        // A picture smaller than the room asked for is drawn in its middle.
        const QPoint middle = at + QPoint(qRound((size.width() - logical.width()) / 2),
                                          qRound((size.height() - logical.height()) / 2));
        const Mark centred = markFromPainting(picture, QPoint(qRound(middle.x() * m_scale), qRound(middle.y() * m_scale)));
        if (centred.coverage.isNull())
            return {};
        QList<Mark> marks;
        for (int dy = -slack.height(); dy <= slack.height(); ++dy) {
            for (int dx = -slack.width(); dx <= slack.width(); ++dx) {
                Mark moved = centred;
                moved.area.translate(qRound(dx * m_scale), qRound(dy * m_scale));
                marks.append(moved);
            }
        }
        return marks;
    }

    // The contrast of a mark `widget` draws in `drawn` (in the window), measured on the mark's own pixels against
    // what lies directly behind them: `marks` are where it may stand, painted alone (the best placing counts), and
    // without them the mark is read from the pixels of `drawn`. A mark its parents show only in part (a control
    // scrolled half out of its page) is not read: the part that shows may hold none of its pixels, and the page
    // shows it whole once scrolled to it.
    void contrastOf(const QWidget *widget, const QString &what, const QRect &drawn, const QRect &visible,
                    const QList<Mark> &marks = {})
    {
        if (!visible.contains(drawn))
            return;
        const QRect shown = drawn & m_window->rect();
        if (shown.isEmpty() || m_picture.isNull())
            return;
        const QRect readable = pixels(visible & m_window->rect());
        Sample measured;
        if (marks.isEmpty()) {
            measured = markContrast(m_picture, std::nullopt, pixels(shown), readable);
        } else {
            for (const Mark &mark : marks) {
                const Sample each = markContrast(m_picture, mark, mark.area, readable);
                if (each.pixels > 0 && (measured.pixels == 0 || each.ratio > measured.ratio))
                    measured = each;
            }
        }
        if (measured.pixels == 0 || measured.ratio >= kLeastContrast)
            return;
        add(u"contrast"_s, widget,
            u"%1 has a contrast of %2:1 (%3 on %4), less than %5:1"_s.arg(what)
                .arg(measured.ratio, 0, 'f', 2)
                .arg(QColor(measured.foreground).name(), QColor(measured.background).name())
                .arg(kLeastContrast));
    }

    // What a style's check box or radio button indicator adds when it is checked: the tick or the dot, painted
    // alone as the difference between the indicator on and off.
    Mark checkMark(const QWidget *widget, bool radio, const QRect &indicator, QPoint origin) const
    {
        QStyleOptionButton option;
        option.initFrom(widget);
        option.rect = QRect(QPoint(0, 0), indicator.size());
        const auto paintAs = [&](QStyle::State state) {
            QImage image(QSize(int(std::ceil(indicator.width() * m_scale)), int(std::ceil(indicator.height() * m_scale))),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(m_scale);
            image.fill(Qt::transparent);
            QStyleOptionButton as = option;
            as.state = (as.state & ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange)) | state;
            QPainter painter(&image);
            widget->style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                                           &as, &painter, widget);
            return image;
        };
        const auto *box = qobject_cast<const QCheckBox *>(widget);
        const QImage on = paintAs(box && box->checkState() == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                                    : QStyle::State_On);
        const QImage off = paintAs(QStyle::State_Off);
        QImage difference(on.size(), QImage::Format_ARGB32_Premultiplied);
        difference.fill(Qt::transparent);
        for (int y = 0; y < on.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(on.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(off.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(difference.scanLine(y));
            for (int x = 0; x < on.width(); ++x) {
                const int apart = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                            std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
                out[x] = apart > 8 ? qRgba(0, 0, 0, apart) : 0;
            }
        }
        const QPoint at = origin + indicator.topLeft();
        return markFromPainting(difference, QPoint(qRound(at.x() * m_scale), qRound(at.y() * m_scale)));
    }

    void checkContrast(const Node &node)
    {
        QWidget *widget = node.widget;
        if (qtFileDialogPart(widget))
            return;
        const QRect visible = node.visible;
        const QPoint origin = node.rect.topLeft();
        if (auto *button = qobject_cast<StyledButton *>(widget)) {
            checkButtonLabel(node, button);
            return;
        }
        if (auto *box = qobject_cast<QCheckBox *>(widget); box || qobject_cast<QRadioButton *>(widget)) {
            // The mark, where there is one; an empty box is not a mark.
            if (box ? box->checkState() == Qt::Unchecked : !static_cast<QAbstractButton *>(widget)->isChecked())
                return;
            QStyleOptionButton option;
            option.initFrom(widget);
            const QRect indicator = widget->style()->subElementRect(
                box ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, widget);
            const Mark mark = checkMark(widget, !box, indicator, origin);
            if (!mark.coverage.isNull())
                contrastOf(widget, u"its check mark"_s, indicator.translated(origin), visible, {mark});
            return;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (button->icon().isNull() || !withoutMnemonic(button->text()).isEmpty())
                return;
            QRect icon(QPoint(0, 0), button->iconSize().boundedTo(button->size()));
            icon.moveCenter(button->rect().center());
            const QList<Mark> marks =
                iconMarks(button->icon(), icon.size(), button->isEnabled() ? QIcon::Normal : QIcon::Disabled,
                          button->isChecked() ? QIcon::On : QIcon::Off, icon.topLeft() + origin, QSize(2, 2));
            if (!marks.isEmpty())
                contrastOf(button, u"its icon"_s, icon.translated(origin), visible, marks);
            return;
        }
        if (widget->isEnabled())
            return;
        const bool label = qobject_cast<QLabel *>(widget) || qobject_cast<FittedText *>(widget)
                           || qobject_cast<OneLineText *>(widget);
        if (!label || shownText(widget).trimmed().isEmpty() || screen_check_detail::labelledButton(widget))
            return;
        // A label's frame and margins lie outside its text: only what is inside them is the text and its ground.
        const QRect text = qobject_cast<QLabel *>(widget) ? widget->contentsRect().translated(origin) : node.rect;
        contrastOf(widget, u"its disabled text"_s, text, visible);
    }

    // One thing a button's label shows: its text or a text of its content, a symbol, where it stands in the window
    // and the ink it is drawn in while the button is on, where the widget that draws it says so.
    struct LabelPart {
        const QWidget *widget;
        bool symbol;
        QRect drawn;
        QRect visible;
        std::optional<QColor> inkWhenOn;
        // The part painted alone, where the check can paint it as the button does; else it is read from the pixels.
        QList<Mark> marks;
    };

    // The parts a button's label shows: the text and symbol it draws itself, or the texts and symbols of the content
    // it was given.
    std::vector<LabelPart> labelParts(const Node &node, const StyledButton *button) const
    {
        std::vector<LabelPart> parts;
        if (const QWidget *content = button->content()) {
            if (!content->isVisible())
                return parts;
            QList<const QWidget *> inside{content};
            for (const QWidget *child : content->findChildren<const QWidget *>())
                inside.append(child);
            for (const QWidget *part : std::as_const(inside)) {
                const QRect visible = visibleOf(part);
                if (visible.isEmpty() || part->isWindow())
                    continue;
                const QRect drawn(node.rect.topLeft() + part->mapTo(button, QPoint(0, 0)), part->size());
                const auto *label = qobject_cast<const QLabel *>(part);
                if (!shownText(part).trimmed().isEmpty()) {
                    std::optional<QColor> ink;
                    QRect text = drawn;
                    if (label) {
                        ink = label->palette().color(QPalette::Active, label->foregroundRole());
                        // A label laid out wider than its text (centred in the row of a capsule) draws it where its
                        // alignment puts it; the room around it shows the button's fill, or past its rounded ends
                        // the window.
                        if (!label->wordWrap())
                            text = label->style()
                                       ->itemTextRect(label->fontMetrics(), label->contentsRect(), int(label->alignment()),
                                                      label->isEnabled(), plainTextOf(label))
                                       .translated(drawn.topLeft())
                                   & drawn;
                    }
                    parts.push_back({part, false, text, visible, ink, {}});
                } else if (qobject_cast<const TintedSymbol *>(part) || (label && !label->pixmap().isNull())) {
                    parts.push_back({part, true, drawn, visible, std::nullopt, {}});
                }
            }
            return parts;
        }
        const bool hasSymbol = !button->symbolName().isEmpty();
        const QFont font = button->labelFont();
        const QSizeF label = buttonLabelSize(font, button->text(), hasSymbol);
        QRectF whole(QPointF(), label);
        whole.moveCenter(QRectF(button->rect()).center());
        const QPoint origin = node.rect.topLeft();
        const QColor ink = button->buttonStyle()
                               .foreground(ButtonState{})
                               .value_or(button->palette().color(QPalette::Active, QPalette::WindowText));
        // The label as the button paints it, symbol and text, in the part `clip` keeps.
        const auto labelMark = [&](const QRectF &clip) {
            return paintedMark(button->size(), origin, [&](QPainter &painter) {
                painter.setClipRect(clip);
                paintButtonLabel(painter, button->rect(), font, Qt::black, button->text(), button->symbolName());
            });
        };
        // A symbol without a picture is an empty icon, not a faint one.
        if (hasSymbol && !symbolMissing(button->symbolName())) {
            const qreal side = QFontInfo(font).pixelSize();
            const QRectF symbol(whole.left(), button->height() / 2.0 - side / 2, side, side);
            parts.push_back({button, true, symbol.toAlignedRect().translated(origin), node.visible, ink,
                             {labelMark(symbol.adjusted(-1, -1, 1, 1))}});
        }
        if (!withoutMnemonic(button->text()).trimmed().isEmpty()) {
            QRectF text = whole;
            if (hasSymbol)
                text.setLeft(whole.right() - QFontMetricsF(font).horizontalAdvance(button->text()));
            parts.push_back({button, false, text.toAlignedRect().translated(origin), node.visible, ink,
                             {labelMark(text.adjusted(-1, -1, 1, 1))}});
        }
        return parts;
    }

    // A button's symbols, and while it is off its label, as its pixels show them, whatever draws them: the text and
    // symbol the button draws itself or the widgets of its content. A button that is off and fades its surface alone
    // (a filled capsule at 40 %) keeps its label as it is while on: the faded fill is what tells it is off, so a text
    // whose pixels show the ink its widget draws it in while on is not a faint disabled text. A text drawn in
    // another ink than that (the palette's disabled grey a label takes inside a button) is.
    void checkButtonLabel(const Node &node, const StyledButton *button)
    {
        const bool off = !button->isEnabled();
        for (const LabelPart &part : labelParts(node, button)) {
            if (!part.symbol && !off)
                continue;
            const QString what = part.symbol ? u"its symbol"_s : u"its disabled label"_s;
            QString where = what;
            if (part.widget != button)
                where += u" (%1)"_s.arg(describe(part.widget));
            if (off && !part.symbol && part.inkWhenOn && part.visible.contains(part.drawn) && !m_picture.isNull()) {
                const QRect readable = pixels(part.visible & m_window->rect());
                const std::optional<Mark> mark =
                    part.marks.isEmpty() ? std::nullopt : std::optional<Mark>(part.marks.first());
                const Sample shown =
                    markContrast(m_picture, mark, pixels(part.drawn & part.visible & m_window->rect()), readable);
                if (shown.pixels > 0 && sameInk(shown.foreground, *part.inkWhenOn))
                    continue;
            }
            contrastOf(button, where, part.drawn, part.visible, part.marks);
        }
    }

    void checkMenu(QMenu *menu)
    {
        for (QAction *action : menu->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            const QString text = withoutMnemonic(action->text().section(u'\t', 0, 0));
            // An entry is announced by its text; one drawn as an icon alone, or a widget with no name, is read as
            // nothing. A widget of the menu's own is checked as the widget it is.
            if (const auto *custom = qobject_cast<const QWidgetAction *>(action); !custom || !custom->defaultWidget()) {
                if (text.trimmed().isEmpty())
                    add(u"accessible-name"_s, menu,
                        u"entry %1 of %2 has no accessible name"_s.arg(menu->actions().indexOf(action) + 1)
                            .arg(menu->actions().size()));
            }
            const QFont font = action->font().resolve(menu->font());
            const QString missing = missingCharacters(font, text);
            if (!missing.isEmpty())
                add(u"missing-glyph"_s, menu, u"entry \"%1\" draws %2, which %3 cannot draw"_s.arg(text, missing, font.family()));
            const QRect row = menu->actionGeometry(action);
            const bool hasIcon = !action->icon().isNull() && action->isIconVisibleInMenu();
            if (hasIcon && iconDrawsNothing(action->icon(), QSize(16, 16)))
                add(u"empty-icon"_s, menu, u"entry \"%1\" shows an icon that draws nothing"_s.arg(text));
            // The icon or check mark column at the row's leading end.
            if ((hasIcon && !qtStandardEditEntry(action)) || (action->isCheckable() && action->isChecked())) {
                const QRect column(row.left(), row.top(), std::min(24, row.width()), row.height());
                // The icon's own picture, wherever the style puts it in the column; a check mark is read from the
                // column's pixels, inside its margin.
                QList<Mark> marks;
                if (hasIcon) {
                    const QSize side(16, 16);
                    const QIcon::Mode mode = !action->isEnabled()          ? QIcon::Disabled
                                             : menu->activeAction() == action ? QIcon::Active
                                                                              : QIcon::Normal;
                    const QPoint middle(column.left() + (column.width() - side.width()) / 2,
                                        column.top() + (column.height() - side.height()) / 2);
                    marks = iconMarks(action->icon(), side, mode, action->isChecked() ? QIcon::On : QIcon::Off, middle,
                                      QSize(std::max(0, (column.width() - side.width()) / 2), 2));
                }
                contrastOf(menu, u"entry \"%1\"'s %2"_s.arg(text, hasIcon ? u"icon"_s : u"check mark"_s),
                           column.adjusted(2, 2, -2, -2), column, marks);
            }
        }
    }

    QList<ScreenFinding> &m_findings;
    QWidget *m_window;
    QImage m_picture;
    qreal m_scale = 1;
    std::vector<Node> m_nodes;
    // The opaque layers stacked over the parents of the widgets being collected, and each sibling's opaque area.
    std::vector<QRect> m_layers;
    QHash<const QWidget *, QRect> m_opaque;
    QSet<const QObject *> m_reached;
    QSet<const QWidget *> m_cards;
    QHash<const QWidget *, qsizetype> m_index;
};

QList<ScreenFinding> check(const QList<Picture> &pictures)
{
    QList<ScreenFinding> findings;
    for (const Picture &picture : pictures) {
        Checker checker(findings, picture.window, picture.image);
        checker.run();
    }
    return findings;
}

// A file name from a trail of clicks: letters, digits and a few marks kept, the rest made '_', a hash of the whole
// trail at the end so two long trails that begin alike stay apart.
QString safeName(const QString &trail)
{
    QString name;
    for (const QChar c : trail.left(100))
        name += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'.' ? c : u'_';
    return name + u'-' + QString::number(qHash(trail), 16);
}

// One picture of every window at its place on the screen, the later (stacked higher) over the earlier.
QImage screenPicture(const QList<Picture> &pictures)
{
    QRect bounds;
    for (const Picture &picture : pictures)
        bounds |= QRect(picture.window->mapToGlobal(QPoint(0, 0)), picture.window->size());
    if (bounds.isEmpty())
        return {};
    QImage screen(bounds.size(), QImage::Format_RGB32);
    screen.fill(Qt::black);
    QPainter painter(&screen);
    for (const Picture &picture : pictures) {
        const QRect place(picture.window->mapToGlobal(QPoint(0, 0)) - bounds.topLeft(), picture.window->size());
        painter.drawImage(place, picture.image);
    }
    return screen;
}

// Layouts asked for by the last event are made now, so the check reads the geometry the next frame shows.
void settleLayouts()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QMutex &watchMutex()
{
    static QMutex mutex;
    return mutex;
}

WarningWatch *&currentWatch()
{
    static WarningWatch *watch = nullptr;
    return watch;
}

bool isQtWarning(QtMsgType type, const QMessageLogContext &context)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    const QLatin1StringView category(context.category ? context.category : "default");
    return category == "default"_L1 || category.startsWith("qt."_L1) || category == "qt"_L1;
}

} // namespace screen_check_detail

bool isShownWindow(const QWidget *widget)
{
    return widget->isWindow() && widget->isVisible() && !widget->testAttribute(Qt::WA_DontShowOnScreen);
}

QImage screenPicture()
{
    using namespace screen_check_detail;
    settleLayouts();
    return screen_check_detail::screenPicture(grabWindows(visibleWindows()));
}

QImage windowPicture(QWidget *window)
{
    return screen_check_detail::windowPicture(window);
}

QString ScreenFinding::toString() const
{
    return rule + QStringLiteral(": ") + widget + QStringLiteral(": ") + detail;
}

QList<ScreenFinding> checkWindows(const QList<QWidget *> &windows)
{
    using namespace screen_check_detail;
    settleLayouts();
    return check(grabWindows(windows));
}

QList<ScreenFinding> checkScreen()
{
    using namespace screen_check_detail;
    settleLayouts();
    return check(grabWindows(visibleWindows()));
}

QStringList checkScreenAt(const QString &trail)
{
    using namespace screen_check_detail;
    settleLayouts();
    const QList<Picture> pictures = grabWindows(visibleWindows());
    const QList<ScreenFinding> findings = check(pictures);
    if (findings.isEmpty())
        return {};
    const QString folder = artifactsFolder() + u"/walk"_s;
    QDir().mkpath(folder);
    const QString path = folder + u'/' + safeName(trail) + u".png"_s;
    screen_check_detail::screenPicture(pictures).save(path, "PNG");
    QStringList lines;
    for (const ScreenFinding &finding : findings)
        lines << u"%1: %2 (picture: %3)"_s.arg(trail, finding.toString(), path);
    return lines;
}

QByteArray screenFingerprint()
{
    using namespace screen_check_detail;
    settleLayouts();
    QByteArray print;
    for (const Picture &picture : grabWindows(visibleWindows())) {
        const QRect place(picture.window->mapToGlobal(QPoint(0, 0)), picture.window->size());
        print += picture.window->metaObject()->className();
        print += '#' + picture.window->objectName().toUtf8();
        print += u" %1,%2 %3×%4 "_s.arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()).toUtf8();
        const QImage &image = picture.image;
        size_t hash = 0;
        for (int y = 0; y < image.height(); ++y)
            hash = qHashBits(image.constScanLine(y), size_t(image.width()) * size_t(image.depth() / 8), hash);
        print += QByteArray::number(quint64(hash), 16) + '\n';
    }
    return print;
}

WarningWatch::WarningWatch()
{
    using namespace screen_check_detail;
    QMutexLocker lock(&watchMutex());
    m_outer = currentWatch();
    currentWatch() = this;
    m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&watchMutex());
            WarningWatch *watch = currentWatch();
            if (watch)
                previous = watch->m_previous;
            if (isQtWarning(type, context)) {
                const QString category = QString::fromLatin1(context.category ? context.category : "default");
                for (WarningWatch *each = watch; each; each = each->m_outer)
                    each->m_lines.append(category + u": "_s + message);
            }
        }
        if (previous)
            previous(type, context, message);
    });
}

WarningWatch::~WarningWatch()
{
    using namespace screen_check_detail;
    QMutexLocker lock(&watchMutex());
    qInstallMessageHandler(m_previous);
    currentWatch() = m_outer;
}

QStringList WarningWatch::take()
{
    QMutexLocker lock(&screen_check_detail::watchMutex());
    return std::exchange(m_lines, {});
}

} // namespace pelko::test
