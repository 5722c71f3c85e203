#pragma once
// The folder suggestion of an unfiled recording: a brand-tinted pill saying what one click does (move the
// recording into a named folder, or make that folder first) and a small round button that turns the suggestion
// down. The chip only draws and reports the two clicks; whoever shows it decides what they change.
#include "ui/courses/course_suggestion_slot.h"

#include <QWidget>
#include <functional>

namespace pelko {

class StyledButton;

class SuggestedCategoryChip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 5;
    static constexpr qreal kPillHeight = 20;
    static constexpr qreal kDismissSide = 18;

    // `count` is read only for a new folder.
    SuggestedCategoryChip(const QString &name, bool newFolder, qint64 count, std::function<void()> onAccept,
                          std::function<void()> onDismiss, QWidget *parent = nullptr);

    // What the course suggestion slot builds its chip with: a course whose folder accepting makes.
    static CourseSuggestionSlot::ChipFactory courseChipFactory();

    // The pill's words and tooltip for the case.
    static QString pillText(const QString &name, bool newFolder, qint64 count);
    static QString pillToolTip(const QString &name, bool newFolder);
    // The dismiss circle's fill: the primary colour at this opacity.
    static qreal dismissFillOpacity(bool hoverX) { return hoverX ? 0.12 : 0.06; }

    StyledButton *pill() const { return m_pill; }
    StyledButton *dismissButton() const { return m_dismiss; }
    // The pointer is over the dismiss button.
    bool hoverX() const;

private:
    StyledButton *m_pill;
    StyledButton *m_dismiss;
};

} // namespace pelko
