#include "support/screen_check.h"

// Placeholder until the rules land: passes everything.
namespace pelko::test {

QString ScreenFinding::toString() const
{
    return rule + QStringLiteral(": ") + widget + QStringLiteral(": ") + detail;
}

QList<ScreenFinding> checkScreen()
{
    return {};
}

QStringList checkScreenAt(const QString &)
{
    return {};
}

QByteArray screenFingerprint()
{
    return {};
}

WarningWatch::WarningWatch() = default;
WarningWatch::~WarningWatch() = default;

QStringList WarningWatch::take()
{
    return {};
}

} // namespace pelko::test
