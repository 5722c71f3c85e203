/*
 * Works out which kind of wait a missing summary is in, gives the line of text for it, and
 * provides two progress widgets. In SummarySkeleton a timeline asks the bars to repaint, and they
 * call back for an opacity computed from the clock; the timeline runs only while the widget is
 * visible and motion is allowed. SyncProgressLine follows the sync engine's pull progress instead,
 * rewriting its label on each change and hiding itself while there is no pull.
 */
#include "ui/editor/summary_status_views.h"
#include "platform/reduce_motion.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "model/meeting_project.h"
#include "model/project_status.h"
#include "processing/processing_coordinator.h"
#include "sync/sync_engine.h"
#include "ui/kit/animation_timeline.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

// The order of the checks is the rule: a finished summary wins over work still listed here, and
// fetching wins over a task with the same id. An id in both fetching() and tasks() is therefore
// reported as fetching.
SummaryWaitState summaryWaitState(ProjectStatus status, bool hasSummary, const QUuid &id, const QSet<QUuid> &awaiting,
                                  const QSet<QUuid> &summarizedOnServer, const ProcessingCoordinator *coordinator)
{
    if (status.value() != ProjectStatus::analyzing || hasSummary)
        return SummaryWaitState::none;
    if (awaiting.contains(id) || summarizedOnServer.contains(id))
        return SummaryWaitState::readyLoading;
    // With no coordinator, local work cannot be told from work elsewhere, so the general state is
    // used.
    if (!coordinator)
        return SummaryWaitState::summarizing;
    if (coordinator->fetching().contains(id))
        return SummaryWaitState::fetching;
    return coordinator->tasks().contains(id) ? SummaryWaitState::summarizing : SummaryWaitState::otherDevice;
}

SummaryWaitState summaryWaitState(const MeetingProject &project, const ProcessingCoordinator *coordinator,
                                  const QSet<QUuid> &awaiting)
{
    return summaryWaitState(project.status(), project.summaryData().has_value(), project.id(), awaiting,
                            SyncEngine::shared().summarizedOnServer(), coordinator);
}

QString summaryWaitText(SummaryWaitState state)
{
    switch (state) {
    case SummaryWaitState::fetching:
        return bilingualText(u"正在取回总结…"_s, u"Fetching the summary…");
    case SummaryWaitState::otherDevice:
        return bilingualText(u"正在另一台设备上总结…"_s, u"Being summarized on another device…");
    case SummaryWaitState::summarizing:
        return bilingualText(u"正在总结…"_s, u"Summarizing…");
    // Both states fall through to the loading text, so a caller has to test for none itself before
    // showing anything.
    case SummaryWaitState::readyLoading:
    case SummaryWaitState::none:
        break;
    }
    return bilingualText(u"总结已完成，正在加载…"_s, u"Summary is ready. Loading…");
}

namespace summary_status_views_detail {

// One item of the placeholder block: a bar of a height, corner radius and share of the width, or (width 0) a gap.
struct SkeletonBar {
    // Heights and radii are in pixels. The gap entry is 6 high with the usual spacing of 10 on
    // both sides, which leaves 26 between the two groups.
    qreal height;
    qreal radius;
    qreal widthShare;
};

constexpr std::array<SkeletonBar, 8> kSkeletonBars{{
    {16, 8, 0.42},
    {11, 5.5, 1.0},
    {11, 5.5, 0.94},
    {11, 5.5, 0.70},
    {6, 0, 0},
    {14, 7, 0.36},
    {11, 5.5, 0.98},
    {11, 5.5, 0.82},
}};
constexpr qreal kBarSpacing = 10;

// Paints the bars at the owner's current opacity. It is created in the owner's initialiser list,
// before the owner is complete, so the constructor may store the reference but not call through
// it.
class SkeletonBars : public QWidget
{
public:
    explicit SkeletonBars(const SummarySkeleton &skeleton, QWidget *parent) : QWidget(parent), m_skeleton(skeleton)
    {
        // Must match how far paintEvent advances: the entries add up to 91 and the seven spacings
        // to 70, so the widget is 161 high.
        qreal height = kBarSpacing * (kSkeletonBars.size() - 1);
        for (const SkeletonBar &bar : kSkeletonBars)
            height += bar.height;
        setFixedHeight(static_cast<int>(std::ceil(height)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Multiplies with the brush's own 0.22, so at opacity 0.5 the bars are drawn at 0.11.
        painter.setOpacity(m_skeleton.barsOpacity());
        painter.setPen(Qt::NoPen);
        painter.setBrush(secondaryTextColor().withOpacity(0.22).color());
        qreal y = 0;
        for (const SkeletonBar &bar : kSkeletonBars) {
            if (bar.widthShare > 0)
                painter.drawRoundedRect(QRectF(0, y, width() * bar.widthShare, bar.height), bar.radius, bar.radius);
            // Gaps advance y as well, though nothing is drawn for them.
            y += bar.height + kBarSpacing;
        }
    }

private:
    const SummarySkeleton &m_skeleton;
};

// A label in the secondary colour that follows the look.
QLabel *secondaryLabel(qreal size, FontWeight weight, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    new AppFontModifier(label, size, weight);
    const auto recolour = [label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, secondaryTextColor().color());
        label->setPalette(palette);
    };
    recolour();
    // A palette holds a fixed colour, so it must be set again when the look changes. The label is
    // the context object, which ends the connection when the label is destroyed.
    QObject::connect(&Appearance::shared(), &Appearance::colorSchemeChanged, label, recolour);
    return label;
}

} // namespace summary_status_views_detail

namespace status_detail = summary_status_views_detail;

SummarySkeleton::SummarySkeleton(const QString &text, QWidget *parent)
    : QWidget(parent), m_loader(new PelkoLoader(20, this)),
      m_label(status_detail::secondaryLabel(13, FontWeight::semibold, this)),
      m_bars(new status_detail::SkeletonBars(*this, this)), m_timeline(new AnimationTimeline(kFramesPerSecond, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_loader, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    column->addLayout(row);
    column->addWidget(m_bars);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One element for assistive technology: the line says it all.
    m_loader->setAccessibleName(QString());
    m_bars->setAccessibleName(QString());
    setText(text);
    // Repaints the bars alone on each frame; the label and the row's layout are left untouched.
    connect(m_timeline, &AnimationTimeline::frame, m_bars, qOverload<>(&QWidget::update));
    updatePause();
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

QString SummarySkeleton::text() const
{
    return m_label->text();
}

void SummarySkeleton::setText(const QString &text)
{
    m_label->setText(text);
    // The visible line and the name read to assistive technology must stay the same, so text
    // changes go through here.
    setAccessibleName(text);
}

void SummarySkeleton::setReduceMotion(bool reduceMotion)
{
    // Set before the calls below, because updatePause() and the bars' opacity both read it.
    m_reduceMotion = reduceMotion;
    m_loader->setReduceMotion(reduceMotion);
    updatePause();
    // A paused timeline sends no more frames, so this repaint is what brings the bars to their
    // steady opacity.
    m_bars->update();
}

qreal SummarySkeleton::pulseOpacity(double seconds, bool reduceMotion)
{
    // Swings between 0.25 and 0.75, one cycle taking 2π / 2.4, about 2.6 seconds. The still value
    // 0.5 is the middle of the swing.
    return reduceMotion ? 0.5 : 0.5 + 0.25 * std::sin(2.4 * seconds);
}

qreal SummarySkeleton::barsOpacity() const
{
    // Uses absolute time rather than time since showing, so the pulse does not restart after a
    // pause and skeletons shown together stay in step.
    return pulseOpacity(Clock::shared().now().timeIntervalSinceReferenceDate(), m_reduceMotion);
}

bool SummarySkeleton::isPulsing() const
{
    return m_timeline->isRunning();
}

void SummarySkeleton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updatePause();
}

void SummarySkeleton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updatePause();
}

void SummarySkeleton::updatePause()
{
    // Run again from the show and hide events, since visibility is half of the condition. During
    // construction the widget is not yet visible, so the timeline starts out paused.
    m_timeline->setPaused(m_reduceMotion || !isVisible());
}

SyncProgressLine::SyncProgressLine(QWidget *parent) : SyncProgressLine(SyncEngine::shared(), parent) {}

// Keeps a reference to the engine, which must outlive this widget.
SyncProgressLine::SyncProgressLine(SyncEngine &sync, QWidget *parent)
    : QWidget(parent), m_sync(sync), m_label(status_detail::secondaryLabel(12.5, FontWeight::medium, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(8);
    row->addWidget(new PelkoLoader(20, this), 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    connect(&m_sync, &SyncEngine::pullProgressChanged, this, &SyncProgressLine::refresh);
    // Sets text and visibility at once, without waiting for the first change signal.
    refresh();
}

QString SyncProgressLine::label(qint64 done, std::optional<qint64> total)
{
    const QString received = QString::number(done);
    // A missing or zero total gives the count alone, which avoids a line like "12/0". 12 without a
    // total reads "Syncing, 12 received…", and 12 of 300 reads "Syncing 12/300".
    if (!total || *total < 1)
        return bilingualText(u"正在同步，已收到 "_s + received + u" 条…"_s,
                             LocalizedText(u"Syncing, %@ received…"_s, {received}));
    const QString announced = QString::number(*total);
    return bilingualText(u"正在同步 "_s + received + u'/' + announced,
                         LocalizedText(u"Syncing %@/%@"_s, {received, announced}));
}

QString SyncProgressLine::text() const
{
    // The label keeps its last text after a pull ends, so the engine is asked whether that text
    // still applies.
    return m_sync.pullProgress() ? m_label->text() : QString();
}

void SyncProgressLine::refresh()
{
    const std::optional<PullProgress> &progress = m_sync.pullProgress();
    if (progress)
        m_label->setText(label(progress->done, progress->total));
    // Only undo our own hiding, so a line made without a parent does not pop up as a window.
    if (!progress) {
        hide();
        // Remembers that the hiding was done here. A line created during a pull never sets this,
        // so its visibility is left to its parent or creator.
        m_hiddenForNoPull = true;
    } else if (std::exchange(m_hiddenForNoPull, false)) {
        show();
    }
}

} // namespace pelko
