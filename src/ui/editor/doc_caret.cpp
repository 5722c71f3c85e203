/*
 * Paints a blinking caret on a child widget that wakes itself up when its look has to change.
 * place() restarts the blink and books the first step(), which works out the opacity from the time
 * since then, repaints if it differs and books the next one. This chain runs until hideCaret()
 * drops the pending call.
 */
#include "ui/editor/doc_caret.h"

#include <QPainter>
#include <cmath>

namespace pelko {
namespace doc_caret_detail {

// Paired by index with the values below. The times must rise from 0 to 1, since blinkOpacity()
// divides by the gap between neighbours.
constexpr std::array<double, 5> kKeyTimes{0, 0.45, 0.5, 0.95, 1};
constexpr std::array<double, 5> kValues{1, 1, 0, 0, 1};
// Frames during a fade.
constexpr Milliseconds kFrame{17};

} // namespace doc_caret_detail

DocCaret::DocCaret(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

qreal DocCaret::blinkOpacity(Milliseconds elapsed)
{
    using namespace doc_caret_detail;
    if (elapsed < kSolid)
        return 1;
    const double phase = double((elapsed - kSolid).count() % kPeriod.count()) / double(kPeriod.count());
    for (size_t i = 1; i < kKeyTimes.size(); ++i) {
        if (phase <= kKeyTimes[i]) {
            // For example, 1003 ms after a restart is 503 ms into the period, a phase of about
            // 0.475. That is 0.49 of the way through the first fade, so the opacity is about 0.51.
            const double t = (phase - kKeyTimes[i - 1]) / (kKeyTimes[i] - kKeyTimes[i - 1]);
            return kValues[i - 1] + (kValues[i] - kValues[i - 1]) * t;
        }
    }
    return 1;
}

void DocCaret::place(const QRectF &rect, const QColor &color)
{
    m_color = color;
    setGeometry(QRect(int(std::lround(rect.x())), int(std::lround(rect.y())), int(std::lround(rect.width())),
                      int(std::lround(rect.height()))));
    m_start = Clock::shared().monotonicNow();
    m_opacity = 1;
    show();
    raise();
    update();
    m_next = Clock::shared().callAfter(kSolid, this, [this] { step(); });
}

void DocCaret::hideCaret()
{
    m_next.reset();
    hide();
}

void DocCaret::step()
{
    using namespace doc_caret_detail;
    const Milliseconds elapsed = Clock::shared().monotonicNow() - m_start;
    const qreal opacity = blinkOpacity(elapsed);
    if (opacity != m_opacity) {
        m_opacity = opacity;
        update();
    }
    // Sleep through the steady stretches; step frame by frame only through a fade.
    const qint64 inPeriod = (elapsed - kSolid).count() % kPeriod.count();
    // Turns a key time into milliseconds: the fades begin at 477 and 1007, and the dark stretch at
    // 530. A step at 530 therefore sleeps for 477 ms.
    const auto at = [](double keyTime) { return qint64(std::lround(keyTime * double(kPeriod.count()))); };
    qint64 wait = kFrame.count();
    if (inPeriod < at(kKeyTimes[1]))
        wait = at(kKeyTimes[1]) - inPeriod;
    else if (inPeriod >= at(kKeyTimes[2]) && inPeriod < at(kKeyTimes[3]))
        wait = at(kKeyTimes[3]) - inPeriod;
    m_next = Clock::shared().callAfter(Milliseconds(std::max<qint64>(wait, 1)), this, [this] { step(); });
}

void DocCaret::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(rect()), 1, 1);
}

} // namespace pelko
