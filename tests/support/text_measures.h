#pragma once
// Measures for digits of one width and for line spacing of labels. The system face of a test machine may already
// have digits of one width, so a check that a view keeps its digits in equal cells sets a face whose digits differ.
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QString>
#include <optional>
#include <utility>

namespace pelko::test {

// An installed family whose digits differ in width by at least a point at 13 pixels; none when every face has
// digits of one width.
inline std::optional<QString> unevenDigitsFamily()
{
    static const std::optional<QString> found = []() -> std::optional<QString> {
        for (const QString &family : QFontDatabase::families()) {
            QFont font(family);
            font.setPixelSize(13);
            const QFontMetricsF metrics(font);
            qreal narrowest = 1e9;
            qreal widest = 0;
            for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
                const qreal width = metrics.horizontalAdvance(QChar(digit));
                narrowest = std::min(narrowest, width);
                widest = std::max(widest, width);
            }
            if (widest - narrowest >= 1)
                return family;
        }
        return std::nullopt;
    }();
    return found;
}

// The widths `label` asks for showing "1111" and then "8888" in `family`; its text and font are put back after.
inline std::pair<int, int> digitRunWidths(QLabel *label, const QString &family)
{
    const QString text = label->text();
    const QFont font = label->font();
    QFont uneven(family);
    uneven.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() : 13);
    label->setFont(uneven);
    label->setText(QStringLiteral("1111"));
    const int ones = label->sizeHint().width();
    label->setText(QStringLiteral("8888"));
    const int eights = label->sizeHint().width();
    label->setText(text);
    label->setFont(font);
    return {ones, eights};
}

// The room `label` puts between two lines beyond what a plain QLabel in its font puts there, from the heights
// both ask for at `width` with one line and with three; its text is put back after.
inline qreal extraLineGap(QLabel *label, int width)
{
    QLabel plain;
    plain.setFont(label->font());
    plain.setWordWrap(label->wordWrap());
    const auto growth = [width](QLabel *measured) {
        const QString text = measured->text();
        measured->setText(QStringLiteral("A"));
        const int one = measured->heightForWidth(width);
        measured->setText(QStringLiteral("A\nB\nC"));
        const int three = measured->heightForWidth(width);
        measured->setText(text);
        return three - one;
    };
    return qreal(growth(label) - growth(&plain)) / 2;
}

// The same room for labels a view filled itself: `one` shows one line and `three` three lines of the same kind
// (rich or plain), both in one font.
inline qreal extraLineGap(const QLabel *one, const QLabel *three, int width)
{
    QLabel plain;
    plain.setFont(one->font());
    plain.setWordWrap(true);
    plain.setText(QStringLiteral("A"));
    const int plainOne = plain.heightForWidth(width);
    plain.setText(QStringLiteral("A\nB\nC"));
    const int plainThree = plain.heightForWidth(width);
    return qreal((three->heightForWidth(width) - one->heightForWidth(width)) - (plainThree - plainOne)) / 2;
}

} // namespace pelko::test
