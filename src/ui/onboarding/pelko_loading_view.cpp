/*
 * Shows the loading mark with optional texts and an extra widget below it, and signals when the
 * whole appears or goes. The text opacity is computed from the clock and three fields: where the
 * fade started, where it leads and when it began. fadeTexts() sets them on the first showing and
 * whenever `finished` changes; a timeline then calls applyTextOpacity() until the target is
 * reached. The view counts as gone once the loader's ending has played or the view is hidden,
 * whichever comes first.
 */
#include "ui/onboarding/pelko_loading_view.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "ui/kit/accessible_notice.h"
#include "ui/kit/animation_timeline.h"
#include "ui/kit/app_font.h"
#include "ui/kit/spring.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QGraphicsOpacityEffect>
#include <QHideEvent>
#include <QShowEvent>
#include <QStringList>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace pelko {
namespace pelko_loading_view_detail {

double secondsNow()
{
    return std::chrono::duration<double>(Clock::shared().preciseMonotonicNow()).count();
}

QLabel *textLabel(const QString &text, qreal size, FontWeight weight, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    new AppFontModifier(label, size, weight);
    return label;
}

} // namespace pelko_loading_view_detail

// The loader and m_texts are made without a parent and get this view as theirs when the column
// takes them. m_textsOpacity is built from m_texts, so m_texts has to be declared before it in the
// class.
PelkoLoadingView::PelkoLoadingView(const QString &title, const QString &text, QWidget *extra, QWidget *parent)
    : QWidget(parent)
    , m_loader(new PelkoLoader(kLoaderSize))
    , m_texts(new QWidget)
    , m_textsOpacity(new QGraphicsOpacityEffect(m_texts))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(14);
    // Centred in all the space given; the texts take the full width so that they wrap only where they must.
    column->addStretch(1);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    column->addWidget(m_texts);
    column->addStretch(1);

    auto *texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(8);
    if (!title.isEmpty()) {
        m_title = pelko_loading_view_detail::textLabel(title, 17, FontWeight::semibold, m_texts);
        texts->addWidget(m_title);
    }
    if (!text.isEmpty()) {
        m_text = pelko_loading_view_detail::textLabel(text, 14, FontWeight::regular, m_texts);
        QPalette palette = m_text->palette();
        palette.setColor(QPalette::WindowText, secondaryTextColor().color());
        m_text->setPalette(palette);
        texts->addWidget(m_text);
    }
    // Placed inside m_texts, so it fades and stops taking clicks together with the texts.
    if (extra)
        texts->addWidget(extra, 0, Qt::AlignHCenter);
    // Nothing to show under the loader: no gap for it either.
    m_texts->setVisible(m_title || m_text || extra);

    // A screen reader is told what the wait is for as it comes up; it reads as that notice while it holds the focus.
    QStringList said;
    for (const QString &part : {title, text})
        if (!part.isEmpty())
            said.append(part);
    accessible_notice::tell(this, said.isEmpty() ? bilingualText(u"正在加载"_s, u"Loading"_s) : said.join(u' '));

    // Transparent until the first showEvent() starts the fade in.
    m_textsOpacity->setOpacity(0);
    m_texts->setGraphicsEffect(m_textsOpacity);
    connect(m_loader, &PelkoLoader::onFinished, this, [this] { setShown(false); });
}

// Defined here because destroying m_fade needs the complete AnimationTimeline type.
PelkoLoadingView::~PelkoLoadingView() = default;

bool PelkoLoadingView::finished() const
{
    return m_loader->finished();
}

void PelkoLoadingView::setFinished(bool finished)
{
    if (finished == m_loader->finished())
        return;
    // Must come before fadeTexts(), which reads the loader's state to choose its target.
    m_loader->setFinished(finished);
    // Faded-out texts take no clicks.
    m_texts->setAttribute(Qt::WA_TransparentForMouseEvents, finished);
    fadeTexts();
}

bool PelkoLoadingView::success() const
{
    return m_loader->success();
}

void PelkoLoadingView::setSuccess(bool success)
{
    // Set this before setFinished(true), since the loader reads it as its ending starts.
    m_loader->setSuccess(success);
}

bool PelkoLoadingView::textsTakeClicks() const
{
    return !m_texts->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void PelkoLoadingView::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    // Stored before the signal, so a slot that calls back in sees the new state. A hide after the
    // ending has played changes nothing and emits nothing.
    m_shown = shown;
    Q_EMIT shownChanged(shown);
}

void PelkoLoadingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored after being minimised is not the view coming on screen.
    if (event->spontaneous())
        return;
    // m_appeared is not cleared on hiding, so showing the view again does not replay the fade in.
    if (!m_appeared) {
        m_appeared = true;
        fadeTexts();
    }
    setShown(true);
}

void PelkoLoadingView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    setShown(false);
}

double PelkoLoadingView::textOpacity() const
{
    // Taken from elapsed time rather than counted in frames, so late or dropped frames do not
    // lengthen the fade; the clamp holds the end value afterwards.
    const double progress = std::clamp((pelko_loading_view_detail::secondsNow() - m_fadeStart) / kTextFadeSeconds,
                                       0.0, 1.0);
    return m_fadeFrom + (m_fadeTo - m_fadeFrom) * easeInOutCurve().valueForProgress(progress);
}

void PelkoLoadingView::fadeTexts()
{
    const double target = m_appeared && !m_loader->finished() ? 1 : 0;
    // Has to be read before the target and start time change, as textOpacity() uses both. A fade
    // reversed at 0.6 therefore goes on from 0.6 instead of jumping.
    m_fadeFrom = textOpacity();
    m_fadeTo = target;
    m_fadeStart = pelko_loading_view_detail::secondsNow();
    if (m_fadeFrom == m_fadeTo) {
        m_fade.reset();
        applyTextOpacity();
        return;
    }
    // A reversed fade keeps the timeline that is already running.
    if (!m_fade) {
        m_fade = std::make_unique<AnimationTimeline>(PelkoLoader::kFramesPerSecond);
        connect(m_fade.get(), &AnimationTimeline::frame, this, &PelkoLoadingView::applyTextOpacity);
    }
    applyTextOpacity();
}

void PelkoLoadingView::applyTextOpacity()
{
    const double opacity = textOpacity();
    m_textsOpacity->setOpacity(opacity);
    // Frames may still arrive before the queued call runs and queue further ones; resetting an
    // empty m_fade does no harm.
    if (opacity == m_fadeTo && m_fade) {
        // Not from inside the timeline's own frame.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because a new fade may have started since the call was queued, and
                // it still needs the timeline. With `this` as context, the call is dropped if the
                // view is destroyed first.
                if (textOpacity() == m_fadeTo)
                    m_fade.reset();
            },
            Qt::QueuedConnection);
    }
}

} // namespace pelko
