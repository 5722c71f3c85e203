/*
 * Works out the loading mark's outline from time alone. position() turns seconds into a phase,
 * stage() turns the phase into head, tail, bend, width and check weight, and frame() walks from
 * tail to head, takes a point and heading for each sample from centrelineAt() and offsets it to
 * both sides. The braking, fading and shrinking of the check ending apply only when laps and
 * finishAt are both set. curl() supplies the path that blends the ring into the check and is run
 * only once the check has weight.
 */
#include "ui/onboarding/pelko_loader_motion.h"

#include <QPointF>
#include <algorithm>
#include <cmath>

namespace pelko {

// The finishing curve both ways from the check's lowest point; empty while the check has no weight.
struct PelkoLoaderMotion::Curves {
    // Sample i lies 4 × i units behind the lowest point, so the index grows against the track
    // position.
    std::vector<P> backward;
    std::vector<P> forward;
};

namespace pelko_loader_motion_detail {

// Half-widths: the stem of the L, the narrowing along its corner, the moving ribbon before and after the
// half-way phase, and the ring.
constexpr double kStemHalfWidth = 100.5;
constexpr double kCornerNarrowing = 6;
constexpr double kEarlyHalfWidth = 97.5;
constexpr double kLateHalfWidth = 70;
constexpr double kRingHalfWidth = 47;
// The check's bend: radius 84, easing to straight over 28 units around its end.
constexpr double kCheckRadius = 84;
constexpr double kShortArm = 172;
// The corner centre of the L and its outer rounded-rectangle corner.
constexpr double kCornerX = -24.5;
constexpr double kCornerY = 138;
constexpr double kTiny = 1e-6;

PelkoLoaderMotion::P lerp(const PelkoLoaderMotion::P &a, const PelkoLoaderMotion::P &b, double f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.th + (b.th - a.th) * f};
}

} // namespace pelko_loader_motion_detail

PelkoLoaderMotion PelkoLoaderMotion::finishing(double elapsed)
{
    const double phase = (elapsed - 0.4) * 1.5;
    PelkoLoaderMotion motion;
    // endPhase() is laps + 0.474, so rounding phase + 0.376 up leaves at least 0.85 turns for
    // braking. A finish at 5 s has phase 6.9, which gives ceil(7.276) = 8 laps, an end phase of
    // 8.474 and 1.574 turns to run. An early finish takes the minimum of 3 and can have more than
    // 1.85 turns left.
    motion.laps = std::max(3.0, std::ceil(phase + 0.85 - 0.35 - kEndOffset));
    motion.finishAt = elapsed;
    return motion;
}

double PelkoLoaderMotion::clamp01(double v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}

// Flat at both ends, which keeps blends free of jolts. The input is not limited here, so callers
// clamp first: smooth(2) would be -4.
double PelkoLoaderMotion::smooth(double u)
{
    return u * u * (3 - 2 * u);
}

double PelkoLoaderMotion::ease(double x)
{
    if (!(x > 0))
        return 0;
    // The integral of a smoothly rising speed up to x = 0.7, then full speed. The ramp covers only
    // 0.35 turns, so from there on the result is x - 0.35; endPhase() adds that 0.35 back.
    const double u = std::min(x / 0.7, 1.0);
    return 0.7 * (u * u * u - u * u * u * u / 2) + std::max(x - 0.7, 0.0);
}

double PelkoLoaderMotion::endPhase() const
{
    return laps ? *laps + 0.35 + kEndOffset : kUnsetEnd;
}

double PelkoLoaderMotion::anchor() const
{
    return (laps ? *laps : kUnsetEnd) * C + s0;
}

double PelkoLoaderMotion::duration() const
{
    if (!laps || !finishAt)
        return 0.74;
    const double d = (*finishAt - 0.4) * 1.5;
    // Turns left beyond the minimum of 0.85. With 1.574 turns to run g is 0.724 and the braking
    // takes about 0.87 s; it never takes more than 0.92 s.
    const double g = endPhase() - d - 0.85;
    return g >= 0 ? 0.74 + 0.18 * std::min(g, 1.0) : 0.74;
}

double PelkoLoaderMotion::position(double t) const
{
    if (std::isnan(t))
        t = 0;
    if (!laps || !finishAt || t <= *finishAt)
        return (t - 0.4) * 1.5;
    // A cubic from the running speed at the finish to rest on the end phase.
    const double d = (*finishAt - 0.4) * 1.5;
    const double e = endPhase() - d;
    const double dur = duration();
    const double u = std::min((t - *finishAt) / dur, 1.0);
    // At u = 0 only the last term has a slope, and it equals the running speed of 1.5 turns a
    // second, so the braking starts without a jerk. At u = 1 both terms are flat and the sum is
    // the end phase, where the capped u holds it.
    return d + e * smooth(u) + 1.5 * dur * u * (1 - u) * (1 - u);
}

double PelkoLoaderMotion::opacity(double t) const
{
    double fade = 1;
    if (laps && finishAt) {
        // The check stands for 0.2 s before it goes. scale() works out the same instant, and the
        // two must agree for shrinking and fading to run together.
        const double rest = *finishAt + duration() + 0.2;
        fade = 1 - smooth(clamp01((t - rest) / 0.3));
    }
    return smooth(clamp01(t / 0.2)) * fade;
}

double PelkoLoaderMotion::scale(double t) const
{
    if (!laps || !finishAt)
        return 1;
    const double rest = *finishAt + duration() + 0.2;
    return 1 - 0.08 * smooth(clamp01((t - rest) / 0.3));
}

double PelkoLoaderMotion::length(double x) const
{
    const double head = kStillHead + C * ease(x);
    // The tail follows the head 0.25 of a phase later, which stretches the ribbon by up to 495.6
    // units. With the 330 added it reaches about 1979, just under one circumference, before the
    // next line shortens it towards 580.
    double l = head - C * ease(x - 0.25) + 330 * smooth(clamp01((x - 0.68) / 0.55));
    l += smooth(clamp01((x - 1.22) / 1.15)) * (580 - l);
    const double w = clamp01((endPhase() - x) * C / 1250);
    l += (1 - smooth(w)) * (kCheckLength - l);
    return l;
}

PelkoLoaderMotion::Stage PelkoLoaderMotion::stage(double x) const
{
    namespace detail = pelko_loader_motion_detail;
    if (std::isnan(x))
        x = 0;
    Stage stage;
    stage.phase = x;
    stage.head = kStillHead + C * ease(x);
    stage.tail = std::max(stage.head - length(x), 0.0);
    stage.span = stage.head - stage.tail;
    const double end = endPhase();
    stage.remaining = (end - x) * C;
    stage.checkWeight = 1 - smooth(clamp01(stage.remaining / 1250));
    stage.ringFactor = smooth(clamp01((x - 0.25) / 0.9)) * smooth(clamp01(stage.remaining / 1150));
    stage.bend = smooth(clamp01(2 * x));
    // The base width changes here from 97.5 to 70 without a visible jump: with at least 3 laps the
    // ring factor is 1 at the half-way phase, so w0 is 47 with either base.
    stage.lateHalf = x > end / 2;
    const double base = stage.lateHalf ? detail::kLateHalfWidth : detail::kEarlyHalfWidth;
    stage.w0 = base + stage.ringFactor * (detail::kRingHalfWidth - base);
    return stage;
}

std::vector<PelkoLoaderMotion::P> PelkoLoaderMotion::curl(double direction, double reach, double weight)
{
    namespace detail = pelko_loader_motion_detail;
    const double a = direction < 0 ? -1 : 1;
    std::vector<P> samples;
    samples.reserve(size_t(std::ceil(reach / kSampleStep)) + 1);
    // Weight 0 gives the ring's lowest point and curvature, weight 1 the check's; values between
    // mix both, so the ring bends over gradually.
    double x = -102 * weight;
    double y = 315.5 - 150 * weight;
    double heading = 0;
    double travelled = 0;
    for (;;) {
        samples.push_back({x, y, heading});
        // Signed distance at the middle of the step. Curvature and heading are both taken there,
        // which keeps the 4-unit steps close to the true curve.
        const double m = travelled + 2 * a;
        double check;
        if (m > 0) {
            // On the full check each arm turns by 70.4 / 84 = 0.838 rad, about 48°. The easing is
            // centred on the end of the bend, so it leaves that angle unchanged.
            check = (1 - smooth(clamp01((m - kCheckBendLength + 14) / 28))) / detail::kCheckRadius;
        } else {
            const double n = -m - kCheckBendLength;
            const double r = (1 - smooth(clamp01((n + 14) / 28))) / detail::kCheckRadius;
            // Past the short arm the curve goes back to the ring.
            check = r + smooth(clamp01((n - detail::kShortArm) / 120)) * (1 / R - r);
        }
        const double kappa = 1 / R + weight * (check - 1 / R);
        const double mid = heading - 2 * a * kappa;
        x += kSampleStep * a * std::cos(mid);
        y += kSampleStep * a * std::sin(mid);
        heading -= kSampleStep * a * kappa;
        travelled += kSampleStep * a;
        if (std::abs(travelled) >= reach)
            break;
    }
    return samples;
}

double PelkoLoaderMotion::cornerBulge(double phi)
{
    namespace detail = pelko_loader_motion_detail;
    const double sine = std::sin(phi);
    const double cosine = std::cos(phi);
    // Distance from the corner centre to the rectangle edges x = -302.5 and y = 410; an edge met at a grazing
    // angle is left out.
    const double toBottom = sine >= detail::kTiny ? 272 / sine : 272 / detail::kTiny;
    const double toLeft = cosine >= detail::kTiny ? 278 / cosine : 278 / detail::kTiny;
    double dist = std::min(toBottom, toLeft);
    if (dist * cosine > 185 && dist * sine > 179) {
        // In the rounded corner: the far intersection with the circle of radius 93 around (-209.5, 317).
        const double g = 179 * sine + 185 * cosine;
        // 57617 is 185² + 179² - 93², from the equation of the ray with the circle; g is the
        // circle centre's distance along the ray.
        dist = g + std::sqrt(std::max(g * g - 57617, 0.0));
    }
    // Subtracts what the ribbon's outer side reaches by itself, 278 narrowing to 272, so the bulge
    // is 0 at both ends of the corner. At 45° the contour is about 350.3 away and the bulge is
    // 350.3 - 275 = 75.3.
    return dist - (278 - detail::kCornerNarrowing * phi / (kPi / 2));
}

PelkoLoaderMotion::P PelkoLoaderMotion::centrelineAt(const Stage &stage, const Curves &curves, double s) const
{
    if (s < 0)
        return {-202, -410, kPi / 2};
    if (s < kStemLength)
        return {-202, s - 410, kPi / 2};
    if (s < kCornerEnd) {
        const double phi = (s - kStemLength) / kCornerRadius;
        return {pelko_loader_motion_detail::kCornerX - kCornerRadius * std::cos(phi),
                pelko_loader_motion_detail::kCornerY + kCornerRadius * std::sin(phi), kPi / 2 - phi};
    }
    if (s < s0)
        return {s - s0, R, 0};
    const double delta = s - anchor();
    // The backward samples end 1996 units behind the lowest point, so this limit keeps the lookup
    // within them.
    if (stage.checkWeight > 0 && delta >= -1990 && !curves.forward.empty()) {
        const std::vector<P> &samples = delta < 0 ? curves.backward : curves.forward;
        const double q = std::abs(delta) / kSampleStep;
        // Stops at the last sample but one because i + 1 is read as well; with f capped at 1,
        // positions past the end stay on the last sample.
        const size_t i = size_t(std::min(double(samples.size() - 2), std::floor(q)));
        const double f = std::min(q - double(i), 1.0);
        return pelko_loader_motion_detail::lerp(samples[i], samples[i + 1], f);
    }
    const double run = s - s0;
    if (stage.bend >= 1) {
        const double angle = kPi / 2 - run / R;
        return {R * std::cos(angle), R * std::sin(angle), -run / R};
    }
    const double kappa = stage.bend / R;
    // A partly bent bar is an arc of radius R / bend touching the ring's lowest point. A straight
    // bar has no curvature to divide by.
    if (std::abs(kappa) < 1e-7)
        return {run, R, 0};
    return {std::sin(kappa * run) / kappa, R - (1 - std::cos(kappa * run)) / kappa, -kappa * run};
}

PelkoLoaderMotion::P PelkoLoaderMotion::centreline(double x, double s) const
{
    const Stage at = stage(x);
    Curves curves;
    // Built anew on each call, whereas frame() builds the curves once for all its samples.
    if (at.checkWeight > 0) {
        curves.backward = curl(-1, kBackwardSamples * kSampleStep, at.checkWeight);
        curves.forward = curl(1, kForwardSamples * kSampleStep, at.checkWeight);
    }
    return centrelineAt(at, curves, s);
}

PelkoLoaderMotion::Frame PelkoLoaderMotion::frame(double x) const
{
    namespace detail = pelko_loader_motion_detail;
    const Stage at = stage(x);
    x = at.phase;
    Curves curves;
    if (at.checkWeight > 0) {
        curves.backward = curl(-1, kBackwardSamples * kSampleStep, at.checkWeight);
        curves.forward = curl(1, kForwardSamples * kSampleStep, at.checkWeight);
    }
    std::vector<QPointF> left;
    std::vector<QPointF> right;
    left.reserve(kSamples);
    right.reserve(kSamples);
    const double tailCap = smooth(clamp01((x - 0.29) / 0.22));
    const double headCap = smooth(clamp01(x / 0.22));
    const double bulgeFade = std::pow(1 - smooth(clamp01((x - 0.29) / 0.4)), 1.5);
    const bool logoWidth = !at.lateHalf && !(at.ringFactor > 0.15);
    for (int i = 0; i < kSamples; ++i) {
        const double s = at.tail + i * at.span / (kSamples - 1);
        double w = at.w0;
        if (logoWidth) {
            // Close to the still L the ribbon keeps the logo's own width: wider on the stem, narrowing round
            // the corner.
            const double q = s < 0 ? -kStemLength / kCornerLength
                                   : (std::min(s, kStillHead) - kStemLength) / kCornerLength;
            double logo = q >= 0 ? detail::kStemHalfWidth - detail::kCornerNarrowing * std::min(q, 1.0)
                                 : detail::kStemHalfWidth;
            logo += at.ringFactor * (detail::kRingHalfWidth - logo);
            // Runs from the logo's width at ring factor 0 to exactly w0 at 0.15, where this branch
            // stops applying.
            w = logo + (at.w0 - logo) * at.ringFactor / 0.15;
        }
        double bulge = 0;
        const double onCorner = (s - kStemLength) / kCornerLength;
        if (onCorner > 0 && onCorner < 1 && !at.lateHalf)
            bulge = cornerBulge(onCorner * kPi / 2) * bulgeFade;
        // A cap of 0 leaves the square ends of the still L; a cap of w makes them fully round.
        const double cap = (i < (kSamples - 1) / 2 ? tailCap : headCap) * w;
        const double toEnd = double(std::min(i, kSamples - 1 - i)) / (kSamples - 1) * at.span;
        // Within `cap` of an end the half-width follows a quarter circle: with w and cap at 47 it
        // is 0 at the tip, 40.7 halfway and 47 where the cap ends.
        if (cap > toEnd)
            w = w - cap + std::sqrt(std::max(cap * cap - (cap - toEnd) * (cap - toEnd), 0.0));
        const P n = centrelineAt(at, curves, s);
        const double sine = std::sin(n.th);
        const double cosine = std::cos(n.th);
        // Only the left side gets the bulge, as it is the outer side of the L: on the stem it lies
        // at x = -202 - 100.5 = -302.5.
        left.emplace_back(n.x - (bulge + w) * sine, n.y + (bulge + w) * cosine);
        right.emplace_back(n.x + w * sine, n.y - w * cosine);
    }
    Frame frame;
    frame.path.reserve(2 * kSamples + 1);
    frame.path.moveTo(left.front());
    for (int i = 1; i < kSamples; ++i)
        frame.path.lineTo(left[size_t(i)]);
    for (int i = kSamples - 1; i >= 0; --i)
        frame.path.lineTo(right[size_t(i)]);
    frame.path.closeSubpath();
    frame.trail = std::clamp((at.tail - s0) / R, 0.0, 2 * kPi);
    // Full strength until 1600 units before the end and gone at 500, so no track is left behind
    // the finished check.
    frame.trailOpacity = 0.14 * smooth(clamp01((at.remaining - 500) / 1100));
    return frame;
}

} // namespace pelko
