#pragma once
// The settings row where the user says what summaries are for, study or work. It shows the stored
// "summary.purpose", whoever wrote it, and writes the key only when the user picks in its menu.
#include <QWidget>

namespace pelko {

class BrandTextMenuPicker;
class SettingsRow;

class SummaryPurposeRow : public QWidget
{
    Q_OBJECT
public:
    explicit SummaryPurposeRow(QWidget *parent = nullptr);

    SettingsRow *row() const { return m_row; }
    BrandTextMenuPicker *picker() const { return m_picker; }

private:
    void sync();

    SettingsRow *m_row;
    BrandTextMenuPicker *m_picker;
};

} // namespace pelko
