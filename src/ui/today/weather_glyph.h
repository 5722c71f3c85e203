#pragma once
// The weather beside the Today page's greeting: WeatherSymbol draws a weather symbol from our two-layer SVGs (a
// base, the cloud, and an accent: sun, moon, rain, snow, bolt), and WeatherGlyph is the button showing the current
// symbol of a WeatherStore, opening a card with the temperature, the condition and the data source. Without a
// symbol the glyph draws nothing and takes no clicks. The symbol comes and goes with a fade and a scale from 0.6
// about its centre, and a new symbol replaces the old one (which shrinks and fades as the new one grows in), both on
// a spring; with reduce motion on, or off screen, at once. Main thread.
#include "ui/kit/adaptive_color.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QPainter;

namespace pelko {

class SpringAnimation;
class StyledButton;
class WeatherStore;

// The two colours a symbol is drawn in: in the light look a "cloud" symbol takes the theme's brand colour at 45 %
// for its cloud and weatherAccentColor for the rest; otherwise none, the symbol's own colours.
struct WeatherPalette {
    QColor base;
    QColor accent;
};
std::optional<WeatherPalette> weatherPalette(const QString &symbolName, ColorScheme scheme);
// The symbol's SVG, recoloured by `palette` when there is one; empty for a name without a drawing.
QByteArray weatherSymbolSvg(const QString &symbolName, const std::optional<WeatherPalette> &palette);

class WeatherSymbol : public QWidget
{
    Q_OBJECT
public:
    WeatherSymbol(const QString &name, qreal pointSize, QWidget *parent = nullptr);

    QString symbolName() const { return m_name; }
    void setSymbolName(const QString &name);

    // How much of the symbol shows, 0 to 1: its opacity, and its scale from 0.6 at 0 to full size at 1.
    qreal presence() const { return m_presence; }
    void setPresence(qreal presence);
    // The symbol being replaced, drawn shrinking and fading while `progress` runs from 0 to 1 and the current one
    // grows in over it; an empty name or a progress of 1 draws the current symbol alone.
    QString replacedName() const { return m_replaced; }
    qreal replaceProgress() const { return m_replaceProgress; }
    void setReplacement(const QString &replaced, qreal progress);

    static constexpr qreal kLeastScale = 0.6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintSymbol(QPainter &painter, const QString &name);

    QString m_name;
    qreal m_presence = 1;
    QString m_replaced;
    qreal m_replaceProgress = 1;
};

class WeatherGlyph : public QWidget
{
    Q_OBJECT
public:
    // `store`: none follows WeatherStore::shared().
    explicit WeatherGlyph(qreal size, WeatherStore *store = nullptr, QWidget *parent = nullptr);

    StyledButton *button() const { return m_button; }
    WeatherSymbol *symbol() const { return m_symbol; }
    QWidget *detailCard() const { return m_card; }
    bool showDetail() const { return m_card != nullptr; }
    void setShowDetail(bool shown);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshSymbol();
    QWidget *makeCard();
    bool moves() const;

    qreal m_size;
    QPointer<WeatherStore> m_store;
    StyledButton *m_button;
    WeatherSymbol *m_symbol;
    SpringAnimation *m_presenceMotion;
    SpringAnimation *m_replaceMotion;
    bool m_leaving = false;
    QPointer<QWidget> m_card;
};

} // namespace pelko
