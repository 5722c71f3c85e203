/*
 * Keeps a study-or-work menu in step with one stored setting. A pick only writes the key; the row
 * redraws when Settings reports that key changed, so a write from elsewhere takes the same path. A
 * language change runs the same sync().
 */
#include "ui/settings/summary_purpose_row.h"

#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "model/summary_purpose.h"
#include "ui/kit/menu_picker_views.h"


using namespace Qt::StringLiterals;

namespace pelko {

SummaryPurposeRow::SummaryPurposeRow(QWidget *parent)
    : SettingsRow(parent)
    , m_picker(new BrandTextMenuPicker({}))
{
    addAccessory(m_picker);
    connect(m_picker, &MenuPickerBase::selectionWritten, this, [](const QString &purpose) {
        Settings::standard().setString(SummaryPurpose::kDefaultsKey, purpose);
    });
    // Settings and the hub are shared objects, so the row is given as context: the connections end
    // when it is destroyed.
    connect(&Settings::standard(), &Settings::valueChanged, this, [this](const QString &key) {
        if (key == SummaryPurpose::kDefaultsKey)
            sync();
    });
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            sync();
    });
    // The picker was built with no options, so this first call fills it.
    sync();
}

void SummaryPurposeRow::sync()
{
    setTitle(bilingualText(u"总结用途"_s, u"Summaries For"_s));
    setStatus(SummaryPurpose::current().detail());
    m_picker->setOptions({{SummaryPurpose(SummaryPurpose::study).toRaw(), bilingualText(u"学习"_s, u"Study"_s)},
                          {SummaryPurpose(SummaryPurpose::work).toRaw(), bilingualText(u"工作"_s, u"Work"_s)}});
    // The stored text as it is: one that is neither value leaves the menu's label empty.
    const auto stored = Settings::standard().stringValue(SummaryPurpose::kDefaultsKey);
    // A missing key shows study, without storing it.
    m_picker->setSelection(stored.value_or(SummaryPurpose(SummaryPurpose::study).toRaw()));
}

} // namespace pelko
