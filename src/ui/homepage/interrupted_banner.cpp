/*
 * Shows one interrupted recording as an orange-tinted strip with a title, what has been saved so
 * far and two ways on: end it and summarize, or record further. Both buttons are off while a
 * recorder is active. Ending goes through a confirmation before the project's status is changed,
 * saved and handed to the coordinator. Continuing asks the live relay first, then looks for a
 * session on another device, and only then opens the workspace and starts the recorder. Either
 * path may wait on a dialog, so the later steps test the banner and the project again.
 */
#include "ui/homepage/interrupted_banner.h"

#include "core/bilingual_text.h"
#include "core/date_formatters.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "library/library_store.h"
#include "live/relay/live_relay.h"
#include "live/watcher/live_watcher.h"
#include "live/wire/live_wire.h"
#include "model/meeting_project.h"
#include "model/transcript_segment.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/recording/end_recording_confirm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

// Only the exact status "paused" gives the paused wording; every other status, an unknown one
// included, reads as recording.
QString liveSessionTitle(const LiveSession &session)
{
    if (session.status == u"paused"_s)
        return bilingualText(session.deviceName + u" 上有一条暂停中的录音。"_s,
                             LocalizedText(u"%@ has a paused recording."_s, {session.deviceName}));
    return bilingualText(session.deviceName + u" 正在录音。"_s,
                         LocalizedText(u"%@ is recording."_s, {session.deviceName}));
}

// `project` must not be null here: both texts are read from it at once and are not refreshed by
// this class later. The handlers, which run at some later time, test it themselves.
InterruptedBanner::InterruptedBanner(MeetingProject *project, HomeEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_env(std::move(environment))
{
    repaintOnColorChange(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);

    // The warning symbol is painted in the first 16 points of the row. A layout spaces only the items it shows,
    // once between two of them whatever spacers lie between: the spacers carry the spacing it leaves out.
    constexpr int spacing = 12;
    row->setSpacing(spacing);
    // The texts start at 14 + 16 + 12 = 42, which leaves 12 free after the symbol painted from 14
    // to 30.
    row->addSpacing(16 + spacing);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *title = makePlainTextLabel(titleText(*project), 13, FontWeight::semibold, primaryTextColor(), this);
    title->setWordWrap(true);
    texts->addWidget(title);
    QLabel *detail = makePlainTextLabel(detailText(*project), 12, FontWeight::regular, secondaryTextColor(), this);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    // The stretch of 1 gives the texts the width the buttons leave, and the labels wrap within it.
    row->addLayout(texts, 1);
    row->addSpacing(8 + spacing);

    m_end = new StyledButton(std::make_unique<SecondaryButtonStyle>(), appLocalized(u"结束并生成总结"_s), this);
    m_continue = new StyledButton(std::make_unique<PrimaryButtonStyle>(), appLocalized(u"继续录音"_s), this);
    connect(m_end, &StyledButton::clicked, this, &InterruptedBanner::endAndSummarize);
    connect(m_continue, &StyledButton::clicked, this, &InterruptedBanner::continueRecording);
    row->addWidget(m_end, 0, Qt::AlignTop);
    row->addWidget(m_continue, 0, Qt::AlignTop);

    // The signal tells only of later changes, so the call after it sets the state the buttons
    // start in.
    if (m_env.recorder)
        connect(m_env.recorder, &RecordingController::phaseChanged, this, &InterruptedBanner::syncEnabled);
    syncEnabled();
}

QString InterruptedBanner::titleText(const MeetingProject &project)
{
    return appLocalized(CatalogueKey(u"「%@」录音已暂停"_s, {project.displayTitle()}));
}

// A single line has a text of its own, without a number to fill in. Zero takes the counted form,
// as 2 or more do.
QString InterruptedBanner::detailText(const MeetingProject &project)
{
    const qsizetype lines = project.transcript().size();
    if (lines == 1)
        return appLocalized(CatalogueKey(u"已保存 %@ 的录音和 1 段转录。点开可以继续录音，或者直接结束并生成总结。"_s,
                                         {clockText(project.durationSeconds())}));
    return appLocalized(CatalogueKey(u"已保存 %@ 的录音和 %lld 段转录。点开可以继续录音，或者直接结束并生成总结。"_s,
                                     {clockText(project.durationSeconds()), QString::number(lines)}));
}

void InterruptedBanner::syncEnabled()
{
    // While anything records here, neither way on may start a second recording.
    const bool idle = !m_env.recorderActive();
    m_end->setEnabled(idle);
    m_continue->setEnabled(idle);
}

void InterruptedBanner::endAndSummarize()
{
    if (!m_project)
        return;
    // The checks of every end: a recording too short or too empty for a summary asks first.
    const QPointer<InterruptedBanner> self(this);
    // The id is copied out, so opening the detail page needs neither the banner nor the project to
    // be there still.
    const QUuid id = m_project->id();
    const auto openDetail = m_env.openDetail;
    confirmEndStoredRecording(
        *m_project, m_env.context,
        [self] {
            if (self)
                self->summarize();
        },
        [openDetail, id] {
            if (openDetail)
                openDetail(id);
        });
}

// Runs from the confirmation's callback, possibly long after the click, so the project is tested
// anew. The status is set and saved before the coordinator starts, so the stored state already
// says "analyzing" when the work begins.
void InterruptedBanner::summarize()
{
    if (!m_project)
        return;
    m_project->setStatusRaw(u"analyzing"_s);
    m_project->setStatusMessage(appLocalized(u"正在生成 AI 总结…"_s));
    m_env.save();
    if (m_env.coordinator && m_env.context)
        m_env.coordinator->start(*m_project, *m_env.context, false);
    if (m_env.openDetail)
        m_env.openDetail(m_project->id());
}

void InterruptedBanner::continueRecording()
{
    if (!m_project)
        return;
    // A true answer from the relay ends the click here: no dialog, no workspace, and no recording
    // started by this banner.
    if (m_env.liveRelay().markHandedOff(m_project))
        return;
    const std::optional<LiveSession> other = m_env.liveWatcher().activeOther();
    if (!other) {
        continueHere();
        return;
    }
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = liveSessionTitle(*other);
    model.message = bilingualText(
        u"如果在这台继续，这条录音只保存在这台设备上，字幕不会共享；两台设备会同时转录。"_s,
        u"If you continue here, this recording stays on this device only and its captions aren't shared. Both "
        u"devices will then transcribe at the same time."_s);
    model.width = kDialogWidth;
    model.actions.append(DialogAction{QUuid::createUuid(), appLocalized(u"取消"_s), DialogAction::Kind::cancel, {}});
    // The dialog can outlast the banner, since a redraw of the page may remove it; the guarded
    // pointer then makes the action do nothing.
    QPointer<InterruptedBanner> self(this);
    model.actions.append(DialogAction{QUuid::createUuid(),
                                      bilingualText(u"仍在这台继续"_s, u"Continue Here Anyway"_s),
                                      DialogAction::Kind::normal, [self] {
                                          if (self)
                                              self->continueHere();
                                      }});
    DialogCenter::shared().present(std::move(model));
}

// Reached straight from the click or from the dialog's second action, hence its own test of the
// project.
void InterruptedBanner::continueHere()
{
    if (!m_project)
        return;
    if (m_env.openWorkspace)
        m_env.openWorkspace();
    if (!m_env.recorder)
        return;
    // Navigation first: the workspace shows the recorder taking the recording over.
    runDetached(m_env.recorder->continueRecording(m_project, m_env.context, m_env.translationCenter));
}

// The colours are asked for at each paint, so the repaint set up in the constructor is enough to
// follow a colour change. The symbol's left edge, 14, and its width, 16, must agree with the row's
// margin and first spacer, or the texts run into it.
void InterruptedBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, systemOrangeColor().withOpacity(0.07).color());
    paintSymbol(painter, QRectF(14, 16, 16, 16), u"exclamationmark.triangle"_s, systemOrangeColor().color());
}

} // namespace pelko
