#include "ui/settings/data_export_section.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/snackbar_center.h"
#include "export/library/archive_saving.h"
#include "ui/kit/symbol_icon.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/settings_form.h"

#include <QCoroFuture>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrentRun>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace data_export_section_detail {

QCoro::Task<> moveArchive(QPointer<DataExportSection> section, QPointer<DataExportCenter> center, QString archive,
                          QString destination)
{
    QFuture<std::error_code> moving =
        QtConcurrent::run([archive, destination] { return moveExportArchive(archive, destination); });
    const std::error_code error = co_await moving;
    if (center) {
        if (!error) {
            center->finish(true);
        } else {
            center->reset();
            SnackbarCenter::shared().show(exportSaveFailureText(error), {}, DataExportSection::kSaveFailureSeconds);
        }
    }
    if (section)
        Q_EMIT section->saveFinished();
}

} // namespace data_export_section_detail

DataExportSection::DataExportSection(std::function<LibraryStore *()> library, QWidget *parent)
    : DataExportSection(DataExportCenter::shared(), std::move(library), parent)
{
}

DataExportSection::DataExportSection(DataExportCenter &center, std::function<LibraryStore *()> library,
                                     QWidget *parent)
    : QWidget(parent)
    , m_center(&center)
    , m_library(std::move(library))
    , m_group(new SettingsFormGroup(this))
    , m_button(new QPushButton)
    , m_loader(new PelkoLoader(18, m_button))
    , m_progress(new QWidget)
    , m_progressText(new QLabel)
    , m_bar(new QProgressBar)
    , m_cancel(new QPushButton)
    , m_footer(new QLabel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    layout->addWidget(m_footer);
    m_group->setHeader(bilingualText(u"导出"_s, u"Export"_s));
    m_footer->setWordWrap(true);
    m_footer->setText(bilingualText(
        u"把这台设备上的录音音频、转录、翻译、总结、笔记、Events、课表和分类打包成一个 zip。全部在本机完成，不会上传任何东西"_s,
        u"Packs the recordings, transcripts, translations, summaries, notes, Events, timetable and folders on this "
        u"device into one zip file. Everything happens on this device and nothing is uploaded"_s));

    m_button->setText(bilingualText(u"一键导出数据"_s, u"Export All Data"_s));
    m_button->setIcon(symbolIcon(u"square.and.arrow.up.on.square"_s));
    m_button->setFlat(true);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_loader->move(8, 4);
    m_group->addRow(m_button);

    auto *block = new QVBoxLayout(m_progress);
    block->setContentsMargins(0, 4, 0, 4);
    block->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // The text takes the room the Cancel capsule leaves (at least 8 points between them).
    row->addWidget(m_progressText, 1);
    row->addSpacing(8);
    row->addWidget(m_cancel);
    block->addLayout(row);
    block->addWidget(m_bar);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_cancel->setText(bilingualText(u"取消"_s, u"Cancel"_s));
    m_cancel->setAccessibleName(bilingualText(u"取消导出"_s, u"Cancel Export"_s));
    m_cancel->setFixedHeight(30);
    m_group->addRow(m_progress);

    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_center)
            m_center->start(m_library ? m_library() : nullptr);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_center)
            m_center->cancel();
    });
    connect(&center, &DataExportCenter::phaseChanged, this, [this] {
        sync();
        if (m_center && m_center->phase().kind == DataExportCenter::Phase::Kind::ready && isVisible())
            openSaveDialog();
    });
    sync();
}

DataExportSection::~DataExportSection() = default;

void DataExportSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sync();
    if (m_center && m_center->phase().kind == DataExportCenter::Phase::Kind::ready)
        openSaveDialog();
}

void DataExportSection::sync()
{
    const DataExportCenter::Phase phase = m_center ? m_center->phase() : DataExportCenter::Phase::idle();
    using Kind = DataExportCenter::Phase::Kind;
    const bool running = phase.kind == Kind::working || phase.kind == Kind::packing;
    m_button->setVisible(!running);
    m_progress->setVisible(running);
    m_button->setEnabled(phase.kind == Kind::idle);
    // While the archive waits the loader stands where the icon was.
    m_loader->setVisible(phase.kind == Kind::ready);
    m_button->setIcon(phase.kind == Kind::ready ? QIcon() : symbolIcon(u"square.and.arrow.up.on.square"_s));
    m_progressText->setText(exportProgressText(phase));
    m_bar->setValue(int(std::lround(exportProgressValue(phase) * 1000)));
}

void DataExportSection::openSaveDialog()
{
    if (m_dialog || m_saving || !m_center)
        return;
    const QString archive = m_center->phase().archive;
    auto *dialog = new QFileDialog(window(), bilingualText(u"导出"_s, u"Export"_s));
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(u"ZIP (*.zip)"_s);
    dialog->setDefaultSuffix(u"zip"_s);
    dialog->selectFile(QFileInfo(archive).fileName());
    connect(dialog, &QFileDialog::finished, this, [this, dialog, archive](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty()) {
            if (m_center)
                m_center->reset();
            return;
        }
        save(archive, chosen.first());
    });
    dialog->open();
}

void DataExportSection::save(const QString &archive, const QString &destination)
{
    m_saving = true;
    connect(this, &DataExportSection::saveFinished, this, [this] { m_saving = false; }, Qt::SingleShotConnection);
    runDetached(data_export_section_detail::moveArchive(this, m_center, archive, destination));
}

} // namespace pelko
