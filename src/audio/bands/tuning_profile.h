#pragma once
// Every constant that shapes the live spectrum in one value: the six base bands, their gain, exponent and punch,
// the smoothing and gating constants, the window calibration and the spring of the bars. The program uses the
// built-in default; the JSON form lets a tuning be written out and read back.
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <expected>
#include <optional>
#include <vector>

namespace pelko {

struct TuningProfileError {
    enum class Kind {
        dataCorrupted, // malformed JSON, or a text that is not valid Unicode
        keyNotFound,   // a required key is missing
        typeMismatch,  // a key holds the wrong JSON type
        fileRead,      // the file could not be read
        outsideLimits, // well-formed, but too few edges or per-band entries for the analyzer
    };
    Kind kind = Kind::dataCorrupted;
    QString description;
    bool operator==(const TuningProfileError &) const = default;
};

struct TuningProfile {
    struct SpringSettings {
        double duration = 0.325;
        double damping = 0.83;
        // Carried in the profile; the spectrum does not read these three.
        double widthExpansion = 0.145;
        double pauseDuration = 0.6;
        double pauseDamping = 1.0;
        bool operator==(const SpringSettings &) const = default;
    };

    // The analyzer reads seven edges and six entries of every per-band list.
    static constexpr size_t kMinimumEdges = 7;
    static constexpr size_t kMinimumBandEntries = 6;

    QString version = QStringLiteral("1.0.0");
    std::vector<double> baseEdges{20, 81, 170, 527, 1500, 4500, 10000};
    std::vector<double> gains{0.706, 0.706, 0.433, 0.433, 0.339, 0.3};
    std::vector<double> exponents{1.15, 0.85, 0.75, 0.85, 0.7, 0.75};
    std::vector<double> punch{3.45, 2.07, 3.45, 11.5, 1.38, 1.38};
    // Weights of the previous shaped frames, most recent first.
    std::vector<double> referenceKernel{0.5, 0.3, 0.2};
    double punchBase = 1.05;
    double gateLow = 0.35;
    double slowTau = 0.8;
    double deadbandLow = 0.01;
    double deadbandHigh = 0.06;
    double multiBandLowEdge = 40.0;
    std::vector<double> windowCalibration{1.828, 1.765, 1.324, 1.351, 1.369, 1.424};
    double subBandTrim = 0.85;
    SpringSettings spring;

    bool operator==(const TuningProfile &) const = default;

    // The built-in profile, made once.
    static const TuningProfile &defaultProfile();

    // What breaks the analyzer's limits, or nothing when the profile can be used.
    std::optional<QString> limitsProblem() const;

    QByteArray toJson() const;
    // Every key is required; keys beyond them are ignored. A profile outside the limits is refused too.
    static std::expected<TuningProfile, TuningProfileError> fromJson(const QByteArray &json);
    static std::expected<TuningProfile, TuningProfileError> fromJsonText(const QString &text);
    static std::expected<TuningProfile, TuningProfileError> fromFile(const QString &path);
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::TuningProfileError::Kind)
