// The yardstick of the start-up benchmark: a plain Qt Widgets main window of Pelko's size with a menu bar of five
// menus, started and measured the same way as Pelko. The menu titles make Qt load its font database, as any window
// that shows text must; without them the yardstick would measure a window that draws nothing.
#include "ui/kit/first_paint_probe.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1320, 840);
    for (const char *title : {"File", "Edit", "Go", "Window", "Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    pelko::FirstPaintProbe::install(&window);
    window.show();
    return application.exec();
}
