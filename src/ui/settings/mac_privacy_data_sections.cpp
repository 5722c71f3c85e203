/*
 * Builds the data and privacy page and keeps its figures current. Signals from the library, sync
 * engine, recorder, processing and export lead to small refresh methods, each of which reads the
 * present state again instead of relying on what the signal carried. The storage figure is the
 * exception: it is measured on a pool thread and handed back through the event loop. Texts are set
 * by retranslate(), which serves both the first fill and a language change. The Sheet values
 * double as indexes into the link buttons and the open dialogs, so these must stay in the same
 * order.
 */
#include "ui/settings/mac_privacy_data_sections.h"

#include "account/account_store.h"
#include "account/wipe/local_wipe_run.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "core/snackbar_center.h"
#include "export/library/data_export_center.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "sync/sync_engine.h"
#include "ui/account/legal_sheet.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/local_wipe_toggle.h"
#include "ui/settings/privacy_policy_view.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/sheet_parts.h"
#include "ui/settings/third_party_licenses_view.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLocale>
#include <QThreadPool>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace mac_privacy_data_sections_detail {

// A text button of the page: the whole row is the hit area, the text in the brand colour.
SheetRowButton *linkButton(SheetText **text)
{
    auto *button = new SheetRowButton(false);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding,
                            SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding);
    *text = new SheetText(TextStyle{13, FontWeight::regular}, [] { return themeBrandColor(); });
    row->addWidget(*text, 1);
    return button;
}

// Finds the label that linkButton() put inside the button. Callers use the result without a null
// test, so pass only buttons built there.
SheetText *buttonText(SheetRowButton *button)
{
    return button->findChild<SheetText *>();
}

// A point of the privacy summary: its symbol in the brand colour beside the text.
QWidget *summaryPoint(const PrivacyPolicyView::SummaryPoint &point)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding,
                               SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding);
    layout->setSpacing(10);
    layout->addWidget(new SheetSymbol(point.symbol, 15, [] { return themeBrandColor(); }), 0, Qt::AlignTop);
    auto *text = new SettingsText(TextStyle{13, FontWeight::regular}, primaryTextColor());
    text->setText(point.text);
    layout->addWidget(text, 1);
    return row;
}

// Gives ICU a locale name for the in-app language, which may differ from the system's. The two
// listed languages get a region, such as en_US for English; another language passes its raw value
// through.
QString localeName()
{
    switch (AppLanguage::current().value()) {
    case AppLanguage::zhHans: return u"zh_CN"_s;
    case AppLanguage::en: return u"en_US"_s;
    default: return AppLanguage::current().toRaw();
    }
}

} // namespace mac_privacy_data_sections_detail

MacPrivacyDataSections::MacPrivacyDataSections(SettingsEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , m_env(std::move(environment))
    , m_privacyGroup(new SettingsFormGroup)
    , m_localGroup(new SettingsFormGroup)
    , m_caption(new SettingsRow)
    , m_recordingsRow(new SettingsRow)
    , m_recordingsValue(new SettingsText(SettingsRow::kTitleStyle, secondaryTextColor()))
    , m_storageRow(new SettingsRow)
    , m_storageValue(new SettingsText(SettingsRow::kTitleStyle, secondaryTextColor()))
    , m_syncRow(new SettingsRow)
    , m_syncLoader(new PelkoLoader(kLoaderSize))
    , m_syncText(new SettingsText(SettingsRow::kTitleStyle, secondaryTextColor()))
    , m_clear(nullptr)
    , m_footer(new SettingsText(SettingsRow::kStatusStyle, secondaryTextColor()))
{
    namespace d = mac_privacy_data_sections_detail;
    setObjectName(u"MacPrivacyDataSections"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    layout->addWidget(m_privacyGroup);
    layout->addWidget(m_localGroup);

    m_privacyGroup->addRow(m_caption);
    // m_points keeps the rows in the order of summaryPoints(), because retranslate() pairs rows
    // and points by index.
    for (const PrivacyPolicyView::SummaryPoint &point : PrivacyPolicyView::summaryPoints()) {
        QWidget *row = d::summaryPoint(point);
        m_points.append(row);
        m_privacyGroup->addRow(row);
    }
    // The index becomes a Sheet value: 0 is privacy, 1 terms, 2 licenses. Reordering the enum
    // would make a button open a different sheet from the one retranslate() names on it.
    for (int index = 0; index < 3; ++index) {
        SheetText *text = nullptr;
        m_links[index] = d::linkButton(&text);
        m_privacyGroup->addRow(m_links[index]);
        connect(m_links[index], &QAbstractButton::clicked, this, [this, index] { setSheetShown(Sheet(index), true); });
    }

    for (SettingsText *value : {m_recordingsValue, m_storageValue, m_syncText})
        value->setWordWrap(false);
    m_recordingsRow->addAccessory(m_recordingsValue);
    m_storageRow->addAccessory(m_storageValue);
    m_syncRow->addAccessory(m_syncLoader);
    m_syncRow->addAccessory(m_syncText);
    SheetText *clearText = nullptr;
    m_clear = d::linkButton(&clearText);
    m_clear->setObjectName(u"clearTemporaryFiles"_s);
    m_localGroup->addRow(m_recordingsRow);
    m_localGroup->addRow(m_storageRow);
    m_localGroup->addRow(m_syncRow);
    m_localGroup->addRow(m_clear);
    m_localGroup->addFooter(m_footer);
    connect(m_clear, &QAbstractButton::clicked, this, &MacPrivacyDataSections::clearTemporaryFiles);

    SyncEngine &sync = m_env.syncEngine();
    // The braced list compiles because the three signals have the same type; a signal with other
    // parameters needs a connect of its own.
    for (auto signal : {&SyncEngine::isSyncingChanged, &SyncEngine::lastErrorChanged, &SyncEngine::lastSyncedAtChanged})
        connect(&sync, signal, this, &MacPrivacyDataSections::syncStatus);
    // These connections belong to the store that exists now, whereas recount() asks the context
    // for the store each time it runs.
    if (LibraryStore *store = m_env.context ? m_env.context() : nullptr) {
        connect(store, &LibraryStore::contentsChanged, this, &MacPrivacyDataSections::recount);
        // Of the edits to a single record, only a change of deletedAt can move a project into or
        // out of the count, so other edits skip the query.
        connect(store, &LibraryStore::recordEdited, this, [this](StoredRecord *, int property) {
            if (property == int(MeetingProject::Property::deletedAt))
                recount();
        });
    }
    if (RecordingController *recorder = m_env.recorderOrShared())
        connect(recorder, &RecordingController::phaseChanged, this, &MacPrivacyDataSections::syncClearEnabled);
    if (ProcessingCoordinator *coordinator = m_env.coordinatorOrCurrent())
        connect(coordinator, &ProcessingCoordinator::tasksChanged, this, &MacPrivacyDataSections::syncClearEnabled);
    connect(&m_env.exports(), &DataExportCenter::phaseChanged, this, &MacPrivacyDataSections::syncClearEnabled);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            retranslate();
    });
    // retranslate() comes first and shows the initial zeros; recount() then puts in the real
    // number. Storage is not measured here but when the page is shown.
    retranslate();
    recount();
    syncClearEnabled();
}

// The sheets are opened on the window, not on this page, so they could outlive it while their
// close actions still hold its pointer. They are dismissed here, while the members are still
// there.
MacPrivacyDataSections::~MacPrivacyDataSections()
{
    for (QPointer<QDialog> &sheet : m_sheets)
        dismissLegalSheet(sheet, this);
}

void MacPrivacyDataSections::retranslate()
{
    namespace d = mac_privacy_data_sections_detail;
    m_privacyGroup->setHeader(bilingualText(u"数据与隐私"_s, u"Data & Privacy"_s));
    m_caption->setTitle(bilingualText(u"云端实时转录"_s, u"Cloud live transcription"_s));
    m_caption->setStatus(bilingualText(
        u"录音时，声音经加密连接实时发给专业的语音识别服务，你说话时就能看到文字。Pelko 的服务器不保存音频。"
        u"这是录音功能必需的，你在第一次录音前已经同意。网络不好时，会自动改用这台电脑上的识别，录音不会中断。"_s,
        u"While you record, audio is streamed over an encrypted connection to a professional speech recognition "
        u"service, so text appears as you speak. Pelko’s servers don’t store the audio. Recording needs this, and "
        u"you agreed to it before your first recording. When the network is poor, recognition switches to this "
        u"computer automatically and the recording goes on."_s));
    const QList<PrivacyPolicyView::SummaryPoint> points = PrivacyPolicyView::summaryPoints();
    // Stops at the shorter of the two lists, so a differing number of points cannot run past
    // either end.
    for (int index = 0; index < m_points.size() && index < points.size(); ++index) {
        if (auto *text = m_points[index]->findChild<SettingsText *>())
            text->setText(points[index].text);
    }
    d::buttonText(m_links[0])->setText(bilingualText(u"查看完整隐私政策…"_s, u"Read the Full Privacy Policy…"_s));
    d::buttonText(m_links[1])->setText(bilingualText(u"使用条款…"_s, u"Terms of Use…"_s));
    d::buttonText(m_links[2])->setText(bilingualText(u"第三方许可…"_s, u"Third-Party Licenses…"_s));

    m_localGroup->setHeader(bilingualText(u"本机数据"_s, u"On This Device"_s));
    m_recordingsRow->setTitle(bilingualText(u"录音"_s, u"Recordings"_s));
    m_storageRow->setTitle(bilingualText(u"本机占用"_s, u"Storage used"_s));
    m_syncRow->setTitle(bilingualText(u"文字同步"_s, u"Text sync"_s));
    d::buttonText(m_clear)->setText(bilingualText(u"清理临时文件"_s, u"Clear Temporary Files"_s));
    m_footer->setText(bilingualText(u"清理只删除临时文件，不会删除录音、转录和总结；录音的文字会同步到你的账户，音频只在这台电脑上"_s,
                                    u"Clearing removes temporary files only, never recordings, transcripts or "
                                    u"summaries; recording text syncs to your account and audio stays on this "
                                    u"computer"_s));
    // The figures are written again from the cached members, without a new count or measurement.
    m_recordingsValue->setText(QString::number(m_recordingCount));
    m_storageValue->setText(formattedStorage(m_storageSize));
    syncStatus();
}

// Uses decimal units with one decimal place: 1,500,000 bytes reads as 1.5 MB in an English locale,
// since a megabyte here is 1000 × 1000 bytes.
QString MacPrivacyDataSections::formattedStorage(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// measureStorage() runs this on a pool thread, so it must not touch widgets or members of the
// page.
qint64 MacPrivacyDataSections::measuredStorage()
{
    return FileStore::sourcesFolderSize() + FileStore::recordingsFolderSize();
}

// Returns at once; the figure changes later, when the result arrives. If two measurements overlap,
// both results are applied and the last to arrive stands.
void MacPrivacyDataSections::measureStorage()
{
    const QPointer<MacPrivacyDataSections> self(this);
    QThreadPool::globalInstance()->start([self] {
        const qint64 size = measuredStorage();
        // The result is posted to the application object because the page may be gone by then. The
        // QPointer is tested inside the posted call, on the thread that owns the widgets, so the
        // page cannot be deleted between the test and the use.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, size] {
                // A page closed meanwhile takes nothing.
                if (!self)
                    return;
                self->m_storageSize = size;
                self->m_storageValue->setText(formattedStorage(size));
            },
            Qt::QueuedConnection);
    });
}

// Counts the projects whose deletedAt is absent. With no store, or when the fetch gives no result,
// the count is 0.
void MacPrivacyDataSections::recount()
{
    LibraryStore *store = m_env.context ? m_env.context() : nullptr;
    int count = 0;
    if (store) {
        const auto projects = store->fetchProjects(
            RecordQuery{RecordFilter::where(MeetingProject::Property::deletedAt, RecordFilter::Op::isAbsent), {}});
        count = projects ? int(projects->size()) : 0;
    }
    m_recordingCount = count;
    m_recordingsValue->setText(QString::number(count));
}

// Picks one unit, rounds down to whole units and lets ICU word it. For 200,000 seconds, week
// (604,800) is too large and day (86,400) fits, 200,000 / 86,400 is about 2.3, so the phrase says
// two days ago. An ICU failure gives an empty string.
QString MacPrivacyDataSections::relativePhrase(double secondsAgo)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(mac_privacy_data_sections_detail::localeName().toUtf8().constData());
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return QString();
    // The largest unit that fits, counted in whole units.
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // Must stay sorted from largest to smallest, as the loop takes the first unit that fits. Year
    // and month are average lengths: 365.25 days, and a twelfth of that, 30.4375.
    static constexpr Unit kUnits[] = {
        {365.25 * 86400, UDAT_REL_UNIT_YEAR}, {30.4375 * 86400, UDAT_REL_UNIT_MONTH}, {7 * 86400, UDAT_REL_UNIT_WEEK},
        {86400, UDAT_REL_UNIT_DAY},           {3600, UDAT_REL_UNIT_HOUR},             {60, UDAT_REL_UNIT_MINUTE},
    };
    // Used when less than a minute has passed; the divisor of 1 leaves the seconds as they are.
    Unit chosen{1, UDAT_REL_UNIT_SECOND};
    for (const Unit &unit : kUnits) {
        if (secondsAgo >= unit.seconds) {
            chosen = unit;
            break;
        }
    }
    icu::UnicodeString text;
    // ICU reads a negative number as the past, hence the minus sign; a positive one would be
    // worded as the future.
    formatter.formatNumeric(-std::floor(secondsAgo / chosen.seconds), chosen.unit, text, status);
    if (U_FAILURE(status))
        return QString();
    // Both types hold UTF-16 units, so the buffer can be read as QChar. The length is passed
    // because getBuffer() does not promise a terminator, and QString copies the text before the
    // ICU string goes away.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The order of the tests decides what shows: a running sync hides an earlier error, and an error
// hides the time of the last success. Waiting is left for an engine with none of the three.
QString MacPrivacyDataSections::textSyncStatus(const SyncEngine &sync, Date now)
{
    if (sync.isSyncing())
        return bilingualText(u"同步中…"_s, u"Syncing…"_s);
    if (sync.lastError())
        return *sync.lastError();
    if (const std::optional<Date> last = sync.lastSyncedAt()) {
        const double ago = now.timeIntervalSince(*last);
        // This also catches a last sync that lies after `now`, for instance once the clock has
        // been set back, so relativePhrase() gets at least 60 from here.
        if (ago < 60)
            return bilingualText(u"刚刚已同步"_s, u"Up to date"_s);
        const QString phrase = relativePhrase(ago);
        return bilingualText(phrase + u"同步"_s, LocalizedText(u"Synced %@"_s, {phrase}));
    }
    return bilingualText(u"等待同步"_s, u"Waiting"_s);
}

// Refreshes the loader, text and colour together. No timer runs here, so a phrase such as five
// minutes ago stays until a sync signal, a language change or the next showing of the page.
void MacPrivacyDataSections::syncStatus()
{
    const SyncEngine &sync = m_env.syncEngine();
    // A guest's text is not synced at all: it is not waiting for anything.
    if (!m_env.account || !m_env.account->isSignedIn()) {
        m_syncLoader->setVisible(false);
        m_syncText->setText(bilingualText(u"不同步（未登录）"_s, u"Off (not signed in)"_s));
        m_syncText->setColor(secondaryTextColor());
        return;
    }
    m_syncLoader->setVisible(sync.isSyncing());
    m_syncText->setText(textSyncStatus(sync, Date::now()));
    m_syncText->setColor(sync.lastError() ? systemOrangeColor() : secondaryTextColor());
}

// Export counts as busy only while packing or working; its other phases leave the button enabled.
void MacPrivacyDataSections::syncClearEnabled()
{
    const DataExportCenter::Phase::Kind exporting = m_env.exports().phase().kind;
    const bool busy = LocalWipe::isBusy(m_env.recorderOrShared(), m_env.coordinatorOrCurrent())
        || exporting == DataExportCenter::Phase::Kind::packing || exporting == DataExportCenter::Phase::Kind::working;
    m_clear->setEnabled(!busy);
}

void MacPrivacyDataSections::clearTemporaryFiles()
{
    // The temporary folder also holds the files of running work; clearing is only offered while none runs.
    syncClearEnabled();
    // The state was refreshed just above, so the decision rests on this moment and not on the last
    // signal received. It also covers a direct call that did not come from the button.
    if (!m_clear->isEnabled())
        return;
    FileStore::clearTempFolder();
    measureStorage();
    SnackbarCenter::shared().show(bilingualText(u"已清理缓存"_s, u"Cache cleared"_s), {}, kToastSeconds);
}

SheetRowButton *MacPrivacyDataSections::linkButton(Sheet sheet) const
{
    return m_links[int(sheet)];
}

// Null when that sheet is not open: the QPointer clears itself once the dialog is deleted.
QDialog *MacPrivacyDataSections::sheet(Sheet sheet) const
{
    return m_sheets[int(sheet)];
}

// Opening a sheet that is already open does nothing, so a second click cannot stack another copy.
// Closing goes through the slot for each kind of sheet.
void MacPrivacyDataSections::setSheetShown(Sheet which, bool shown)
{
    QPointer<QDialog> &slot = m_sheets[int(which)];
    if (!shown) {
        dismissLegalSheet(slot, this);
        return;
    }
    if (slot)
        return;
    // The view, the dialog and the finished signal all get this same action, so every way of
    // closing the licences ends in one place. It captures by value because it outlives this call.
    const auto close = [this, which] { setSheetShown(which, false); };
    if (which == Sheet::licenses) {
        auto *sheet = new SheetDialog(new ThirdPartyLicensesView(close), [] { return themeWindowBackground(); }, close,
                                      window());
        sheet->setObjectName(u"ThirdPartyLicensesSheet"_s);
        connect(sheet, &QDialog::finished, this, close);
        sheet->show();
        slot = sheet;
        return;
    }
    // The first argument chooses the document: true for the terms, false for the privacy policy,
    // the only other value that gets here.
    slot = presentLegalSheet(which == Sheet::terms, close, window(), this);
}

void MacPrivacyDataSections::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored, and need no new measurement. On a real showing, the old size gives way to zero
    // until the new one lands.
    if (!event->spontaneous()) {
        m_storageSize = 0;
        m_storageValue->setText(formattedStorage(0));
        measureStorage();
        recount();
        syncStatus();
    }
}

} // namespace pelko
