/*
 * Builds the course rows of the settings and keeps them in step with the stored settings, the
 * timetable and the language. Signals lead to two routines: one rewrites the texts and the
 * picker's choice, the other decides which rows show. The title picker's row fades through an
 * opacity effect driven by a spring, while the filing row appears and disappears at once and the
 * note-joining row is left alone.
 */
#include "ui/settings/course_settings_section.h"

#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "timetable/timetable_store.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/spring.h"
#include "ui/settings/settings_form.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

CourseSettingsSection::CourseSettingsSection(QWidget *parent)
    : CourseSettingsSection(TimetableStore::shared(), parent)
{
}

CourseSettingsSection::CourseSettingsSection(TimetableStore &timetables, QWidget *parent)
    : QWidget(parent)
    , m_timetables(&timetables)
    , m_group(new SettingsFormGroup(this))
    , m_autoFile(new SettingsSwitchRow(QString::fromLatin1(kAutoFileEnabledKey), true))
    , m_namingRow(new SettingsRow)
    , m_naming(new BrandTextMenuPicker({}))
    , m_chained(new SettingsSwitchRow(QString::fromLatin1(kNotesChainedKey), false))
    , m_namingFade(new QGraphicsOpacityEffect(m_namingRow))
    , m_fade(new SpringAnimation(this))
{
    setObjectName(u"CourseSettingsSection"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    m_namingRow->addAccessory(m_naming);
    m_group->addRow(m_autoFile);
    m_group->addRow(m_namingRow);
    m_group->addRow(m_chained);
    m_namingRow->setGraphicsEffect(m_namingFade);

    // With mass 1 and stiffness 320, critical damping is about 35.8; 44 is above that, so the
    // opacity glides to its target without overshooting.
    m_fade->setSpring(Spring::interpolating(1, 320, 44));
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setNamingOpacity(value.toReal());
    });
    // The row is hidden only when a fade has ended. The handler reads the state as it is then, so
    // a fade-out that was turned back leaves the row visible.
    connect(m_fade, &QVariantAnimation::finished, this, [this] { m_namingRow->setVisible(m_namingShown); });
    connect(m_naming, &MenuPickerBase::selectionWritten, this, [](const QString &naming) {
        Settings::standard().setString(QString::fromLatin1(kAutoFileNamingKey), naming);
    });
    // Listening to the settings rather than to the rows also catches changes to these keys made
    // elsewhere.
    connect(&Settings::standard(), &Settings::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1StringView(kAutoFileEnabledKey))
            sync(true);
        else if (key == QLatin1StringView(kAutoFileNamingKey))
            retranslate();
    });
    // Changes of the timetable apply at once; only the filing switch makes the row fade.
    connect(&timetables, &TimetableStore::timetableChanged, this, [this] { sync(false); });
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            retranslate();
    });
    retranslate();
    sync(false);
}

bool CourseSettingsSection::autoFileShown() const
{
    // The guarded pointer turns null if the store is destroyed first, and then this counts as
    // having no timetable.
    return m_timetables && m_timetables->timetable().has_value();
}

void CourseSettingsSection::retranslate()
{
    m_group->setHeader(bilingualText(u"课程"_s, u"Courses"_s));
    m_autoFile->setTitle(bilingualText(u"按课表自动归类"_s, u"File by Timetable"_s));
    m_autoFile->setStatus(bilingualText(u"按课表放进对应课程的文件夹；没有这个文件夹时，在录音卡片上建议"_s,
                                        u"Files recordings into the matching course folder; if there isn’t one, "
                                        u"the card suggests it"_s));
    m_namingRow->setTitle(bilingualText(u"自动命名"_s, u"Auto Title"_s));
    // The option keys are what gets stored, so they stay the same in both languages; only the
    // labels change.
    m_naming->setOptions({{u"ai"_s, bilingualText(u"AI 主题名"_s, u"AI Topic"_s)},
                          {u"course"_s, bilingualText(u"课程名 · 第 N 次 · 日期"_s, u"Course · Class N · Date"_s)}});
    // Any value but "course" keeps the AI topic title, so the menu shows that.
    const QString naming = Settings::standard().stringValue(QString::fromLatin1(kAutoFileNamingKey)).value_or(u"ai"_s);
    m_naming->setSelection(naming == u"course"_s ? naming : u"ai"_s);
    m_chained->setTitle(bilingualText(u"同一课程的笔记连起来"_s, u"Link Notes in a Course"_s));
    m_chained->setStatus(bilingualText(u"同一分类的笔记按时间连成一份，每节课一章"_s,
                                       u"Notes in a folder join into one document, one chapter per class"_s));
}

// Brings the visible rows in line with the timetable and the filing switch. The title row needs
// both: a timetable with filing off shows the switch alone, and no timetable hides the two.
void CourseSettingsSection::sync(bool animated)
{
    const bool timetable = autoFileShown();
    m_autoFile->setVisible(timetable);
    const bool naming = timetable && m_autoFile->value();
    // An animated call with nothing new leaves a running fade alone. An unanimated one goes on
    // regardless: the constructor's call has to hide the row even though m_namingShown already
    // starts out false.
    if (naming == m_namingShown && animated)
        return;
    m_namingShown = naming;
    if (!animated) {
        // A stopped fade does not reach its finished handler, so the opacity and visibility are
        // set here directly.
        m_fade->stop();
        setNamingOpacity(naming ? 1 : 0);
        m_namingRow->setVisible(naming);
        return;
    }
    // A hidden row would fade in unseen, so it is shown first. When fading out it stays visible
    // until the finished handler hides it.
    if (naming)
        m_namingRow->setVisible(true);
    // Starts from the current opacity, so a switch flipped back at 0.6 goes on from 0.6.
    m_fade->animate(m_namingFade->opacity(), naming ? 1.0 : 0.0);
}

void CourseSettingsSection::setNamingOpacity(qreal opacity)
{
    m_namingFade->setOpacity(opacity);
    // At full opacity the effect is switched off, so the row paints directly instead of through an
    // offscreen pixmap.
    m_namingFade->setEnabled(opacity < 1);
}

} // namespace pelko
