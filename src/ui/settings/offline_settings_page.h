#pragma once
// A page of its own for the settings sections that exist so far: the Offline section and the summary-purpose row,
// each in its grouped form, scrolling when the window is short.
#include <QScrollArea>

namespace pelko {

class OfflinePackSection;
class SummaryPurposeRow;

class OfflineSettingsPage : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 560;
    static constexpr int kMargin = 24;

    explicit OfflineSettingsPage(QWidget *parent = nullptr);

    OfflinePackSection *offlineSection() const { return m_offline; }
    SummaryPurposeRow *purposeRow() const { return m_purpose; }

private:
    OfflinePackSection *m_offline;
    SummaryPurposeRow *m_purpose;
};

} // namespace pelko
