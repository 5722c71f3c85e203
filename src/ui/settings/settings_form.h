#pragma once
// The grouped form the settings sections are drawn in: a section's header above a rounded group of rows parted by
// hairlines, and the row that most settings are made of: a title with a dimmed status line under it, and an
// accessory (a switch, a button, a menu) at the trailing edge.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace pelko {

class ElasticSwitch;

// A text in an app text style and an adaptive colour, wrapping instead of being cut.
class SettingsText : public TextLabel
{
    Q_OBJECT
public:
    SettingsText(TextStyle style, const AdaptiveColor &color, QWidget *parent = nullptr);

    void setColor(const AdaptiveColor &color);
    const AdaptiveColor &adaptiveColor() const { return m_color; }

private:
    void applyColor();
    AdaptiveColor m_color;
};

class SettingsRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;
    static constexpr int kTextSpacing = 3;
    static constexpr int kMinimumSpacer = 8;
    // The status line: 11 points regular, dimmed.
    static constexpr TextStyle kStatusStyle{11, FontWeight::regular};
    static constexpr TextStyle kTitleStyle{13, FontWeight::regular};

    explicit SettingsRow(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setStatus(const QString &status);
    QString title() const;
    QString status() const;
    // Added at the trailing edge, after the ones added before; owned by the row.
    void addAccessory(QWidget *accessory);

private:
    void nameAccessory(QWidget *accessory) const;

    SettingsText *m_title;
    SettingsText *m_status;
    QHBoxLayout *m_accessories;
};

// A header text and a rounded group of rows; a hidden row takes its hairline with it.
class SettingsFormGroup : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 10;
    static constexpr int kRowPadding = 10;
    static constexpr int kSidePadding = 14;

    explicit SettingsFormGroup(QWidget *parent = nullptr);
    void setHeader(const QString &header);
    QString header() const;
    // Adds `row` at the end of the group; owned by the group.
    void addRow(QWidget *row);
    // Adds a line under the group, below the footers added before; owned by the group.
    void addFooter(QWidget *footer);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect groupRect() const;
    SettingsText *m_header;
    QWidget *m_group;
    QVBoxLayout *m_rows;
};

// A row whose switch shows and writes a stored bool at once; a key that holds no bool reads as `defaultValue`.
// The row follows the key whoever writes it.
class SettingsSwitchRow : public SettingsRow
{
    Q_OBJECT
public:
    SettingsSwitchRow(const QString &key, bool defaultValue, QWidget *parent = nullptr);

    ElasticSwitch *toggle() const { return m_switch; }
    bool value() const;

private:
    void sync();

    QString m_key;
    bool m_default;
    ElasticSwitch *m_switch;
};

// The "bordered" button of a form: a small capsule with a hairline edge.
class BorderedButtonStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{12, FontWeight::regular}; }
    qreal horizontalPadding() const override { return 10; }
    std::optional<qreal> height() const override { return 24; }
    std::optional<QColor> foreground(const ButtonState &state) const override;
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
};

// The borderless button of a destructive action: red text, no surface.
class BorderlessDestructiveButtonStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{12, FontWeight::regular}; }
    qreal horizontalPadding() const override { return 4; }
    std::optional<qreal> height() const override { return 24; }
    std::optional<QColor> foreground(const ButtonState &state) const override;
};

} // namespace pelko
