#pragma once
// The rows the settings' sheets are pictured in: each variant (a theme, a document) in the light and dark look,
// in English and in Chinese, as the columns "look", "chinese" and "variant" (what kit_test::RowLook reads).
#include <QString>
#include <QStringList>
#include <QTest>

namespace pelko::settings_test {

inline void addLookLanguageRows(const QStringList &variants)
{
    QTest::addColumn<QString>("look");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("variant");
    for (const QString &variant : variants) {
        for (const QString &look : {QStringLiteral("light"), QStringLiteral("dark")}) {
            for (const bool chinese : {false, true}) {
                const QString name = variant + u'-' + look + (chinese ? QStringLiteral("-zh") : QStringLiteral("-en"));
                QTest::newRow(qPrintable(name)) << look << chinese << variant;
            }
        }
    }
}

} // namespace pelko::settings_test
