/*
 * Turns one JSON item of a reply into a notice ready to draw, or into nothing when it is
 * incomplete, meant for other app versions or outside its dates. Other fields never reject the
 * item: a value of the wrong type or an unknown one falls back to a default or is left out. The
 * accent stays text until drawing, when the colour functions parse it, lift it for the dark look
 * and pick a text colour that contrasts with it. App version, time and theme are handed in by the
 * caller, and nothing is kept between calls.
 */
#include "notices/app_popup_notice.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "notices/app_promo.h"
#include "notices/notice_api.h"

#include <QJsonArray>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace app_popup_notice_detail {

// The position in the table is cast straight to the enumerator: "daily" is found at index 2 and
// becomes Show::daily. A number, a missing key or another letter case such as "Daily" matches
// nothing and ends as case 0.
template<typename Enum, std::size_t N>
Enum fromRaw(const QJsonValue &value, const std::array<QStringView, N> &raws)
{
    if (value.isString()) {
        const QString text = value.toString();
        for (std::size_t i = 0; i < N; ++i) {
            if (text == raws[i])
                return Enum(i);
        }
    }
    return Enum(0);
}

// Each table lists its texts in the order of the enum it belongs to. fromRaw and rawValue both
// rely on that, so a new enumerator needs its text at the same index.
constexpr std::array<QStringView, 3> kShowRaws{u"once", u"every_launch", u"daily"};
constexpr std::array<QStringView, 4> kLayoutRaws{u"card", u"banner_top", u"sheet_bottom", u"fullscreen"};
constexpr std::array<QStringView, 3> kPositionRaws{u"top", u"leading", u"background"};

std::optional<QString> textValue(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// The version window: an empty bound counts as absent, equal versions pass both bounds.
bool withinVersions(const QJsonObject &json, const QString &appVersion)
{
    // toString() is empty for anything but a JSON string, so a bound sent as a number sets no
    // limit.
    if (const QString minimum = json.value("min_version"_L1).toString(); !minimum.isEmpty()
        && compareVersionText(appVersion, minimum) < 0)
        return false;
    if (const QString maximum = json.value("max_version"_L1).toString(); !maximum.isEmpty()
        && compareVersionText(appVersion, maximum) > 0)
        return false;
    return true;
}

// One channel of the WCAG 2.0 relative luminance.
double linearChannel(double c)
{
    // Near black the curve is a straight line, above that a power: 0.5 gives about 0.214, and 1
    // stays 1.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A run of digits starting at `i`: its end, and the run without leading zeros.
QStringView digitRun(QStringView text, qsizetype &i)
{
    const qsizetype start = i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    QStringView run = text.mid(start, i - start);
    // One digit always stays, so "00" and "0" both become "0" and compare as equal.
    while (run.size() > 1 && run.front() == u'0')
        run = run.mid(1);
    return run;
}

} // namespace app_popup_notice_detail

std::optional<AppPopupNotice::ButtonItem> AppPopupNotice::ButtonItem::fromJson(const QJsonObject &json, int index)
{
    ButtonItem item;
    item.text = cleanText(json.value("text"_L1), kTextLimit);
    if (item.text.isEmpty())
        return std::nullopt;
    item.url = validatedLinkURL(app_popup_notice_detail::textValue(json.value("url"_L1)));
    const QJsonValue style = json.value("style"_L1);
    item.primary = style.isString() ? style.toString() != u"secondary"_s : index == 0;
    return item;
}

std::optional<AppPopupNotice> AppPopupNotice::fromJson(const QJsonObject &json, const QString &appVersion, Date now)
{
    using namespace app_popup_notice_detail;
    AppPopupNotice notice;
    notice.id = noticeID(json.value("id"_L1));
    notice.title = cleanText(json.value("title"_L1), kTitleLimit);
    if (notice.id.isEmpty() || notice.title.isEmpty())
        return std::nullopt;
    if (!withinVersions(json, appVersion))
        return std::nullopt;
    // A date that cannot be read counts as absent and leaves its side of the window open.
    notice.startsAt = parseServerDate(json.value("starts_at"_L1));
    notice.endsAt = parseServerDate(json.value("ends_at"_L1));
    if (notice.startsAt && now < *notice.startsAt)
        return std::nullopt;
    if (notice.endsAt && !(now < *notice.endsAt))
        return std::nullopt;
    const QString defaultText = cleanText(json.value("button_text"_L1), ButtonItem::kTextLimit);
    // Only an https picture: a deep link names no image.
    if (const auto image = validatedLinkURL(textValue(json.value("image_url"_L1))); image && image->scheme() == u"https"_s)
        notice.imageURL = image;
    notice.show = fromRaw<Show>(json.value("show"_L1), kShowRaws);
    const std::optional<QUrl> link = validatedLinkURL(textValue(json.value("url"_L1)));
    const QJsonArray entries = json.value("buttons"_L1).toArray();
    // The first two entries only: one that reads as nothing is not replaced by a third.
    for (int i = 0; i < std::min<int>(int(entries.size()), kMaxButtons); ++i) {
        // A skipped entry still uses up its index: in [null, {"text": "OK"}] the one button is
        // read with index 1 and so, without a style, is not primary.
        if (!entries.at(i).isObject())
            continue;
        if (std::optional<ButtonItem> button = ButtonItem::fromJson(entries.at(i).toObject(), i))
            notice.buttons << *button;
    }
    // The item's own "url" and "button_text" matter only here, when the list gave no button. With
    // a link and no text this makes a primary "View" and a plain "Close", which leaves without
    // following the link; with neither, a single "Got It".
    if (notice.buttons.isEmpty()) {
        ButtonItem first;
        first.text = !defaultText.isEmpty() ? defaultText
                     : link                 ? bilingualText(u"查看"_s, u"View"_s)
                                            : bilingualText(u"知道了"_s, u"Got It"_s);
        first.url = link;
        first.primary = true;
        notice.buttons << first;
        if (link)
            notice.buttons << ButtonItem{bilingualText(u"关闭"_s, u"Close"_s), std::nullopt, false};
    }
    notice.body = cleanText(json.value("body"_L1), kBodyLimit);
    notice.layout = fromRaw<Layout>(json.value("layout"_L1), kLayoutRaws);
    notice.accent = textValue(json.value("accent"_L1));
    notice.imagePosition = fromRaw<ImagePosition>(json.value("image_position"_L1), kPositionRaws);
    const QJsonValue dismissible = json.value("dismissible"_L1);
    // Only a real JSON false makes the notice undismissible; 0 or "false" leaves it dismissible.
    notice.dismissible = dismissible.isBool() ? dismissible.toBool() : true;
    return notice;
}

QList<AppPopupNotice::ButtonItem> AppPopupNotice::orderedButtons() const
{
    QList<ButtonItem> ordered = buttons;
    // Works on a copy, so `buttons` keeps the reply's order: plain A, primary B comes back as B,
    // A.
    std::stable_partition(ordered.begin(), ordered.end(), [](const ButtonItem &item) { return item.primary; });
    return ordered;
}

ColorPair AppPopupNotice::accentColor(const ColorTheme &theme) const
{
    const std::optional<RGB> color = hexRGB(accent);
    if (!color)
        return ColorPair{theme.brandL, theme.brandD};
    // For "#336699" the light colour is 0x336699 and the dark one 0x5C85AD: 51, 102 and 153 become
    // 91.8, 132.6 and 173.4 before rounding.
    return ColorPair{rgbHex(*color), rgbHex(liftedTowardWhite(*color))};
}

ColorValue AppPopupNotice::textOnAccent(bool dark, const ColorTheme &theme) const
{
    std::optional<RGB> color = hexRGB(accent);
    if (!color)
        return dark ? theme.onD : theme.onL;
    // The contrast has to be judged on the colour really drawn, which in the dark look is the
    // lifted one. "#AAAAAA" has a luminance near 0.40 and takes white text; lifted it is near 0.50
    // and takes dark text.
    if (dark)
        color = liftedTowardWhite(*color);
    return relativeLuminance(*color) > 0.45 ? 0x111111 : 0xFFFFFF;
}

QString AppPopupNotice::rawValue(Show show)
{
    return app_popup_notice_detail::kShowRaws[std::size_t(show)].toString();
}

QString AppPopupNotice::rawValue(Layout layout)
{
    return app_popup_notice_detail::kLayoutRaws[std::size_t(layout)].toString();
}

QString AppPopupNotice::rawValue(ImagePosition position)
{
    return app_popup_notice_detail::kPositionRaws[std::size_t(position)].toString();
}

std::optional<RGB> hexRGB(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QStringView digits = QStringView(*text).trimmed();
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    if (digits.size() != 6)
        return std::nullopt;
    // toUInt with base 16 also accepts a "0x" prefix, so without this test "0x1234", six
    // characters long, would pass as a colour.
    const bool hex = std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    if (!hex)
        return std::nullopt;
    const uint value = digits.toUInt(nullptr, 16);
    return RGB{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

ColorValue rgbHex(const RGB &color)
{
    // The clamp keeps a channel within its eight bits; a larger value would spill into the
    // neighbouring channel when packed.
    const auto channel = [](double c) { return ColorValue(std::clamp(roundedChannel(c * 255.0), 0, 255)); };
    return channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
}

RGB liftedTowardWhite(const RGB &color)
{
    const auto lift = [](double c) { return c + (1 - c) * 0.2; };
    return RGB{lift(color.red), lift(color.green), lift(color.blue)};
}

double relativeLuminance(const RGB &color)
{
    using app_popup_notice_detail::linearChannel;
    // The weights add up to 1, so black gives 0 and white 1.
    return 0.2126 * linearChannel(color.red) + 0.7152 * linearChannel(color.green)
           + 0.0722 * linearChannel(color.blue);
}

int compareVersionText(QStringView a, QStringView b)
{
    using app_popup_notice_detail::digitRun;
    // The two indexes move separately because equal numbers may differ in length, as in "1.010"
    // and "1.10". Runs are compared as text and never converted, so a long one cannot overflow.
    // For "1.10" and "1.9" the first two characters match, then "10" is longer than "9" and the
    // answer is 1.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const QStringView left = digitRun(a, i);
            const QStringView right = digitRun(b, j);
            // Without leading zeros, the longer run is the larger number.
            if (left.size() != right.size())
                return left.size() < right.size() ? -1 : 1;
            if (const int order = left.compare(right); order != 0)
                return order < 0 ? -1 : 1;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one text is the beginning of the other, the longer is higher: "1.2.0" is above "1.2".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

QString popupDayKey(Date now)
{
    const Calendar calendar = Calendar::current();
    return QString::asprintf("%04d-%02d-%02d", calendar.year(now), calendar.month(now), calendar.dayOfMonth(now));
}

} // namespace pelko
