#pragma once
// The system's on-device speech packs, as the offline packs ask for them. Systems come in two kinds: one installs
// a pack per language on request (the pack's status, an installation with its progress, and reservations that
// keep an installed pack on the device); the other manages its packs itself and only says whether it recognises a
// language on the device. A provider answers for its own kind; the calls of the other kind answer "nothing".
// Main thread only.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace pelko {

// The recogniser module made for one locale; its pack is the pack of the first of `selectedLocales`.
struct SpeechPackModule {
    QString locale;
    QStringList selectedLocales;
    bool operator==(const SpeechPackModule &) const = default;
};

// One pack installation that was asked for and has not run yet.
class SpeechPackInstallation
{
public:
    virtual ~SpeechPackInstallation() = default;
    // 0...1 of the download and installation so far.
    virtual double fractionCompleted() const = 0;
    // Downloads and installs the pack: nothing on success, else the system's description of the failure, in the
    // user's language.
    virtual QCoro::Task<std::optional<QString>> downloadAndInstall() = 0;
};

class SpeechPackProvider
{
public:
    enum class Kind : quint8 { installing, systemManaged };
    // What the system says of a module's pack. `other` stands for any answer a newer system may add.
    enum class Status : quint8 { unsupported, supported, downloading, installed, other };

    struct InstallationRequest {
        // Set when the request could not be made: the system's description of the failure.
        std::optional<QString> error;
        // Empty when nothing needs installing.
        std::shared_ptr<SpeechPackInstallation> installation;
    };

    virtual ~SpeechPackProvider();
    virtual Kind kind() const = 0;

    // System-managed kind: nothing when the system has no recogniser for `locale`; else whether that recogniser
    // works on the device.
    virtual QCoro::Task<std::optional<bool>> onDeviceRecognition(QString locale);

    // Installing kind. The module for the supported locale equivalent to `locale`; nothing when none is supported.
    virtual QCoro::Task<std::optional<SpeechPackModule>> makeModule(QString locale);
    virtual QCoro::Task<Status> status(SpeechPackModule module);
    virtual QCoro::Task<InstallationRequest> installationRequest(SpeechPackModule module);
    // The locales whose packs this application keeps reserved.
    virtual QCoro::Task<QStringList> reservedLocales();
    // False when the reservation failed.
    virtual QCoro::Task<bool> reserve(QString locale);
    virtual QCoro::Task<> release(QString locale);
};

} // namespace pelko
