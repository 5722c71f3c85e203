#pragma once
// A failure told under a form: the symbol "exclamationmark.circle" and the text in red, wrapped onto as many lines
// as it needs, never cut. A new text fades in; without one the line fades out and then takes no space. With reduce
// motion on, or off screen, both happen at once.
#include <QString>
#include <QWidget>
#include <optional>

class QGraphicsOpacityEffect;

namespace pelko {

class AccountText;
class SpringAnimation;

class ErrorLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kTextSize = 12;

    explicit ErrorLine(QWidget *parent = nullptr);

    const std::optional<QString> &text() const { return m_text; }
    void setText(const std::optional<QString> &text);

private:
    std::optional<QString> m_text;
    AccountText *m_label;
    QGraphicsOpacityEffect *m_opacity;
    SpringAnimation *m_fade;
};

} // namespace pelko
