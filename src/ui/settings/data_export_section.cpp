#include "ui/settings/data_export_section.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/snackbar_center.h"
#include "export/library/archive_saving.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/file_dialog_choice.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/settings_form.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileDialog>
#include <QEvent>
#include <QFileInfo>
#include <QFuture>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QThreadPool>
#include <QtConcurrentRun>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace data_export_section_detail {

// The move has a thread of its own: on a one- or two-core machine the shared pool can be taken by other work for a
// long while, and a finished export must not wait behind it to be saved.
QThreadPool &movePool()
{
    static QThreadPool pool;
    return pool;
}

inline constexpr auto kExportSymbol = "square.and.arrow.up.on.square";
inline constexpr qreal kLoaderSize = 18;
inline constexpr qreal kLabelSpacing = 8;

// The export button: its label, symbol and text, in the theme's brand colour over the whole width.
class BrandLabelStyle final : public PlainBounceStyle
{
public:
    std::optional<QColor> foreground(const ButtonState &) const override { return themeBrandColor().color(); }
    std::optional<TextStyle> textStyle() const override { return TextStyle{14, FontWeight::medium}; }
    std::optional<qreal> height() const override { return 36; }
};

// The Cancel capsule: brand text on the brand colour at 12 %, the capsule the place a click counts.
class CancelCapsuleStyle final : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13.5, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 30; }
    std::optional<QColor> foreground(const ButtonState &) const override { return themeBrandColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        QColor fill = themeBrandColor().color();
        fill.setAlphaF(float(fill.alphaF() * 0.12));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(rect), fill);
    }
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }
};

// The progress block's entrance: a fade that also grows from 0.97 about the centre.
class ScaleFadeEffect final : public QGraphicsOpacityEffect
{
public:
    static constexpr qreal kStartScale = 0.97;
    using QGraphicsOpacityEffect::QGraphicsOpacityEffect;

    qreal scale() const { return m_scale; }
    void setScale(qreal scale)
    {
        m_scale = scale;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, PadToEffectiveBoundingRect);
        const QPointF centre = QRectF(offset, pixmap.deviceIndependentSize()).center();
        painter->save();
        painter->setOpacity(painter->opacity() * opacity());
        painter->translate(centre);
        painter->scale(m_scale, m_scale);
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    qreal m_scale = 1;
};

// A slim brand-tinted bar. value() is the run's progress at once; the drawn fill follows it on the spring of
// state changes, so a test reads the truth while the eye sees the motion.
class ExportProgressBar final : public QProgressBar
{
public:
    explicit ExportProgressBar(QWidget *parent = nullptr) : QProgressBar(parent), m_motion(new SpringAnimation(this))
    {
        setRange(0, 1000);
        setTextVisible(false);
        setFixedHeight(6);
        m_motion->setSpring(standardSpring());
        connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_shown = value.toReal();
            update();
        });
        connect(this, &QProgressBar::valueChanged, this, [this](int value) {
            const qreal target = qreal(value - minimum()) / qreal(maximum() - minimum());
            if (isVisible())
                m_motion->animate(m_shown, target);
            else
                m_shown = target;
            update();
        });
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(0, 1, 0, -1);
        const QColor brand = themeBrandColor().color();
        QColor trackFill = brand;
        trackFill.setAlphaF(float(brand.alphaF() * 0.18));
        painter.fillPath(capsulePath(track), trackFill);
        const qreal width = track.width() * std::clamp(m_shown, 0.0, 1.0);
        if (width > 0) {
            painter.setClipRect(QRectF(track.left(), track.top(), width, track.height()));
            painter.fillPath(capsulePath(track), brand);
        }
    }

private:
    SpringAnimation *m_motion;
    qreal m_shown = 0;
};

QCoro::Task<> moveArchive(QPointer<DataExportSection> section, QPointer<DataExportCenter> center, QString archive,
                          QString destination)
{
    QFuture<std::error_code> moving =
        QtConcurrent::run(&movePool(), [archive, destination] { return moveExportArchive(archive, destination); });
    const std::error_code error = co_await moving;
    if (center) {
        if (!error) {
            center->finish(true);
        } else {
            center->reset();
            SnackbarCenter::shared().show(exportSaveFailureText(error), {}, DataExportSection::kSaveFailureSeconds,
                                          SnackbarCenter::Kind::refusal);
        }
    }
    if (section)
        Q_EMIT section->saveFinished();
}

// The running count: its digits in cells of one width, so the text keeps its width as the numbers climb.
TextLabel *progressText()
{
    auto *text = new SettingsText(TextStyle{13, FontWeight::regular}, primaryTextColor());
    text->setTabularDigits(true);
    return text;
}

// The documents folder when the user has one, else the home folder.
QString saveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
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
    , m_buttonHolder(new QWidget)
    , m_button(new StyledButton(std::make_unique<data_export_section_detail::BrandLabelStyle>()))
    , m_loader(new PelkoLoader(data_export_section_detail::kLoaderSize, m_button))
    , m_progress(new QWidget)
    , m_progressText(data_export_section_detail::progressText())
    , m_bar(new data_export_section_detail::ExportProgressBar)
    , m_cancel(new StyledButton(std::make_unique<data_export_section_detail::CancelCapsuleStyle>()))
    , m_buttonFade(new QGraphicsOpacityEffect(m_buttonHolder))
    , m_progressFade(new data_export_section_detail::ScaleFadeEffect(m_progress))
    , m_swap(new SpringAnimation(this))
    , m_footer(new SettingsText(TextStyle{12, FontWeight::regular}, secondaryTextColor()))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    layout->addWidget(m_footer);
    m_group->setHeader(bilingualText(u"导出"_s, u"Export"_s));
    m_footer->setWordWrap(true);
    // The footer lines up with the group's header.
    m_footer->setContentsMargins(int(SettingsFormGroup::kSidePadding) - 4, 0, int(SettingsFormGroup::kSidePadding) - 4, 0);
    m_footer->setText(bilingualText(
        u"把这台设备上的录音音频、转录、翻译、总结、笔记、Events、课表和分类打包成一个 zip。全部在本机完成，不会上传任何东西"_s,
        u"Packs the recordings, transcripts, translations, summaries, notes, Events, timetable and folders on this "
        u"device into one zip file. Everything happens on this device and nothing is uploaded"_s));

    m_button->setText(bilingualText(u"一键导出数据"_s, u"Export All Data"_s));
    m_button->setSymbolName(QString::fromLatin1(data_export_section_detail::kExportSymbol));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->installEventFilter(this);
    auto *holder = new QVBoxLayout(m_buttonHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(m_button);
    m_buttonHolder->setGraphicsEffect(m_buttonFade);
    m_group->addRow(m_buttonHolder);

    auto *block = new QVBoxLayout(m_progress);
    // The group's side padding and its row padding, plus the block's own 4 above and below.
    const int side = int(SettingsFormGroup::kSidePadding);
    const int vertical = int(SettingsFormGroup::kRowPadding) + 4;
    block->setContentsMargins(side, vertical, side, vertical);
    block->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // The text takes the room the Cancel capsule leaves (at least 8 points between them).
    row->addWidget(m_progressText, 1);
    row->addSpacing(8);
    row->addWidget(m_cancel);
    block->addLayout(row);
    block->addWidget(m_bar);
    m_cancel->setText(bilingualText(u"取消"_s, u"Cancel"_s));
    m_cancel->setAccessibleName(bilingualText(u"取消导出"_s, u"Cancel Export"_s));
    m_progress->setGraphicsEffect(m_progressFade);
    m_group->addRow(m_progress);

    // A change of phase moves on the spring of state changes (mass 1, stiffness 320, damping 44).
    m_swap->setSpring(standardSpring());
    connect(m_swap, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal amount = value.toReal();
        if (!m_shownRunning.value_or(false)) {
            m_buttonFade->setOpacity(amount);
            return;
        }
        using data_export_section_detail::ScaleFadeEffect;
        auto *effect = static_cast<ScaleFadeEffect *>(m_progressFade);
        effect->setOpacity(amount);
        effect->setScale(ScaleFadeEffect::kStartScale + (1 - ScaleFadeEffect::kStartScale) * amount);
    });
    // A settled look draws without the fade, whose effect would otherwise wrap the buttons' own.
    connect(m_swap, &QVariantAnimation::finished, this, [this] {
        m_buttonFade->setEnabled(false);
        m_progressFade->setEnabled(false);
    });
    m_buttonFade->setEnabled(false);
    m_progressFade->setEnabled(false);

    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_center)
            m_center->start(m_library ? m_library() : nullptr);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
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
    animateSwap(running);
    m_button->setEnabled(phase.kind == Kind::idle);
    // While the archive waits the loader stands where the icon was.
    const bool ready = phase.kind == Kind::ready;
    m_loader->setVisible(ready);
    // The label, loader included, is drawn in the brand colour.
    m_loader->setTint(themeBrandColor().color());
    m_button->setSymbolName(ready ? QString() : QString::fromLatin1(data_export_section_detail::kExportSymbol));
    placeLoader();
    m_progressText->rollText(exportProgressText(phase));
    m_bar->setValue(int(std::lround(exportProgressValue(phase) * 1000)));
}

void DataExportSection::animateSwap(bool running)
{
    if (m_shownRunning == running)
        return;
    const bool first = !m_shownRunning;
    m_shownRunning = running;
    m_buttonHolder->setVisible(!running);
    m_progress->setVisible(running);
    m_buttonFade->setOpacity(1);
    m_progressFade->setOpacity(1);
    m_buttonFade->setEnabled(false);
    m_progressFade->setEnabled(false);
    // The first look is simply there; later swaps fade the newcomer in.
    if (first || !isVisible()) {
        m_swap->stop();
        return;
    }
    QGraphicsOpacityEffect *fade = running ? m_progressFade : m_buttonFade;
    fade->setOpacity(0);
    fade->setEnabled(true);
    m_swap->animate(0.0, 1.0);
}

void DataExportSection::placeLoader()
{
    if (!m_loader->isVisibleTo(m_button))
        return;
    // The button centres its text alone once the symbol is gone; the loader stands 8 before it.
    const qreal text = buttonLabelSize(m_button->labelFont(), m_button->text(), false).width();
    const qreal size = data_export_section_detail::kLoaderSize;
    const qreal left = (m_button->width() - text) / 2 - data_export_section_detail::kLabelSpacing - size;
    m_loader->move(int(std::lround(left)), int(std::lround((m_button->height() - size) / 2)));
}

bool DataExportSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && event->type() == QEvent::Resize)
        placeLoader();
    return QWidget::eventFilter(watched, event);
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
    // Offered among the user's own files, not in the folder the program happened to start in.
    dialog->setDirectory(data_export_section_detail::saveFolder());
    dialog->selectFile(QFileInfo(archive).fileName());
    onFileDialogClosed(*dialog, this, [this, archive](const QStringList &chosen) {
        if (chosen.isEmpty()) {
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
