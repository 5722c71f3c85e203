#pragma once
// AI text revealed a few characters per 33 ms tick, without bubble, fade or stages: for places that show one
// finished text (AI text in the document editor). A new text starts over; under reduce motion it shows whole at
// once. Selectable; links are shown, never followed.
#include "core/clock.h"
#include "core/styled_text.h"

#include <QLabel>
#include <memory>

namespace pelko {

class AIRevealText : public QLabel
{
    Q_OBJECT
public:
    static constexpr Milliseconds kTick{33};

    explicit AIRevealText(QWidget *parent = nullptr);
    ~AIRevealText() override;

    void setStyledText(const StyledText &text);
    const StyledText &styledText() const { return m_text; }
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

    // Characters (grapheme clusters) of the text, and how many of them show.
    qsizetype count() const { return m_marks.size() - 1; }
    qsizetype shown() const { return m_shown; }

    // Characters added by the k-th tick (k from 0).
    static qsizetype stepSize(qsizetype count, qsizetype shown, int k);
    static QString html(const StyledText &text);

private:
    void step();
    void showPrefix();

    StyledText m_text;
    QList<qsizetype> m_marks{0};
    qsizetype m_shown = 0;
    int m_step = 0;
    bool m_reduceMotion = false;
    std::unique_ptr<ScheduledCall> m_next;
};

} // namespace pelko
