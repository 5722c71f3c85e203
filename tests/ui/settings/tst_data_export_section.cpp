// The Export section over its own export job and a real (in-memory SQLite) library: its three looks, the save
// dialog driven like a user, the move to the chosen place or its failure, and reopening while the archive waits.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "export/library/data_export_center.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/data_export_section.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QGraphicsOpacityEffect>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class DataExportSectionTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<LibraryStore> m_store;
    std::unique_ptr<DataExportCenter> m_center;
    std::unique_ptr<DataExportSection> m_section;

    static QString toast()
    {
        const auto &current = SnackbarCenter::shared().current();
        return current ? current->message : QString();
    }

    // Types the name into the dialog's own field, as a user would.
    // Settles the dialog on a file. The dialog's own Save button checks the name against a file system model that
    // fills in on a thread of its own, so a loaded machine could leave it unaccepted; the test closes the dialog as
    // accepted once the choice reads back, as a click on Save ends.
    void chooseFile(const QString &folder, const QString &name)
    {
        QFileDialog *dialog = m_section->saveDialog();
        const QString path = QDir(folder).filePath(name);
        dialog->setDirectory(folder);
        // The name field has the focus, so the dialog would not take a selected name into it: type it instead.
        auto *field = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(field);
        field->setText(name);
        QTRY_COMPARE(dialog->selectedFiles().value(0), path);
    }
    // Closing the dialog can run the event loop, so on a loaded machine the move may already have ended (and
    // signalled) by the time this returns: callers count the signal rather than wait for a new one.
    void acceptChoice() { static_cast<QDialog *>(m_section->saveDialog())->done(QDialog::Accepted); }

    void waitForDialog()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_center->phase().kind == DataExportCenter::Phase::Kind::ready, test::kHangLimitMs);
        QVERIFY(m_section->saveDialog() != nullptr);
    }

private Q_SLOTS:
    void init()
    {
        AppLanguage::applyLive(AppLanguage::en);
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_store = std::move(LibraryStore::openInMemory().value());
        m_store->insert(std::make_unique<MeetingProject>(u"Heat"_s, SourceKind(SourceKind::recording)));
        m_center = std::make_unique<DataExportCenter>();
        m_center->setAccountData([] { return DataExportCenter::AccountData(); });
        m_section = std::make_unique<DataExportSection>(*m_center, [this] { return m_store.get(); });
        m_section->resize(420, 200);
        m_section->show();
    }
    void cleanup()
    {
        if (m_section->saveDialog())
            m_section->saveDialog()->close();
        m_section.reset();
        m_center.reset();
        m_store.reset();
        DataExportCenter::clearExportTemp();
        if (const auto &current = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(current->id);
        Clock::setShared(nullptr);
        AppLanguage::resetForTesting();
    }

    void exportsAndSaves()
    {
        QVERIFY(m_section->exportButton()->isVisible() && m_section->exportButton()->isEnabled());
        QCOMPARE(m_section->exportButton()->text(), u"Export All Data"_s);

        m_section->exportButton()->click();
        // The first recording is being written: the progress block with nothing done yet.
        QCOMPARE(m_center->phase(), DataExportCenter::Phase::working(0, 1));
        QVERIFY(m_section->progressBlock()->isVisible() && !m_section->exportButton()->isVisible());
        QCOMPARE(m_section->progressLabel()->text(), u"Preparing 0 of 1"_s);
        // The running count keeps its width as its digits change, also in a face whose digits differ.
        if (const std::optional<QString> family = test::unevenDigitsFamily()) {
            const auto [ones, eights] = test::digitRunWidths(m_section->progressLabel(), *family);
            QCOMPARE(ones, eights);
        }
        QCOMPARE(m_section->progressBar()->value(), 0);

        waitForDialog();
        const QString archive = m_center->phase().archive;
        QVERIFY(!m_section->exportButton()->isEnabled() && m_section->loader()->isVisible());
        QCOMPARE(m_section->saveDialog()->selectedFiles().value(0).section(u'/', -1), QFileInfo(archive).fileName());

        const QTemporaryDir target;
        const QString destination = target.filePath(u"mine.zip"_s);
        QSignalSpy saved(m_section.get(), &DataExportSection::saveFinished);
        chooseFile(target.path(), u"mine.zip"_s);
        const QStringList chosen = m_section->saveDialog()->selectedFiles();
        acceptChoice();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, test::kHangLimitMs);
        QVERIFY2(QFileInfo(destination).size() > 0, qPrintable(chosen.join(u',')));
        QVERIFY(!QFile::exists(archive));
        QCOMPARE(toast(), u"Exported"_s);
        QVERIFY(m_section->exportButton()->isVisible() && m_section->exportButton()->isEnabled());
        m_clock->advance(3000ms);
        QCOMPARE(toast(), QString());
    }

    void dialogCancelledOrMoveFailing()
    {
        m_section->exportButton()->click();
        waitForDialog();
        QString archive = m_center->phase().archive;
        m_section->saveDialog()->reject();
        QCOMPARE(m_center->phase(), DataExportCenter::Phase::idle());
        QVERIFY(!QFile::exists(archive));
        QCOMPARE(toast(), QString());

        m_section->exportButton()->click();
        waitForDialog();
        archive = m_center->phase().archive;
        // The archive vanished before the move (a cleaner swept the temporary folder): the move fails.
        QVERIFY(QFile::remove(archive));
        const QTemporaryDir target;
        QSignalSpy saved(m_section.get(), &DataExportSection::saveFinished);
        chooseFile(target.path(), u"x.zip"_s);
        acceptChoice();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, test::kHangLimitMs);
        QVERIFY2(toast().startsWith(u"Export failed: "_s), qPrintable(toast()));
        QVERIFY(!QFile::exists(archive));
        QVERIFY(m_section->exportButton()->isEnabled());
        m_clock->advance(5999ms);
        QVERIFY(!toast().isEmpty());
        m_clock->advance(1ms);
        QCOMPARE(toast(), QString());
    }

    // The three looks in light and dark, English and Chinese. Each phase is entered while the section is hidden, so
    // it shows settled, without the fade or the bar's motion.
    void looksInEveryPhase_data() { kit_test::addLookAndLanguageRows(); }
    void looksInEveryPhase()
    {
        const kit_test::RowLook look;
        m_section = std::make_unique<DataExportSection>(*m_center, [this] { return m_store.get(); });
        // Room for the wrapped footer under the taller progress block.
        m_section->resize(420, 240);
        m_section->show();
        const QString chinese = u"一键导出数据"_s;
        QCOMPARE(m_section->exportButton()->text() == chinese, look.suffix().endsWith(u"-zh"_s));
        test::saveWidgetPng(m_section.get(), u"data_export_section_idle-"_s + look.suffix());

        m_section->hide();
        m_center->start(m_store.get());
        // The export goes back to the event loop before its first record, however fast its workers are.
        QCOMPARE(m_center->phase(), DataExportCenter::Phase::working(0, 1));
        m_section->show();
        QVERIFY(m_section->progressBlock()->isVisible());
        test::saveWidgetPng(m_section.get(), u"data_export_section_working-"_s + look.suffix());

        m_section->hide();
        QTRY_COMPARE_WITH_TIMEOUT(m_center->phase().kind, DataExportCenter::Phase::Kind::ready, test::kHangLimitMs);
        m_section->show();
        QVERIFY(m_section->loader()->isVisible() && m_section->saveDialog());
        // The loader stands before the text, inside the button.
        const QRect loader = m_section->loader()->geometry();
        QVERIFY2(loader.left() >= 0 && loader.width() == 18 && loader.height() == 18,
                 qPrintable(u"%1,%2 %3x%4"_s.arg(loader.x()).arg(loader.y()).arg(loader.width()).arg(loader.height())));
        // The loader grows in over its first moments; the picture shows it running.
        m_clock->advance(1000ms);
        test::saveWidgetPng(m_section.get(), u"data_export_section_ready-"_s + look.suffix());
    }

    // A change of phase fades the newcomer in on the spring.
    void phaseChangeFades()
    {
        m_section->exportButton()->click();
        const auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_section->progressBlock()->graphicsEffect());
        QVERIFY(fade);
        QVERIFY(fade->isEnabled() && fade->opacity() < 1);
        // Drawing mid-fade, with the buttons' own effects inside the fade, paints cleanly.
        QVERIFY(!m_section->grab().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!fade->isEnabled(), test::kHangLimitMs);
        waitForDialog();
    }

    void reopenedWhileTheArchiveWaits()
    {
        m_section->hide();
        m_center->start(m_store.get());
        QTRY_COMPARE_WITH_TIMEOUT(m_center->phase().kind, DataExportCenter::Phase::Kind::ready, test::kHangLimitMs);
        QVERIFY(!m_section->saveDialog());
        // A new section over the same job, as when the settings window opens again.
        m_section = std::make_unique<DataExportSection>(*m_center, [this] { return m_store.get(); });
        m_section->show();
        QVERIFY(m_section->saveDialog());
    }
};

PELKO_TEST(DataExportSectionTest)
#include "tst_data_export_section.moc"
