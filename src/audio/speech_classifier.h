#pragma once
// A sound classifier for the speech activity detector: it takes the recording's audio as mono float samples at
// 16 kHz and reports, for every analysis window, the labels it heard with a confidence each. The detector counts
// a few labels as speech ("speech" among them). A classifier names the window lengths it can work with; the
// detector picks one with chooseAnalysisWindow().
#include <QMetaType>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace pelko {

struct SoundClassification {
    QString label;
    double confidence = 0.0;
};

// The window lengths a classifier accepts: a list of lengths, a range from `lower` to `lower + length`, or
// something the detector does not understand. Seconds throughout.
struct WindowDurationConstraint {
    enum class Kind { list, range, other };

    Kind kind = Kind::other;
    std::vector<double> allowed;
    double lower = 0.0;
    double length = 0.0;

    static WindowDurationConstraint list(std::vector<double> durations) { return {Kind::list, std::move(durations)}; }
    static WindowDurationConstraint range(double lower, double length) { return {Kind::range, {}, lower, length}; }
};

// A window of `duration` seconds; consecutive windows overlap by this share of it.
struct AnalysisWindow {
    double duration = 0.0;
    double overlap = 0.0;

    bool operator==(const AnalysisWindow &) const = default;
};

// The window nearest to `preferred` seconds that the constraint allows (0.975 s when it says nothing usable),
// with the overlap that gives a result about every `preferred` seconds, kept within 0 to 0.9.
AnalysisWindow chooseAnalysisWindow(const WindowDurationConstraint &constraint, double preferred = 0.5);

class SpeechClassifier
{
public:
    using ResultCallback = std::function<void(const std::vector<SoundClassification> &)>;

    virtual ~SpeechClassifier() = default;

    virtual WindowDurationConstraint windowDurationConstraint() const = 0;
    // Sets the window and where results go; false when the classifier cannot work that way. Called once, before
    // any audio.
    virtual bool start(AnalysisWindow window, ResultCallback onResult) = 0;
    // The stream's samples from frame `framePosition` on; results of the windows they complete are reported
    // before it returns, on the calling thread. A position that does not follow on from the last samples starts
    // the windows afresh.
    virtual void analyze(std::span<const float> samples, qint64 framePosition) = 0;
    // The stream has ended.
    virtual void complete() = 0;
};

// Makes a classifier, or none when none can be made.
using SpeechClassifierMaker = std::function<std::unique_ptr<SpeechClassifier>()>;

} // namespace pelko

Q_DECLARE_METATYPE(pelko::WindowDurationConstraint)
