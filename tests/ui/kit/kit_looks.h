#pragma once
// What the kit's picture tests share: switching the stored look, and the four rows every view is drawn in.
#include "core/settings.h"
#include "model/appearance_mode.h"
#include "ui/kit/app_palette.h"

#include <QTest>

namespace pelko::kit_test {

inline void useLook(const QString &mode)
{
    Settings::standard().setString(AppearanceMode::kDefaultsKey, mode);
    applyAppearanceMode(AppearanceMode::stored(), false);
}

// Light and dark, English and Chinese, as the columns "look" and "chinese".
inline void addLookAndLanguageRows()
{
    QTest::addColumn<QString>("look");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light-en") << QStringLiteral("light") << false;
    QTest::newRow("dark-en") << QStringLiteral("dark") << false;
    QTest::newRow("light-zh") << QStringLiteral("light") << true;
    QTest::newRow("dark-zh") << QStringLiteral("dark") << true;
}

} // namespace pelko::kit_test
