#pragma once
// Who speaks on a transcript line: a dot and the speaker's name in the speaker's colour. Numbered speakers
// ("Speaker 2", "说话人 3", a bare "2") read as one bilingual label; every raw value keeps one colour everywhere.
#include "model/color_theme.h"

#include <QWidget>
#include <array>
#include <optional>

class QPainter;

namespace pelko {

// The number of a numbered raw speaker value; nothing for a name.
std::optional<qint64> speakerNumber(const QString &raw);

class SpeakerTag : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPaletteSize = 6;

    explicit SpeakerTag(const QString &raw, qreal size = 12, QWidget *parent = nullptr);

    QString raw() const { return m_raw; }
    void setRaw(const QString &raw);

    static QString label(const QString &raw);
    static int colorIndex(const QString &raw);
    static const std::array<ColorPair, kPaletteSize> &speakerPalette();

    // The tag drawn into `rect` (vertically centred), for lists that paint their rows themselves.
    static void paintTag(QPainter &painter, const QRectF &rect, const QString &raw, qreal size);
    static QSizeF tagSize(const QString &raw, qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_raw;
    qreal m_size;
};

} // namespace pelko
