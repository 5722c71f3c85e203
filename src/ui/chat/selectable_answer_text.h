#pragma once
// A finished AI answer as read-only rich text: selectable with mouse and keyboard, copyable, with links that are
// never followed here. Every link click goes to the page's action (a transcript jump, or nothing); wheel events go
// on to the chat list, which scrolls; the answer never scrolls itself. Its height follows its width.
//
// The parent hands in the answer on every render; the text is rebuilt only when the answer, its size, the look,
// the line spacing or the colour theme changed, so the user's selection survives re-renders.
#include "core/styled_text.h"

#include <QTextBrowser>
#include <functional>
#include <optional>

class QTextDocument;

namespace pelko {

class SelectableAnswerText : public QTextBrowser
{
    Q_OBJECT
public:
    // The width a proposal without one gets.
    static constexpr qreal kDefaultWidth = 320;

    struct Key {
        StyledText text;
        double size = 0;
        bool dark = false;
        double lineSpacing = 0;
        QString theme;
        bool operator==(const Key &) const = default;
    };

    explicit SelectableAnswerText(QWidget *parent = nullptr);

    // One render of the parent: `size` is the light look's font size (the dark look uses a point less).
    void render(const StyledText &text, qreal size, qreal lineSpacing, std::function<void(const QUrl &)> openURL);
    const std::optional<Key> &key() const { return m_key; }

    // The size for a proposed width (kDefaultWidth without one): nothing for a width of 0 or less; the height is
    // rounded up to a whole point.
    std::optional<QSize> sizeFor(std::optional<qreal> proposedWidth);

    // The answer as shown: body text (at weight 360 in the dark look), bold, italic, monospaced code and links
    // in the link colour without underline; every other styling is dropped. `size` is already the look's size.
    static void buildDisplayText(QTextDocument &document, const StyledText &text, qreal size, qreal lineSpacing,
                                 bool dark);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void rebuild();
    void applyColors();
    void linkClicked(const QUrl &url);

    std::function<void(const QUrl &)> m_open = [](const QUrl &) {};
    QString m_themeID;
    std::optional<Key> m_key;
    // The inputs of the last render, to follow a change of look or theme by themselves.
    StyledText m_text;
    qreal m_size = 15;
    qreal m_lineSpacing = 5;
};

} // namespace pelko
