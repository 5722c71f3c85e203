#pragma once
// The weather beside the Today page's greeting: WeatherSymbol draws a weather symbol from our two-layer SVGs (a
// base, the cloud, and an accent: sun, moon, rain, snow, bolt), and WeatherGlyph is the button showing the current
// symbol of a WeatherStore, opening a card with the temperature, the condition and the data source. Without a
// symbol the glyph draws nothing and takes no clicks. Main thread.
#include "ui/kit/adaptive_color.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace pelko {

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

class WeatherGlyph : public QWidget
{
    Q_OBJECT
public:
    // `store`: none follows WeatherStore::shared().
    explicit WeatherGlyph(qreal size, WeatherStore *store = nullptr, QWidget *parent = nullptr);

    StyledButton *button() const { return m_button; }
    QWidget *detailCard() const { return m_card; }
    bool showDetail() const { return m_card != nullptr; }
    void setShowDetail(bool shown);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshSymbol();
    QWidget *makeCard();

    qreal m_size;
    QPointer<WeatherStore> m_store;
    StyledButton *m_button;
    WeatherSymbol *m_symbol;
    QPointer<QWidget> m_card;
};

} // namespace pelko
