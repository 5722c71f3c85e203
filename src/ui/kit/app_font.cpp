#include "ui/kit/app_font.h"

#include "core/app_language.h"
#include "core/start_up_workers.h"
#include "platform/font_configuration.h"
#include "ui/kit/appearance.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>

using namespace Qt::StringLiterals;

namespace pelko {
namespace app_font_detail {

struct WeightPoint {
    double css;
    double value;
};

constexpr std::array<WeightPoint, 9> kWeightTable{{
    {100, -0.8},
    {200, -0.6},
    {300, -0.4},
    {400, 0.0},
    {500, 0.23},
    {600, 0.3},
    {700, 0.4},
    {800, 0.56},
    {900, 0.62},
}};

const QString &systemFamily()
{
    static const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return family;
}

// fontconfig's tag for the interface language's text.
std::string languageTag(AppLanguage language)
{
    if (language == AppLanguage::zhHans)
        return "zh-cn";
    return language.toRaw().toLower().toStdString();
}

// The families of the interface's text in one language, each as fontconfig's configuration orders the system family
// for text in that language (never in the process's locale, whose language may be another): a Latin face first
// (the language's own when its alphabet is not Chinese, Japanese or Korean, then the one for English), then the
// language's own Chinese, Japanese or Korean face, then the Simplified Chinese one. A run of text takes the first
// family that has its script, so Latin runs keep the Latin face with its own apostrophes and ellipses, and the
// punctuation of a Han run comes in the Chinese, Japanese or Korean forms of the interface language's face.
QStringList familiesFor(AppLanguage language)
{
    static std::mutex lock;
    static QHash<int, QStringList> made;
    const std::lock_guard guard(lock);
    if (const auto found = made.constFind(language.value()); found != made.cend())
        return *found;
    const std::string system = systemFamily().toStdString();
    const std::string own = languageTag(language);
    const bool eastAsian = language == AppLanguage::zhHans || language == AppLanguage::ja || language == AppLanguage::ko;
    QStringList tags;
    if (!eastAsian)
        tags.append(QString::fromStdString(own));
    tags.append(u"en"_s);
    if (eastAsian)
        tags.append(QString::fromStdString(own));
    tags.append(u"zh-cn"_s);
    QStringList families;
    for (const QString &tag : std::as_const(tags)) {
        const QString family =
            QString::fromStdString(font_configuration::familyForLanguage(system, tag.toStdString()));
        if (!family.isEmpty() && !families.contains(family))
            families.append(family);
    }
    if (families.isEmpty())
        families.append(systemFamily());
    made.insert(language.value(), families);
    return families;
}

std::atomic<bool> &preparing()
{
    static std::atomic<bool> flag{false};
    return flag;
}

} // namespace app_font_detail

int cssWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::ultraLight: return 100;
    case FontWeight::thin: return 200;
    case FontWeight::light: return 300;
    case FontWeight::medium: return 500;
    case FontWeight::semibold: return 600;
    case FontWeight::bold: return 700;
    case FontWeight::heavy: return 800;
    case FontWeight::black: return 900;
    case FontWeight::regular: break;
    }
    return 400;
}

double fallbackFontWeight(double css)
{
    const auto &table = app_font_detail::kWeightTable;
    const double clamped = std::clamp(css, table.front().css, table.back().css);
    for (size_t i = 1; i < table.size(); ++i) {
        if (table[i].css >= clamped) {
            const auto &lower = table[i - 1];
            const auto &upper = table[i];
            return lower.value + (upper.value - lower.value) * (clamped - lower.css) / (upper.css - lower.css);
        }
    }
    // Only a value that is not a number gets here.
    return table.back().value;
}

void prepareFontsInBackground()
{
    app_font_detail::preparing().store(true);
    runAtStartUp([] {
        // After fontconfig's own configuration, which main() had read first, as early as it could.
        font_configuration::awaitRead();
        (void)QFontDatabase::families();
        (void)app_font_detail::systemFamily();
        (void)appFontFamilies();
        app_font_detail::preparing().store(false);
    });
    // Beside Qt's list: the substitutions of the font sizes the last start opened, which the first text asks for.
    runAtStartUp([] { font_configuration::substituteAhead(); });
}

bool fontsBeingPrepared()
{
    return app_font_detail::preparing().load();
}

QStringList appFontFamilies()
{
    return app_font_detail::familiesFor(AppLanguage::current());
}

QFont makeAppFont(bool dark, qreal size, FontWeight weight)
{
    QFont font;
    font.setFamilies(appFontFamilies());
    font.setPixelSize(std::max(1, int(std::lround(size))));
    const int css = dark ? cssWeight(weight) - 40 : cssWeight(weight);
    font.setWeight(QFont::Weight(css));
    return font;
}

QFont appFont(qreal size, FontWeight weight, ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    return makeAppFont(dark, dark ? size - 1 : size, weight);
}

QFont appFont(qreal size, FontWeight weight)
{
    return appFont(size, weight, Appearance::currentColorScheme());
}

AppFontModifier::AppFontModifier(QWidget *widget, qreal size, FontWeight weight)
    : QObject(widget)
    , m_widget(widget)
    , m_size(size)
    , m_weight(weight)
{
    connect(&Appearance::shared(), &Appearance::colorSchemeChanged, this, &AppFontModifier::apply);
    apply();
}

void AppFontModifier::apply()
{
    if (m_widget)
        m_widget->setFont(appFont(m_size, m_weight));
}

void applyAppFont(QWidget *widget, qreal size, FontWeight weight)
{
    delete widget->findChild<AppFontModifier *>(QString(), Qt::FindDirectChildrenOnly);
    new AppFontModifier(widget, size, weight);
}

} // namespace pelko
