#pragma once
// The Courses section of the settings: filing recordings by the timetable and how they are titled (both only while
// the account has a timetable, the title picker only while filing is on) and joining a course's notes. Hiding a
// row never changes its key; the rows follow the timetable store as it loads, replaces or drops a timetable.
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace pelko {

class BrandTextMenuPicker;
class SettingsFormGroup;
class SettingsRow;
class SettingsSwitchRow;
class SpringAnimation;
class TimetableStore;

class CourseSettingsSection : public QWidget
{
    Q_OBJECT
public:
    // Over the process's timetable store.
    explicit CourseSettingsSection(QWidget *parent = nullptr);
    explicit CourseSettingsSection(TimetableStore &timetables, QWidget *parent = nullptr);

    SettingsFormGroup *group() const { return m_group; }
    SettingsSwitchRow *autoFileRow() const { return m_autoFile; }
    SettingsRow *namingRow() const { return m_namingRow; }
    BrandTextMenuPicker *namingPicker() const { return m_naming; }
    SettingsSwitchRow *chainedRow() const { return m_chained; }
    // Whether the rows are meant to show (the picker may still be fading).
    bool autoFileShown() const;
    bool namingShown() const { return m_namingShown; }

private:
    void retranslate();
    void sync(bool animated);
    void setNamingOpacity(qreal opacity);

    QPointer<TimetableStore> m_timetables;
    SettingsFormGroup *m_group;
    SettingsSwitchRow *m_autoFile;
    SettingsRow *m_namingRow;
    BrandTextMenuPicker *m_naming;
    SettingsSwitchRow *m_chained;
    QGraphicsOpacityEffect *m_namingFade;
    SpringAnimation *m_fade;
    bool m_namingShown = false;
};

} // namespace pelko
