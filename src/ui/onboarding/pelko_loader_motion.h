#pragma once
// The motion of the loading mark as pure functions of time: the logo's still "L" whose bar bends into a ring, the
// ribbon running round the ring and, on a success ending, decelerating into a check mark. Everything is computed
// in a design space of its own (y grows downward, the origin is the middle of the drawing); one turn of the ring
// is one unit of phase. The same inputs always give the same frame, and nothing is kept between frames.
#include <QPainterPath>
#include <numbers>
#include <optional>
#include <vector>

namespace pelko {

struct PelkoLoaderMotion {
    // One drawable frame.
    struct Frame {
        // The closed outline of the ribbon in design units: 201 left points from tail to head, then 201 right
        // points back from head to tail.
        QPainterPath path;
        // How far round the ring (radians, 0...2π) the faint track behind the ribbon reaches.
        double trail = 0;
        // Strength of the track, 0...0.14.
        double trailOpacity = 0;
    };
    // One sample of the finishing curve: a point and the heading there.
    struct P {
        double x = 0;
        double y = 0;
        double th = 0;
    };
    // What a phase fixes before any point is placed.
    struct Stage {
        double phase = 0;
        double head = 0;
        double tail = 0;
        double span = 0;
        // Design units left to run before the end phase.
        double remaining = 0;
        // 0 while running, 1 on the check mark.
        double checkWeight = 0;
        double ringFactor = 0;
        double bend = 0;
        bool lateHalf = false;
        double w0 = 0;
    };

    static constexpr double kPi = std::numbers::pi;
    // The ring's radius and circumference; one unit of phase is one circumference.
    static constexpr double R = 315.5;
    static constexpr double C = 1982.3449644151594;
    // The centreline of the L: the stem, the quarter circle of the corner, the short bar to the ring's lowest point.
    static constexpr double kStemLength = 548;
    static constexpr double kCornerRadius = 177.5;
    static constexpr double kCornerLength = 278.81634800609413;
    static constexpr double kCornerEnd = 826.8163480060941;
    static constexpr double s0 = 851.3163480060941;
    // The head of the still L, 302.5 past the ring's lowest point.
    static constexpr double kStillHead = 1153.8163480060941;
    static constexpr double kEndOffset = 0.12403072111767868;
    static constexpr double kCheckLength = 790.7433508808227;
    static constexpr double kCheckBendLength = 22.4 * std::numbers::pi;
    static constexpr double kUnsetEnd = 1e9;
    static constexpr int kSamples = 201;
    static constexpr int kBackwardSamples = 500;
    static constexpr int kForwardSamples = 200;
    static constexpr double kSampleStep = 4;

    // The whole number of turns before the check forms; set with finishAt when a check ending is scheduled.
    std::optional<double> laps;
    // The running time (seconds since the start) at which the finish was seen.
    std::optional<double> finishAt;

    // The check ending seen at `elapsed` seconds of running time: the laps that leave between 0.85 and 1.85 turns
    // to run (at least 3), and the finish.
    static PelkoLoaderMotion finishing(double elapsed);

    // v limited to 0...1; not a number counts as 0.
    static double clamp01(double v);
    static double smooth(double u);
    // How far the head has run, in turns, at phase x: from rest up to one turn per phase unit at x = 0.7.
    static double ease(double x);

    // The phase at which the ribbon rests on the check; never reached while laps is unset.
    double endPhase() const;
    // The track position where the check's lowest point lies.
    double anchor() const;
    // How long the deceleration onto the check lasts (seconds); 0.74 while unset.
    double duration() const;
    // t → phase.
    double position(double t) const;
    double opacity(double t) const;
    double scale(double t) const;
    // Phase → length of the ribbon in design units.
    double length(double x) const;
    Stage stage(double x) const;
    Frame frame(double x) const;
    // The centreline at track position s in the frame of phase x (heading in th).
    P centreline(double x, double s) const;

    // The samples of the finishing curve, 4 units apart, going one way (direction ±1) from the check's lowest
    // point until `reach` units are covered.
    static std::vector<P> curl(double direction, double reach, double weight);
    // The extra reach of the L's outer side along the corner at angle phi, so that the still L keeps its real,
    // rounded-rectangle outer contour.
    static double cornerBulge(double phi);

private:
    struct Curves;
    P centrelineAt(const Stage &stage, const Curves &curves, double s) const;
};

} // namespace pelko
