#pragma once
#include <QMainWindow>

namespace pelko {

// The one main window: 1320 × 840 by default, never smaller than 960 × 620, and opened within the free area of its
// screen (a smaller screen gets a smaller window).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyLanguage();

    bool m_placed = false;
};

} // namespace pelko
