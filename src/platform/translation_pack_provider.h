#pragma once
// The system's on-device translation packs: whether the system can translate one language pair on the device.
// Main thread only.
#include <QCoroTask>
#include <QString>

namespace pelko {

class TranslationPackProvider
{
public:
    // What the system says of a pair. `other` stands for any answer a newer system may add.
    enum class Status : quint8 { installed, supported, unsupported, other };

    virtual ~TranslationPackProvider();
    // False where the system has no on-device translation to ask at all.
    virtual bool isAvailable() const = 0;
    // The pair from the language `source` to `target` (language identifiers such as "en" and "zh-Hans").
    virtual QCoro::Task<Status> status(QString source, QString target) = 0;
};

// Linux has no on-device translation: nothing to ask, every pair unsupported.
class UnavailableTranslationPacks final : public TranslationPackProvider
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<Status> status(QString source, QString target) override;
};

} // namespace pelko
