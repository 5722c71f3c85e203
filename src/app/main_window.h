#pragma once
#include <QMainWindow>

namespace pelko {

// The one main window: 1320 × 840 by default, never smaller than 960 × 620.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

private:
    void applyLanguage();
};

} // namespace pelko
