#pragma once
// A message line of the review pages: the text in the given tint at app font 13, wrapping onto as many lines as it
// needs, with a symbol before it when one is named. Messages come from servers and models, so they are always
// shown as plain text: markup in them is shown, never interpreted.
#include "ui/kit/adaptive_color.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace pelko {

class SymbolGlyph;

class ReviewErrorText : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kTextSize = 13;

    ReviewErrorText(const QString &message, const AdaptiveColor &tint, const std::optional<QString> &icon = {},
                    QWidget *parent = nullptr);

    QString message() const;
    const AdaptiveColor &tint() const { return m_tint; }
    const std::optional<QString> &icon() const { return m_icon; }
    QLabel *label() const { return m_label; }

private:
    void applyTint();

    AdaptiveColor m_tint;
    std::optional<QString> m_icon;
    QLabel *m_label;
    SymbolGlyph *m_symbol = nullptr;
};

} // namespace pelko
