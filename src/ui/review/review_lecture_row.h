#pragma once
// One lecture of the new-set sheet's list: a tick circle, the recording's title (plain text, two lines at most)
// and either its day or how many of its chapters are chosen; beside it, once picked, the button that opens its
// chapter chips, and below, while open, the chips themselves. Every tap goes to the sheet's state.
#include "ui/kit/surfaces.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

class QLabel;

namespace pelko {

class FlowChips;
class MeetingProject;
class NewReviewSetState;
class StyledButton;
class SymbolGlyph;

class ReviewLectureRow : public CardBackground
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 18;

    ReviewLectureRow(NewReviewSetState &state, MeetingProject &project, QWidget *parent = nullptr);

    QUuid projectID() const { return m_id; }
    // Reads the recording and the state again.
    void refresh();

    bool isPicked() const { return m_picked; }
    StyledButton *rowButton() const { return m_button; }
    // Null unless the lecture is picked and has chapters.
    StyledButton *chapterButton() const;
    // Null unless the chips are open.
    FlowChips *chips() const { return m_chips; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyDetailColor();

    NewReviewSetState &m_state;
    QPointer<MeetingProject> m_project;
    QUuid m_id;
    bool m_picked = false;
    // The detail line shows the chapter counts (in the brand colour) rather than the day.
    bool m_detailCounts = false;
    QStringList m_titles;
    StyledButton *m_button;
    SymbolGlyph *m_glyph;
    QLabel *m_title;
    QLabel *m_detail;
    StyledButton *m_chapterButton;
    FlowChips *m_chips = nullptr;
};

} // namespace pelko
