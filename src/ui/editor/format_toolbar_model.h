#pragma once
// The floating format toolbar's state and the one sink through which it hands every action to its host. The model
// knows nothing about text: the host mirrors the selection's formats into it and installs the closures that carry
// actions out and size and place the toolbar. Every setter notifies only on a real change.
#include "ui/editor/format_action.h"

#include <QObject>
#include <functional>
#include <optional>

namespace pelko {

class Spring;

class FormatToolbarModel : public QObject
{
    Q_OBJECT
public:
    enum class Panel { none, ask, styles };

    explicit FormatToolbarModel(QObject *parent = nullptr);

    // The spring the panels open and close with.
    static Spring toolbarSpring();
    // The spring of the copy chip's tick.
    static Spring copiedSpring();

    bool bold() const { return m_bold; }
    void setBold(bool value);
    bool italic() const { return m_italic; }
    void setItalic(bool value);
    bool strike() const { return m_strike; }
    void setStrike(bool value);
    DocBlockKind kind() const { return m_kind; }
    void setKind(DocBlockKind value);
    Panel panel() const { return m_panel; }
    // `animated`: the change runs with toolbarSpring().
    void setPanel(Panel value, bool animated = false);
    bool panelAbove() const { return m_panelAbove; }
    void setPanelAbove(bool value);
    // Geometry from the view's layout: moves of 0.5 points or less are not written.
    qreal barWidth() const { return m_barWidth; }
    void setBarWidth(qreal value);
    qreal stylesX() const { return m_stylesX; }
    void setStylesX(qreal value);
    QString question() const { return m_question; }
    void setQuestion(const QString &value);
    bool copied() const { return m_copied; }
    void setCopied(bool value);
    bool formatting() const { return m_formatting; }
    void setFormatting(bool value);
    // Ask AI answers inside the toolbar (notes editors) instead of in the chat side panel.
    bool isInline() const { return m_inline; }
    void setInline(bool value);
    const std::optional<QString> &asked() const { return m_asked; }
    void setAsked(const std::optional<QString> &value);
    const std::optional<QString> &answer() const { return m_answer; }
    void setAnswer(const std::optional<QString> &value);
    const std::optional<QString> &answerError() const { return m_answerError; }
    void setAnswerError(const std::optional<QString> &value);
    qreal answerHeight() const { return m_answerHeight; }
    void setAnswerHeight(qreal value);

    // The host's closures; plain members, not observed.
    std::function<void()> resizePanel = [] {};
    std::function<void(const FormatAction &)> perform = [](const FormatAction &) {};
    // When set, panel changes are the host's to make.
    std::function<void(Panel)> requestPanel;
    std::function<void()> relayout = [] {};

    // The same panel again closes it; another one replaces it.
    void togglePanel(Panel panel);
    // Opens the Ask AI panel, or closes it (and only it), without animation and without the host.
    void setAskOpen(bool open);
    void clearAnswer();

    // The question with spaces and tabs removed from both ends is not empty (the send button is enabled).
    bool canSend() const;
    // Sends the question, trimmed of white space and line breaks: nothing when that leaves nothing.
    void sendQuestion();
    // The copy chip: copies once, then shows the tick until the host shows the toolbar anew.
    void copySelection();

Q_SIGNALS:
    void boldChanged();
    void italicChanged();
    void strikeChanged();
    void kindChanged();
    void panelChanged(bool animated);
    void panelAboveChanged();
    void barWidthChanged();
    void stylesXChanged();
    void questionChanged();
    void copiedChanged();
    void formattingChanged();
    void inlineChanged();
    void askedChanged();
    void answerChanged();
    void answerErrorChanged();
    void answerHeightChanged();

private:
    bool m_bold = false;
    bool m_italic = false;
    bool m_strike = false;
    DocBlockKind m_kind = DocBlockKind::text;
    Panel m_panel = Panel::none;
    bool m_panelAbove = false;
    qreal m_barWidth = 360;
    qreal m_stylesX = 0;
    QString m_question;
    bool m_copied = false;
    bool m_formatting = true;
    bool m_inline = false;
    std::optional<QString> m_asked;
    std::optional<QString> m_answer;
    std::optional<QString> m_answerError;
    qreal m_answerHeight = 0;
};

} // namespace pelko
