#pragma once
// The entry of a six-digit code that arrives by e-mail: six painted boxes over a real but invisible line edit, so
// keys, paste, input methods and focus keep working while the boxes are drawn freely. Whatever reaches the code is
// cleaned down to at most six digits (a digit of any script counts as its ASCII digit) and six of them report
// completion. A capsule "Paste" button below takes a code from the clipboard.
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QLineEdit;

namespace pelko {

class SpringAnimation;
class StyledButton;

class CodeField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLength = 6;
    static constexpr int kBoxSpacing = 8;
    static constexpr int kRowSpacing = 12;
    static constexpr qreal kBoxRadius = 12;
    // The line edit is there to take input, not to be seen.
    static constexpr qreal kInputOpacity = 0.02;

    // `box`: the boxes' height. `onComplete` runs whenever the cleaned code has six digits, and on Return; it can
    // run more than once for one code (a value that needed cleaning reports for itself and for the cleaned one).
    CodeField(qreal box, std::function<void()> onComplete, QWidget *parent = nullptr);

    QString code() const;
    // The host's write; cleaned like any other change.
    void setCode(const QString &code);
    bool isFocused() const;
    void setFocused(bool focused);
    // The box that shows where the next digit goes: only with focus, the last one once all six are there.
    std::optional<int> highlightedIndex() const;

    // The digits of `text` as ASCII, in order, at most six; other characters (numerals such as "½" included) go.
    static QString cleaned(QStringView text);
    // What the paste button takes from `text`: its first six digits when it holds at least six, else nothing.
    static std::optional<QString> pastedCode(QStringView text);
    // The paste button's action: the clipboard's text through pastedCode().
    void pasteFromClipboard();

    QLineEdit *input() const { return m_input; }
    StyledButton *pasteButton() const { return m_paste; }
    QWidget *boxes() const { return m_boxes; }

Q_SIGNALS:
    // Only clean values: the raw one of a change that needed cleaning is not announced.
    void codeChanged(const QString &code);
    void focusedChanged(bool focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class CodeFieldBoxes;

    void inputChanged(const QString &raw);
    void updateHighlight();
    // 0...1: how much box `index` is highlighted at this moment of the animation.
    qreal highlightWeight(int index) const;
    bool acceptsKey(const QKeyEvent &event) const;

    qreal m_box;
    std::function<void()> m_onComplete;
    QWidget *m_entry;
    QLineEdit *m_input;
    QWidget *m_boxes;
    StyledButton *m_paste;
    SpringAnimation *m_highlightAnimation;
    std::array<qreal, kLength> m_fromWeights{};
    std::array<qreal, kLength> m_toWeights{};
    qreal m_highlightProgress = 1.0;
};

} // namespace pelko
