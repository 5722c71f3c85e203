#pragma once
// The Data & Privacy page: what leaves this computer and what stays, the links to the privacy policy, the terms
// and the licences, and this computer's figures: the recordings outside the bin (a live count), the storage the
// recordings and imported files take (measured off the main thread each time the page shows and after each
// clearing), the text sync's state, and the clearing of temporary files. The clearing waits while something is
// writing temporary files (a recording, processing, the data export), since it would pull them from under it.
#include "core/date.h"
#include "ui/settings/mac_settings_page.h"

#include <QPointer>
#include <QWidget>

class QDialog;

namespace pelko {

class PelkoLoader;
class SettingsFormGroup;
class SettingsRow;
class SettingsText;
class SheetRowButton;
class SyncEngine;

class MacPrivacyDataSections : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kToastSeconds = 3;
    static constexpr qreal kLoaderSize = 20;
    enum class Sheet { privacy, terms, licenses };

    explicit MacPrivacyDataSections(SettingsEnvironment environment, QWidget *parent = nullptr);
    ~MacPrivacyDataSections() override;

    qint64 storageSize() const { return m_storageSize; }
    int recordingCount() const { return m_recordingCount; }
    // The text sync's state as the row shows it, `now` being the moment of drawing.
    static QString textSyncStatus(const SyncEngine &sync, Date now);
    // The phrase for a date `secondsAgo` back, in the in-app language's locale, in the short style.
    static QString relativePhrase(double secondsAgo);
    static QString formattedStorage(qint64 bytes);
    // The bytes the recordings and imported files take; any thread.
    static qint64 measuredStorage();

    SettingsFormGroup *privacyGroup() const { return m_privacyGroup; }
    SettingsFormGroup *localGroup() const { return m_localGroup; }
    SettingsRow *recordingsRow() const { return m_recordingsRow; }
    SettingsRow *storageRow() const { return m_storageRow; }
    SettingsRow *syncRow() const { return m_syncRow; }
    SettingsText *syncText() const { return m_syncText; }
    PelkoLoader *syncLoader() const { return m_syncLoader; }
    SheetRowButton *clearButton() const { return m_clear; }
    SheetRowButton *linkButton(Sheet sheet) const;
    QDialog *sheet(Sheet sheet) const;

    // Measures again; the result lands unless the page has gone.
    void measureStorage();
    void clearTemporaryFiles();
    void setSheetShown(Sheet sheet, bool shown);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void recount();
    void syncStatus();
    void syncClearEnabled();
    QString valueText(qint64 value) const;

    SettingsEnvironment m_env;
    qint64 m_storageSize = 0;
    int m_recordingCount = 0;
    SettingsFormGroup *m_privacyGroup;
    SettingsFormGroup *m_localGroup;
    SettingsRow *m_caption;
    QList<QWidget *> m_points;
    SheetRowButton *m_links[3];
    SettingsRow *m_recordingsRow;
    SettingsText *m_recordingsValue;
    SettingsRow *m_storageRow;
    SettingsText *m_storageValue;
    SettingsRow *m_syncRow;
    PelkoLoader *m_syncLoader;
    SettingsText *m_syncText;
    SheetRowButton *m_clear;
    SettingsText *m_footer;
    QPointer<QDialog> m_sheets[3];
};

} // namespace pelko
