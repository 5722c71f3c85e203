/*
 * Chooses one of four forms when constructed and builds the widgets for it once: a hand-off
 * banner, a thin-content banner, a card of steps, or a waiting view. chooseForm decides from the
 * status and the two flags, with insufficientContent telling a failure for lack of speech from
 * other failures. The buttons call the callbacks passed in Actions, except the one on the hand-off
 * banner, which works on the library store directly. Of the project's later changes the view
 * follows just the status message during transcription; another form needs a new view.
 */
#include "ui/detail/processing_status_view.h"
#include "ui/kit/text_label.h"
#include "ui/onboarding/pelko_loader.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/string_bundle.h"
#include "core/notification_open_request.h"
#include "library/library_store.h"
#include "live/handoff/continued_elsewhere.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "transcription/transcription_error.h"
#include "ui/editor/summary_status_views.h"
#include "ui/detail/detail_label.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/page_header.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QFrame>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace processing_status_view_detail {

bool isWorkingStep(ProjectStatus status)
{
    return status.isProcessing();
}

// The symbol's name also becomes the label's object name. `side` sizes the picture alone; the
// label stays 22 wide so that texts beside different symbols line up.
QLabel *symbol(const QString &name, const QColor &color, int side = 16)
{
    auto *label = new TextLabel;
    label->setObjectName(name);
    label->setFixedWidth(22);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QIcon icon = symbolIcon(name);
    QPixmap pixmap = icon.pixmap(side, side);
    // An icon that yields no pixmap leaves the label blank, since a painter cannot draw on a null
    // pixmap.
    if (!pixmap.isNull()) {
        // Symbols are shipped as masks; tint them with the colour the state asks for.
        QPainter painter(&pixmap);
        // SourceIn keeps the mask's alpha and replaces its colour: a half-transparent edge pixel
        // stays half transparent in the new colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
    }
    // The painter's block has closed by now, which ends the painting before the label gets the
    // pixmap.
    label->setPixmap(pixmap);
    return label;
}

// The selector names this one frame. QLabel is a QFrame too, so a bare QFrame rule would also give
// the labels inside a fill and rounded corners. `name` must therefore be usable as a style sheet
// identifier.
QFrame *panel(const QString &name, const QColor &fill, int radius, const QMargins &padding)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    // Each arg call fills the lowest marker left, so the calls must keep this order. Alpha is
    // written on the 0 to 255 scale: an opacity of 0.08 is written as 20.
    frame->setStyleSheet(u"QFrame#%1 { background-color: rgba(%2,%3,%4,%5); border-radius: %6px; }"_s.arg(name)
                             .arg(fill.red()).arg(fill.green()).arg(fill.blue()).arg(fill.alpha()).arg(radius));
    frame->setContentsMargins(padding);
    return frame;
}

// The two banners: a row on the panel fill, rounded 16.
QFrame *banner(const QString &name, QHBoxLayout *&row)
{
    QFrame *frame = panel(name, themePanelFill().color(), 16, QMargins(18, 16, 18, 16));
    row = new QHBoxLayout(frame);
    // The frame's contents margins already hold the padding; layout margins would add to it.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    return frame;
}

// The button is made without a parent and belongs to one once its layout is placed in a widget.
// The action is copied into the connection, which ends when `context` is destroyed; an empty
// action makes the click do nothing.
StyledButton *button(bool primary, const QString &label, const QString &name, const std::function<void()> &action,
                     QWidget *context)
{
    std::unique_ptr<ButtonStyle> style;
    if (primary)
        style = std::make_unique<PrimaryButtonStyle>();
    else
        style = std::make_unique<SecondaryButtonStyle>();
    auto *made = new StyledButton(std::move(style), label);
    made->setObjectName(name);
    QObject::connect(made, &QAbstractButton::clicked, context, [action] {
        if (action)
            action();
    });
    return made;
}

QString stepTitle(const MeetingProject &project, int step)
{
    switch (step) {
    case 1: return appLocalized(u"导入文件"_s);
    case 2: {
        const SourceKind kind = project.sourceKind();
        // Audio and video get the transcription wording, any other kind of source the parsing one.
        const bool media = kind == SourceKind::audio || kind == SourceKind::video;
        return appLocalized(media ? u"语音转录"_s : u"解析内容"_s);
    }
    case 3: return appLocalized(u"AI 生成结构化总结"_s);
    default: return appLocalized(u"完成"_s);
    }
}

} // namespace processing_status_view_detail

// The project is kept by reference and must outlive the view. The form is worked out from the
// constructor's parameters, not from members, so it does not depend on the order in which members
// are initialised.
ProcessingStatusView::ProcessingStatusView(MeetingProject &project, bool isRunning, bool loaderUp, Actions actions,
                                           LibraryStore *context, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_isRunning(isRunning)
    , m_loaderUp(loaderUp)
    , m_actions(std::move(actions))
    , m_context(context)
    , m_form(chooseForm(project.status(), isRunning, loaderUp, insufficientContent(project)))
{
    setObjectName(u"ProcessingStatusView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    switch (m_form) {
    case Form::handOff: layout->addWidget(handOffBanner()); break;
    case Form::thinContent: layout->addWidget(thinContentBanner()); break;
    case Form::details: layout->addWidget(detailsCard()); break;
    case Form::waiting: layout->addWidget(waitingView()); break;
    }
}

ProcessingStatusView::Form ProcessingStatusView::chooseForm(ProjectStatus status, bool isRunning, bool loaderUp,
                                                            bool insufficientContent)
{
    // Tested first, so a handed-off project shows its banner even while something runs or the
    // loader is up.
    if (status == ProjectStatus::handedOff)
        return Form::handOff;
    // A settled form needs all three signals quiet. A failed project whose retry is already
    // running has a failed status but isRunning true, and so gets the waiting view; once idle it
    // gets one of the two failure forms.
    if (!isRunning && !processing_status_view_detail::isWorkingStep(status) && !loaderUp)
        return insufficientContent ? Form::thinContent : Form::details;
    return Form::waiting;
}

// The stored message is finished text, perhaps written while the application ran in another
// language, so it is compared with the text of every language. The match is on the whole string; a
// message with anything added does not count.
bool ProcessingStatusView::isNoSpeechMessage(const QString &message)
{
    // The catalogue key of the no-speech text is its Chinese form; every other language is the catalogue's.
    static const QString key = u"没有识别到语音内容。"_s;
    if (message == key || message == TranscriptionError::noSpeech().description())
        return true;
    for (const AppLanguage language : AppLanguage::allCases()) {
        // Simplified Chinese is the key itself, which was compared above.
        if (language == AppLanguage::zhHans)
            continue;
        // A language without an entry falls back to the key, already known to differ, so a gap in
        // the catalogue cannot cause a match.
        if (StringBundle::catalogueText(key, language.toRaw()).value_or(key) == message)
            return true;
    }
    return false;
}

bool ProcessingStatusView::insufficientContent(const MeetingProject &project)
{
    if (project.status() != ProjectStatus::failed)
        return false;
    // A recognised no-speech message settles it for any kind of source; the transcript is looked
    // at for recordings alone.
    if (const std::optional<QString> error = project.errorMessage(); error && isNoSpeechMessage(*error))
        return true;
    if (project.sourceKind() != SourceKind::recording)
        return false;
    // One segment with visible text is enough to make this an ordinary failure. An empty
    // transcript skips the loop and counts as insufficient, as does one holding nothing but white
    // space.
    for (const TranscriptSegment &segment : project.transcript()) {
        if (!segment.text.trimmed().isEmpty())
            return false;
    }
    return true;
}

// The failure is placed by whether a transcript exists. Failed with one reads done, done, failed,
// pending for steps 1 to 4; failed without one reads done, failed, pending, pending.
ProcessingStatusView::StepState ProcessingStatusView::stepState(const MeetingProject &project, int step)
{
    const ProjectStatus status = project.status();
    switch (step) {
    case 1: return StepState::done;
    case 2:
        if (project.hasTranscript())
            return StepState::done;
        return status == ProjectStatus::failed ? StepState::failed : StepState::pending;
    case 3:
        if (status == ProjectStatus::completed)
            return StepState::done;
        if (status == ProjectStatus::failed)
            return project.hasTranscript() ? StepState::failed : StepState::pending;
        return StepState::pending;
    default: return status == ProjectStatus::completed ? StepState::done : StepState::pending;
    }
}

QWidget *ProcessingStatusView::handOffBanner()
{
    namespace d = processing_status_view_detail;
    QHBoxLayout *row = nullptr;
    QFrame *banner = d::banner(u"handOffBanner"_s, row);
    row->addWidget(d::symbol(u"arrow.triangle.2.circlepath"_s, themeBrandColor().color()), 0, Qt::AlignVCenter);
    row->addWidget(detailLabel(continuedElsewhereText(m_project), 14, FontWeight::regular, secondaryTextColor().color()),
                   1);
    row->addSpacing(8);
    // The button needs a store to work on as well as a hand-off that looks stale; otherwise the
    // banner is text alone.
    if (m_context && handoffLooksStale(m_project)) {
        // The helper gets an empty action, so its own handler does nothing and the connection
        // below does the work.
        StyledButton *here = d::button(false, bilingualText(u"用这台的内容出总结"_s, u"Summarize What's Here"),
                                       u"summarizeHereButton"_s, {}, this);
        here->setToolTip(bilingualText(
            u"完整版本一直没有从另一台设备传来时，用这台设备上的内容生成 AI 总结。"_s,
            u"If the full version never arrives from the other device, make an AI summary from what this device has."));
        connect(here, &QAbstractButton::clicked, this, [this] {
            if (m_context)
                summarizeHandedOffHere(m_project, *m_context);
        });
        row->addWidget(here, 0, Qt::AlignVCenter);
    }
    return banner;
}

QWidget *ProcessingStatusView::thinContentBanner()
{
    namespace d = processing_status_view_detail;
    QHBoxLayout *row = nullptr;
    QFrame *banner = d::banner(u"thinContentBanner"_s, row);
    QLabel *mark = d::symbol(u"waveform.slash"_s, secondaryTextColor().color());
    mark->setContentsMargins(0, 1, 0, 0);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(detailLabel(appLocalized(u"内容不足，无法生成总结"_s), 15, FontWeight::semibold,
                              primaryTextColor().color()));
    column->addWidget(detailLabel(appLocalized(u"这段录音里没有识别到足够的内容。"_s), 13, FontWeight::regular,
                              secondaryTextColor().color()));
    // The stretch lets the texts take the row's remaining width beside the symbol.
    row->addLayout(column, 1);
    return banner;
}

QWidget *ProcessingStatusView::detailsCard()
{
    namespace d = processing_status_view_detail;
    const ProjectStatus status = m_project.status();
    auto *card = new QFrame;
    card->setObjectName(u"detailsCard"_s);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    // These defaults stand for a status not named below. An imported project changes the title but
    // keeps the gear.
    QString title = u"正在处理"_s;
    QString image = u"gearshape.2"_s;
    if (status == ProjectStatus::completed) {
        title = u"处理完成"_s;
        image = u"checkmark.circle"_s;
    } else if (status == ProjectStatus::failed) {
        title = u"处理失败"_s;
        image = u"exclamationmark.triangle"_s;
    } else if (status == ProjectStatus::imported) {
        title = u"等待处理"_s;
    }
    auto *label = new SectionLabel(appLocalized(title), image);
    label->setObjectName(u"statusTitle"_s);
    layout->addWidget(label, 0, Qt::AlignLeft);

    auto *steps = new QVBoxLayout;
    steps->setSpacing(12);
    for (int step = 1; step <= 4; ++step) {
        const StepState state = stepState(m_project, step);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        QLabel *mark = nullptr;
        switch (state) {
        case StepState::done: mark = d::symbol(u"checkmark.circle.fill"_s, QColor(52, 199, 89), 14); break;
        case StepState::failed: mark = d::symbol(u"xmark.circle.fill"_s, dangerColor().color(), 14); break;
        case StepState::pending: mark = d::symbol(u"circle"_s, secondaryTextColor().color(), 14); break;
        }
        // Overrides the width of 22 set by the helper, to suit the smaller 14-pixel marks.
        mark->setFixedWidth(20);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        QLabel *name = detailLabel(d::stepTitle(m_project, step), 11, FontWeight::regular,
                               state == StepState::pending ? secondaryTextColor().color() : primaryTextColor().color());
        // The steps are named "step1" to "step4", by number and not by their translated text.
        name->setObjectName(u"step%1"_s.arg(step));
        row->addWidget(name, 1);
        steps->addLayout(row);
    }
    layout->addLayout(steps);

    const std::optional<QString> error = m_project.errorMessage();
    // The notice needs the message as well as the failed status, since it is built around that
    // text.
    if (status == ProjectStatus::failed && error) {
        QColor fill = dangerColor().color();
        fill.setAlphaF(0.08);
        QFrame *notice = d::panel(u"failureNotice"_s, fill, 10, QMargins(12, 12, 12, 12));
        auto *column = new QVBoxLayout(notice);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(d::symbol(u"exclamationmark.triangle.fill"_s, dangerColor().color(), 13), 0, Qt::AlignTop);
        QLabel *message = detailLabel(*error, 12, FontWeight::regular, dangerColor().color());
        message->setObjectName(u"errorMessage"_s);
        line->addWidget(message, 1);
        column->addLayout(line);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        // The label tells the user whether transcription is already behind them; the callback is
        // the same onStart in both cases.
        StyledButton *retry = d::button(true, appLocalized(m_project.hasTranscript() ? u"重试 AI 总结"_s : u"重试"_s),
                                        u"retryButton"_s, m_actions.onStart, this);
        retry->setSymbolName(u"arrow.clockwise"_s);
        applyAppFont(retry, 11, FontWeight::regular);
        buttons->addWidget(retry);
        // The choice rests on the wording of the message: "API Key" in exactly this case, or "401"
        // anywhere in it, adds the Settings button. Rewording such errors would make the button
        // disappear.
        if (error->contains(u"API Key"_s) || error->contains(u"401"_s)) {
            StyledButton *settings = d::button(false, appLocalized(u"打开设置"_s), u"settingsButton"_s,
                                               m_actions.onOpenSettings, this);
            applyAppFont(settings, 11, FontWeight::regular);
            buttons->addWidget(settings);
        }
        buttons->addStretch();
        column->addLayout(buttons);
        layout->addWidget(notice);
    } else if (status == ProjectStatus::imported) {
        auto *start = new QVBoxLayout;
        start->setSpacing(8);
        // The message is optional; without one the Start button stands alone.
        if (const std::optional<QString> message = m_project.statusMessage()) {
            QLabel *line = detailLabel(*message, 12, FontWeight::regular, secondaryTextColor().color());
            line->setObjectName(u"statusMessage"_s);
            start->addWidget(line);
        }
        StyledButton *go = d::button(true, appLocalized(u"开始处理"_s), u"startButton"_s, m_actions.onStart, this);
        go->setSymbolName(u"play.fill"_s);
        start->addWidget(go, 0, Qt::AlignLeft);
        layout->addLayout(start);
    }
    return card;
}

QWidget *ProcessingStatusView::waitingView()
{
    namespace d = processing_status_view_detail;
    // There may be no coordinator, so the pointer is tested before its waiting list is read.
    const ProcessingCoordinator *coordinator = ProcessingCoordinator::current();
    const SummaryWaitState wait =
        summaryWaitState(m_project, coordinator, NotificationOpenRequest::shared().awaiting());
    // These two states return early with a skeleton that has neither the loader nor the buttons
    // below.
    if (wait == SummaryWaitState::readyLoading || wait == SummaryWaitState::fetching) {
        auto *skeleton = new SummarySkeleton(summaryWaitText(wait));
        skeleton->setObjectName(u"summarySkeleton"_s);
        skeleton->setContentsMargins(0, 24, 0, 24);
        return skeleton;
    }
    QString title;
    // Read once: it picks the title and decides whether the heading follows the project.
    const bool transcribing = m_project.status() == ProjectStatus::transcribing;
    // The transcriber's own progress ("Uploading and transcribing 00:30:00 / 03:00:00"), as the card shows it.
    const auto transcribingTitle = [project = &m_project] {
        return project->statusMessage().value_or(appLocalized(u"正在转录…"_s));
    };
    // The order sets the priority: transcription comes before a place in the coordinator's waiting
    // list, and that before a summary being made on another device.
    if (transcribing)
        title = transcribingTitle();
    else if (coordinator && coordinator->waiting().contains(m_project.id()))
        title = bilingualText(u"准备总结…"_s, u"Preparing summary…");
    else if (wait == SummaryWaitState::otherDevice)
        title = bilingualText(u"正在另一台设备上总结…"_s, u"Being summarized on another device…");
    else
        title = appLocalized(u"正在生成 AI 总结…"_s);

    auto *view = new QWidget;
    view->setObjectName(u"workingView"_s);
    view->setMinimumHeight(320);
    auto *layout = new QVBoxLayout(view);
    layout->setSpacing(8);
    layout->addStretch();
    auto *loader = new PelkoLoader(112);
    loader->setObjectName(u"workingLoader"_s);
    layout->addWidget(loader, 0, Qt::AlignHCenter);
    QLabel *heading = detailLabel(title, 17, FontWeight::semibold, primaryTextColor().color());
    heading->setObjectName(u"workingTitle"_s);
    heading->setAlignment(Qt::AlignHCenter);
    if (transcribing) {
        // The heading is the context object, so the connection goes with it and the handler cannot
        // reach a deleted label. Other properties are ignored; if the message is cleared, the
        // general text returns.
        connect(&m_project, &StoredRecord::changed, heading, [heading, transcribingTitle](int property) {
            if (property == int(MeetingProject::Property::statusMessage))
                heading->setText(transcribingTitle());
        });
    }
    layout->addWidget(heading);
    QLabel *line = detailLabel(appLocalized(u"这需要几分钟。你可以先回主页做别的事，完成后会自动出现在列表里。"_s), 14,
                           FontWeight::regular, secondaryTextColor().color());
    line->setAlignment(Qt::AlignHCenter);
    layout->addWidget(line);
    auto *extra = new QHBoxLayout;
    extra->setContentsMargins(0, 10, 0, 0);
    extra->setSpacing(10);
    extra->addStretch();
    // The Home button appears only when there is a callback for it, while Stop is shown in any
    // case.
    if (m_actions.onGoHome)
        extra->addWidget(d::button(true, appLocalized(u"回到主页"_s), u"goHomeButton"_s, m_actions.onGoHome, this));
    extra->addWidget(d::button(false, appLocalized(u"停止处理"_s), u"stopButton"_s, m_actions.onCancel, this));
    extra->addStretch();
    layout->addLayout(extra);
    // Matches the stretch at the top, which keeps the group centred when the view is taller than
    // its content.
    layout->addStretch();
    return view;
}

} // namespace pelko
