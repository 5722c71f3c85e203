#pragma once
// The screen check: what a user would see wrong on the screen as it is now, over every visible top-level widget
// (the main window, its sheets, dialogs, popups and menus). Walks run it on every screen they reach.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QImage;
class QWidget;

namespace pelko::test {

// One fault on one screen: the rule it breaks, the widget it is on (class, object name, text) and what is wrong.
struct ScreenFinding
{
    QString rule;
    QString widget;
    QString detail;
    QString toString() const;
};

// Every rule on every visible top-level widget now on screen. An empty list passes.
QList<ScreenFinding> checkScreen();
// Every rule on the given windows only (each must be a visible top-level widget), for a test that shows its own
// window beside whatever else is open.
QList<ScreenFinding> checkWindows(const QList<QWidget *> &windows);

// checkScreen() for the screen a walk reached by `trail` (the clicks that led there): when it finds something, a
// picture of each visible window is written to the test artifacts folder under a name made from the trail, and
// each finding comes back as one line that names the trail and the picture.
QStringList checkScreenAt(const QString &trail);

// Whether `widget` is a window the user sees: a visible top-level widget that is put on screen. A widget embedded
// in a graphics scene (the tutorial stage's mock controls) is a visible top-level widget too, but never shown as a
// window: its proxy draws it inside the view's window, and its own buffer is never painted, so its pixels are
// whatever that memory held and its place is not where it is drawn.
bool isShownWindow(const QWidget *widget);

// The screen as the check reads it and as a finding's picture shows it: every window the user sees, in its place.
QImage screenPicture();

// What one window shows: its repaints asked for are made now and, on the offscreen platform, its pixels are read as
// they were handed to the window system, without painting it again.
QImage windowPicture(QWidget *window);

// What is visible now, to tell whether a click changed anything: the visible top-level widgets and their pixels.
QByteArray screenFingerprint();

// Collects the Qt warnings (QPainter's among them) printed while it lives, for the walk to fail on.
class WarningWatch
{
public:
    WarningWatch();
    ~WarningWatch();
    WarningWatch(const WarningWatch &) = delete;
    WarningWatch &operator=(const WarningWatch &) = delete;
    // The warnings printed since the last take().
    QStringList take();

private:
    QtMessageHandler m_previous = nullptr;
    WarningWatch *m_outer = nullptr;
    QStringList m_lines;
};

} // namespace pelko::test
