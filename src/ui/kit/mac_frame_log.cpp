#include "ui/kit/mac_frame_log.h"

#include "core/clock.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QWidget>
#include <QWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace mac_frame_log_detail {

constexpr double kLongFrameMs = 25.0;
// The summary's labels say 8.3 and 16.7 ms; the thresholds sit a little above one frame at 120 and 60 Hz so that
// frames on time are not counted.
constexpr double kAbove120HzMs = 8.4;
constexpr double kAbove60HzMs = 16.8;
// The whole file is rewritten on every line, so the buffer is kept bounded.
constexpr qsizetype kMaxLines = 4000;
constexpr qsizetype kDroppedLines = 1000;
constexpr Milliseconds kFirstDumpDelay{4000};
constexpr Milliseconds kSecondDumpDelay{12000};

double milliseconds(std::chrono::nanoseconds duration)
{
    return double(duration.count()) / 1e6;
}

QString typeName(const QMetaObject *metaObject)
{
    const QString name = QString::fromLatin1(metaObject->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

// The widgets drawn inside this one; dialogs and popups parented to it are windows of their own.
QList<QWidget *> childViews(const QWidget *view)
{
    QList<QWidget *> children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    children.removeIf([](const QWidget *child) { return child->isWindow(); });
    return children;
}

double opacity(const QWidget *view)
{
    if (view->isWindow())
        return view->windowOpacity();
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(view->graphicsEffect());
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

// A window always paints its palette's background unless told not to; other widgets only when they fill it.
bool fillsBackground(const QWidget *view)
{
    if (view->autoFillBackground())
        return true;
    return view->isWindow() && !view->testAttribute(Qt::WA_NoSystemBackground)
           && !view->testAttribute(Qt::WA_TranslucentBackground);
}

QString colorText(const QColor &color)
{
    if (!color.isValid())
        return u"-"_s;
    const QColor rgb = color.toRgb();
    return QString::asprintf("%02X%02X%02X/%.2f", rgb.red(), rgb.green(), rgb.blue(), rgb.alphaF());
}

// A diagnostic must never disturb the app, so a missing folder or a failed write just leaves the file as it was.
void writeCachesFile(const QString &fileName, const QStringList &lines)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    QSaveFile file(folder + u'/' + fileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(lines.join(u'\n').toUtf8());
    file.commit();
}

} // namespace mac_frame_log_detail

bool MacFrameLog::isEnabled()
{
    static const bool enabled = isEnabledFor(QCoreApplication::arguments());
    return enabled;
}

bool MacFrameLog::isEnabledFor(const QStringList &arguments)
{
    return arguments.contains(u"-PelkoFrameLog"_s);
}

MacFrameLog *MacFrameLog::shared()
{
    if (!isEnabled())
        return nullptr;
    static QPointer<MacFrameLog> instance;
    if (!instance)
        instance = new MacFrameLog(Clock::shared(), QCoreApplication::instance());
    return instance;
}

MacFrameLog::MacFrameLog(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_t0(clock.preciseMonotonicNow())
{
}

MacFrameLog::~MacFrameLog() = default;

// Qt has no display link for widget windows, so the frames timed are the ones the window really paints. Every
// update() of a widget ends in one UpdateRequest posted to its top-level widget, whose handling paints the dirty
// widgets and flushes the backing store; an expose of the QWindow paints and flushes at once, without that event.
// Asking the QWindow itself for updates would not do: a widget window answers them by repainting everything.
void MacFrameLog::start(QWidget *view)
{
    if (m_started || !view)
        return;
    m_started = true;
    m_window = view->window();
    m_window->installEventFilter(this);
    watchWindowHandle();

    const QPointer<QWidget> window = m_window;
    const auto dumpAfter = [this, window](Milliseconds delay) {
        return m_clock.callAfter(delay, this, [this, window] {
            if (window)
                dumpWindow(window);
        });
    };
    m_firstDump = dumpAfter(mac_frame_log_detail::kFirstDumpDelay);
    m_secondDump = dumpAfter(mac_frame_log_detail::kSecondDumpDelay);

    const QScreen *screen = QGuiApplication::primaryScreen();
    log(u"start, screen max "_s + QString::number(screen ? qRound(screen->refreshRate()) : 0) + u" fps"_s);
}

bool MacFrameLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.data()) {
        if (event->type() == QEvent::UpdateRequest)
            tick();
        else if (event->type() == QEvent::Show)
            watchWindowHandle(); // the platform window exists from the first show on, and may be made anew
    } else if (watched == m_windowHandle.data() && event->type() == QEvent::Expose && m_windowHandle->isExposed()) {
        tick();
    }
    return false;
}

void MacFrameLog::watchWindowHandle()
{
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == m_windowHandle)
        return;
    if (m_windowHandle)
        m_windowHandle->removeEventFilter(this);
    m_windowHandle = handle;
    if (handle)
        handle->installEventFilter(this);
}

void MacFrameLog::tick()
{
    namespace detail = mac_frame_log_detail;
    const std::chrono::nanoseconds t = m_clock.preciseMonotonicNow();
    if (m_last) {
        const double gap = detail::milliseconds(t - *m_last);
        m_gaps.push_back(gap);
        if (gap > detail::kLongFrameMs)
            log(QString::asprintf("  long frame %.0f ms (%s)", gap, qUtf8Printable(m_route)));
    }
    m_last = t;

    if (t - m_second >= std::chrono::seconds(1)) {
        m_second = t;
        if (m_gaps.size() > 1) {
            const auto above = [this](double threshold) {
                return int(std::ranges::count_if(m_gaps, [threshold](double gap) { return gap > threshold; }));
            };
            log(QString::asprintf("%s: frames %d, max %.1f ms, >8.3ms %d, >16.7ms %d", qUtf8Printable(m_route),
                                  int(m_gaps.size()), std::ranges::max(m_gaps), above(detail::kAbove120HzMs),
                                  above(detail::kAbove60HzMs)));
        }
        m_gaps.clear();
    }
}

void MacFrameLog::log(const QString &line)
{
    namespace detail = mac_frame_log_detail;
    if (m_lines.size() >= detail::kMaxLines)
        m_lines.remove(0, detail::kDroppedLines);
    const double elapsed = detail::milliseconds(m_clock.preciseMonotonicNow() - m_t0);
    m_lines.append(QString::asprintf("[%8.0f ms] ", elapsed) + line);
    detail::writeCachesFile(u"pelko-frames.txt"_s, m_lines);
}

void MacFrameLog::dumpWindow(QWidget *window)
{
    if (!window)
        return;
    // Linux window managers draw the title bar and Qt has no toolbar or split-item styles, so those fields read 0,
    // the automatic style; the lines keep their shape so that dumps read alike everywhere.
    const QRect frame = window->frameGeometry();
    QStringList lines{u"window %1x%2 titlebarSeparatorStyle=0 toolbarStyle=0"_s.arg(frame.width()).arg(frame.height())};

    std::vector<QWidget *> stack{window};
    while (!stack.empty()) {
        QWidget *view = stack.back();
        stack.pop_back();
        if (const auto *splitter = qobject_cast<const QSplitter *>(view)) {
            const QList<int> sizes = splitter->sizes();
            for (int i = 0; i < splitter->count(); ++i)
                lines << u"splitItem %1 behavior=0 titlebarSeparatorStyle=0 collapsed=%2"_s.arg(i).arg(
                    sizes.value(i) == 0 ? u"true"_s : u"false"_s);
        }
        const QList<QWidget *> children = mac_frame_log_detail::childViews(view);
        stack.insert(stack.end(), children.begin(), children.end());
    }

    const QList<QToolBar *> toolBars = window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly);
    if (!toolBars.isEmpty()) {
        QStringList items;
        for (const QToolBar *toolBar : toolBars) {
            for (QAction *action : toolBar->actions()) {
                const QWidget *item = toolBar->widgetForAction(action);
                items << mac_frame_log_detail::typeName(item ? item->metaObject() : action->metaObject()) + u':'
                             + action->objectName();
            }
        }
        lines << u"toolbar items: "_s + items.join(u", "_s);
    }

    dumpView(window, 0, window, lines);
    mac_frame_log_detail::writeCachesFile(u"pelko-views.txt"_s, lines);
}

// Widgets have no layers with borders, corner radii or sublayers, and no vibrancy; what they do carry (their
// background fill, opacity and drop-shadow effects, splitter handles, plain frames) is written in the same words.
void MacFrameLog::dumpView(QWidget *view, int depth, QWidget *window, QStringList &lines)
{
    namespace detail = mac_frame_log_detail;
    // Positions are measured from the window frame's top left, like the frame size on the dump's first line.
    const QPoint origin = view->mapTo(window, QPoint(0, 0)) + window->geometry().topLeft()
                          - window->frameGeometry().topLeft();
    QString line = QString(depth, u' ') + detail::typeName(view->metaObject())
                   + QString::asprintf(" [x %.1f y %.1f w %.1f h %.1f]", double(origin.x()), double(origin.y()),
                                       double(view->width()), double(view->height()));
    if (view->isHidden())
        line += u" HIDDEN"_s;
    if (const double alpha = detail::opacity(view); alpha < 1.0)
        line += QString::asprintf(" alpha %.2f", alpha);
    if (detail::fillsBackground(view))
        line += u" bg "_s + detail::colorText(view->palette().color(view->backgroundRole()));
    if (const auto *shadow = qobject_cast<const QGraphicsDropShadowEffect *>(view->graphicsEffect());
        shadow && shadow->isEnabled() && shadow->color().alphaF() > 0.0)
        line += QString::asprintf(" shadow %.2f r %.1f", shadow->color().alphaF(), shadow->blurRadius());
    if (const auto *splitter = qobject_cast<const QSplitter *>(view))
        line += u" divider 0 thick "_s + QString::number(splitter->handleWidth()) + u" color -"_s;
    else if (view->metaObject() == &QFrame::staticMetaObject)
        line += u" box "_s + QString::number(int(static_cast<const QFrame *>(view)->frameShape()));
    lines << line;

    for (QWidget *child : detail::childViews(view))
        dumpView(child, depth + 1, window, lines);
}

} // namespace pelko
