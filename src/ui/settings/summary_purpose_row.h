#pragma once
// The settings row where the user says what summaries are for, study or work. It shows the stored
// "summary.purpose", whoever wrote it, and writes the key only when the user picks in its menu.
#include "ui/settings/settings_form.h"

namespace pelko {

class BrandTextMenuPicker;

class SummaryPurposeRow : public SettingsRow
{
    Q_OBJECT
public:
    explicit SummaryPurposeRow(QWidget *parent = nullptr);

    SettingsRow *row() { return this; }
    BrandTextMenuPicker *picker() const { return m_picker; }

private:
    void sync();

    BrandTextMenuPicker *m_picker;
};

} // namespace pelko
