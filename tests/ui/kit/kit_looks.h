#pragma once
// What the kit's picture tests share: switching the stored look, and the four rows every view is drawn in.
#include "core/app_language.h"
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

// The look and language of the current row of addLookAndLanguageRows(), applied while it lives; back to light
// and the launch language when it goes.
class RowLook
{
public:
    RowLook()
    {
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        m_suffix = look + (chinese ? QStringLiteral("-zh") : QStringLiteral("-en"));
    }
    ~RowLook()
    {
        AppLanguage::resetForTesting();
        useLook(QStringLiteral("light"));
    }
    Q_DISABLE_COPY_MOVE(RowLook)

    // "light-en", "dark-zh", ...: the end of a picture's name.
    const QString &suffix() const { return m_suffix; }

private:
    QString m_suffix;
};

} // namespace pelko::kit_test
