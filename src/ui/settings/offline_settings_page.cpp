/*
 * Stacks the Offline section and a form group with the summary-purpose row in one scrolling
 * column.
 */
#include "ui/settings/offline_settings_page.h"

#include "ui/settings/offline_pack_section.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/summary_purpose_row.h"

#include <QVBoxLayout>

namespace pelko {

OfflineSettingsPage::OfflineSettingsPage(QWidget *parent)
    : QScrollArea(parent)
    , m_offline(new OfflinePackSection)
    , m_purpose(new SummaryPurposeRow)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto *content = new QWidget;
    // The margins lie inside this widget, so they are added to the limit: 560 + 2 * 24 = 608
    // leaves 560 for the rows.
    content->setMaximumWidth(kMaxWidth + 2 * kMargin);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    layout->addWidget(m_offline);
    auto *recording = new SettingsFormGroup;
    recording->addRow(m_purpose);
    layout->addWidget(recording);
    layout->addStretch();
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns background filling on for the widget it receives.
    content->setAutoFillBackground(false);
}

} // namespace pelko
