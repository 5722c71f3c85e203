// The yardstick of the start-up benchmark: an empty Qt Widgets window of Pelko's size, started and measured the
// same way as Pelko itself.
#include "ui/kit/first_paint_probe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1320, 840);
    pelko::FirstPaintProbe::install(&window);
    window.show();
    return application.exec();
}
