#pragma once
// One popup notice of the maker's server as the popup centre reads it from a reply: its texts, when and how often it
// may show, its form, accent, image and buttons. Also the colour arithmetic of the accent and the day key the
// daily notices are remembered under. Pure values; main thread or any.
#include "core/date.h"
#include "model/color_theme.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

namespace pelko {

struct AppPopupNotice {
    // An absent or unknown raw value reads as the first case.
    enum class Show { once, everyLaunch, daily };
    enum class Layout { card, bannerTop, sheetBottom, fullscreen };
    enum class ImagePosition { top, leading, background };

    struct ButtonItem {
        static constexpr int kTextLimit = 40;

        QString text;
        std::optional<QUrl> url;
        bool primary = false;

        // Entry `index` (0 or 1) of the reply's list; nothing without a text. A link that fails the check leaves
        // the button without one. Primary unless "style" is exactly "secondary"; without a style only at index 0.
        static std::optional<ButtonItem> fromJson(const QJsonObject &json, int index);
        bool operator==(const ButtonItem &) const = default;
    };

    static constexpr int kTitleLimit = 120;
    static constexpr int kBodyLimit = 1200;
    static constexpr int kMaxButtons = 2;

    QString id;
    QString title;
    QString body;
    std::optional<QUrl> imageURL;
    Show show = Show::once;
    Layout layout = Layout::card;
    // Exactly as sent; read by hexRGB when drawn.
    std::optional<QString> accent;
    ImagePosition imagePosition = ImagePosition::top;
    QList<ButtonItem> buttons;
    bool dismissible = true;
    std::optional<Date> startsAt;
    std::optional<Date> endsAt;

    // Nothing for an item without an id or a title, one outside its version window (against `appVersion`) or one
    // outside its date window (start inclusive, end exclusive, against `now`). Without usable buttons the default
    // ones are made, their texts in the in-app language of this moment.
    static std::optional<AppPopupNotice> fromJson(const QJsonObject &json, const QString &appVersion, Date now);

    // The primary buttons first, then the others, each group in its own order.
    QList<ButtonItem> orderedButtons() const;

    // The accent's light and dark colours: as sent, and 20 % toward white; `theme`'s brand pair without a
    // readable accent.
    ColorPair accentColor(const ColorTheme &theme) const;
    // Text on the accent: #111111 on a light accent (relative luminance above 0.45), white otherwise; `theme`'s
    // on-brand colour without a readable accent.
    ColorValue textOnAccent(bool dark, const ColorTheme &theme) const;

    static QString rawValue(Show show);
    static QString rawValue(Layout layout);
    static QString rawValue(ImagePosition position);

    bool operator==(const AppPopupNotice &) const = default;
};

// A colour as three channels in 0...1.
struct RGB {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const RGB &) const = default;
};

// Trimmed, one leading "#" dropped, then exactly six hexadecimal digits; nothing otherwise.
std::optional<RGB> hexRGB(const std::optional<QString> &text);
// Each channel times 255, rounded half away from zero, packed as 0xRRGGBB.
ColorValue rgbHex(const RGB &color);
// The colour moved 20 % toward white, as the dark look shows an accent.
RGB liftedTowardWhite(const RGB &color);
// WCAG 2.0 relative luminance of an sRGB colour.
double relativeLuminance(const RGB &color);

// Two version texts compared with runs of digits taken by value and everything else character by character, so
// "1.10" is above "1.9" and "2.0" above "1.12". Negative, zero or positive as `a` is below, equal to or above `b`.
int compareVersionText(QStringView a, QStringView b);

// The local calendar date of `now` in the system's time zone as "%04d-%02d-%02d".
QString popupDayKey(Date now);

} // namespace pelko
