/*
 * Holds what the toolbar shows and turns its clicks into actions. Setters store a value and then
 * signal, so views follow the state without being called directly. Actions leave through perform,
 * and panel toggles go through requestPanel when a host has installed it, so that the host can
 * make room first. Sending a question ties these together: the action goes out, the field is
 * emptied, and the panel closes unless the answer is to appear in it.
 */
#include "ui/editor/format_toolbar_model.h"

#include "core/assign_changed.h"
#include "core/space_trim.h"
#include "ui/kit/spring.h"

#include <cmath>

namespace pelko {
namespace format_toolbar_model_detail {

// Compares with the stored value and not with the last one offered, so small steps still add up:
// from 360, a move to 360.3 is dropped, but a following 360.6 is written and signalled.
void assignGeometry(FormatToolbarModel *model, qreal &member, qreal value, void (FormatToolbarModel::*signal)())
{
    if (std::abs(member - value) <= 0.5)
        return;
    member = value;
    (model->*signal)();
}

} // namespace format_toolbar_model_detail

FormatToolbarModel::FormatToolbarModel(QObject *parent)
    : QObject(parent)
{
}

Spring FormatToolbarModel::toolbarSpring()
{
    return Spring::fromResponse(0.34, 0.76);
}

Spring FormatToolbarModel::copiedSpring()
{
    return Spring::fromResponse(0.34, 0.52);
}

void FormatToolbarModel::setBold(bool value)
{
    assignChanged(this, m_bold, value, &FormatToolbarModel::boldChanged);
}

void FormatToolbarModel::setItalic(bool value)
{
    assignChanged(this, m_italic, value, &FormatToolbarModel::italicChanged);
}

void FormatToolbarModel::setStrike(bool value)
{
    assignChanged(this, m_strike, value, &FormatToolbarModel::strikeChanged);
}

void FormatToolbarModel::setKind(DocBlockKind value)
{
    assignChanged(this, m_kind, value, &FormatToolbarModel::kindChanged);
}

// Written out because the signal carries `animated`. Setting the panel that is already open
// signals nothing, whatever the flag says.
void FormatToolbarModel::setPanel(Panel value, bool animated)
{
    if (m_panel == value)
        return;
    m_panel = value;
    Q_EMIT panelChanged(animated);
}

void FormatToolbarModel::setPanelAbove(bool value)
{
    assignChanged(this, m_panelAbove, value, &FormatToolbarModel::panelAboveChanged);
}

void FormatToolbarModel::setBarWidth(qreal value)
{
    format_toolbar_model_detail::assignGeometry(this, m_barWidth, value, &FormatToolbarModel::barWidthChanged);
}

void FormatToolbarModel::setStylesX(qreal value)
{
    format_toolbar_model_detail::assignGeometry(this, m_stylesX, value, &FormatToolbarModel::stylesXChanged);
}

void FormatToolbarModel::setQuestion(const QString &value)
{
    assignChanged(this, m_question, value, &FormatToolbarModel::questionChanged);
}

void FormatToolbarModel::setCopied(bool value)
{
    assignChanged(this, m_copied, value, &FormatToolbarModel::copiedChanged);
}

void FormatToolbarModel::setFormatting(bool value)
{
    assignChanged(this, m_formatting, value, &FormatToolbarModel::formattingChanged);
}

void FormatToolbarModel::setInline(bool value)
{
    assignChanged(this, m_inline, value, &FormatToolbarModel::inlineChanged);
}

void FormatToolbarModel::setAsked(const std::optional<QString> &value)
{
    assignChanged(this, m_asked, value, &FormatToolbarModel::askedChanged);
}

void FormatToolbarModel::setAnswer(const std::optional<QString> &value)
{
    assignChanged(this, m_answer, value, &FormatToolbarModel::answerChanged);
}

void FormatToolbarModel::setAnswerError(const std::optional<QString> &value)
{
    assignChanged(this, m_answerError, value, &FormatToolbarModel::answerErrorChanged);
}

// Has no half-point tolerance, unlike the bar width and the styles position.
void FormatToolbarModel::setAnswerHeight(qreal value)
{
    assignChanged(this, m_answerHeight, value, &FormatToolbarModel::answerHeightChanged);
}

void FormatToolbarModel::togglePanel(Panel panel)
{
    // With ask open, asking for ask gives none, and asking for styles gives styles.
    const Panel target = m_panel == panel ? Panel::none : panel;
    // The model's panel is left alone here: the host sizes its frame first and then calls setPanel
    // itself.
    if (requestPanel) {
        requestPanel(target);
        return;
    }
    setPanel(target, true);
}

void FormatToolbarModel::setAskOpen(bool open)
{
    if (open)
        setPanel(Panel::ask);
    else if (m_panel == Panel::ask)
        setPanel(Panel::none);
}

// Each setter signals by itself, so a listener can run while later fields still hold old values.
// The typed question is kept.
void FormatToolbarModel::clearAnswer()
{
    setAsked(std::nullopt);
    setAnswer(std::nullopt);
    setAnswerError(std::nullopt);
    setAnswerHeight(0);
}

bool FormatToolbarModel::canSend() const
{
    // Spaces only: a question of line breaks still enables the send button.
    return !trimmedOfSpaces(m_question).isEmpty();
}

void FormatToolbarModel::sendQuestion()
{
    // Stricter than canSend: a question of line breaks alone enables the button but ends here,
    // with the field left as it is.
    const QString trimmed = m_question.trimmed();
    if (trimmed.isEmpty())
        return;
    perform(FormatAction::askAI(trimmed));
    setQuestion(QString());
    // An inline ask keeps its panel open for the answer. The panel is checked after perform,
    // because toggling would open it again if the action had already closed it.
    if (!m_inline && m_panel == Panel::ask)
        togglePanel(Panel::ask);
}

void FormatToolbarModel::copySelection()
{
    // Further clicks do nothing until setCopied(false), which the host calls each time it shows
    // the toolbar.
    if (m_copied)
        return;
    perform(FormatAction::plain(FormatAction::Type::copy));
    setCopied(true);
}

} // namespace pelko
