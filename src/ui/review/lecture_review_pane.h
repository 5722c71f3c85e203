#pragma once
// The Review tab of a recording's page: the recording's own review set (kind "lecture", made from its summary
// alone) with its study modes once it exists; before that, a start view that offers to make it, with the language
// menu and, without a summary, a note why the button is off; while it is made or made again, the loading view.
// The generator's error for the set shows under whichever of them is up. Before the set exists the pane uses an id
// derived from the recording's, so the job, its error and the finished set all meet under one id.
#include "ui/review/review_view_context.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QInputDialog;
class QLabel;
class QVBoxLayout;

namespace pelko {

class MeetingProject;
class PelkoLoadingView;
class ReviewContentSlot;
class ReviewErrorText;
class ReviewLanguageMenu;
class ReviewMoreMenu;
class ReviewSetBody;
class StyledButton;
struct ReviewSet;

class LectureReviewPane : public QWidget
{
    Q_OBJECT
public:
    enum class Content : quint8 { loading, body, start };

    LectureReviewPane(const ReviewViewContext &context, MeetingProject &project, QWidget *parent = nullptr);
    ~LectureReviewPane() override;

    // The recording's id with byte 14 XOR 0xA5 and byte 15 XOR 0x5A: the last four hex digits change.
    static QUuid lectureSetID(const QUuid &recordingID);
    // A summary that decodes, or else a summary document.
    static bool hasSummary(const MeetingProject &project);

    std::optional<ReviewSet> lectureSet() const;
    // The lecture set's id, or the derived one.
    QUuid setID() const;
    std::optional<QString> courseName() const;
    Content content() const { return m_content; }
    bool loaderUp() const;

    // The start view's button action.
    void makeReview();
    // The rename alert for the lecture set, with its title in the field.
    void startRename();

    // Null unless that part shows.
    PelkoLoadingView *loadingView() const;
    ReviewSetBody *body() const { return m_body; }
    StyledButton *makeButton() const { return m_make; }
    ReviewLanguageMenu *languageMenu() const { return m_language; }
    QLabel *noSummaryNote() const { return m_note; }
    ReviewErrorText *errorText() const { return m_error; }
    ReviewMoreMenu *moreMenu() const;
    QInputDialog *renameDialog() const;

private:
    void refresh();
    void refreshError();
    QWidget *makeStartView();

    ReviewViewContext m_context;
    QPointer<MeetingProject> m_project;
    QVBoxLayout *m_column;
    Content m_content = Content::start;
    bool m_built = false;
    QUuid m_bodySetID;
    ReviewContentSlot *m_slot;
    ReviewSetBody *m_body = nullptr;
    StyledButton *m_make = nullptr;
    ReviewLanguageMenu *m_language = nullptr;
    QLabel *m_note = nullptr;
    QWidget *m_errorRow;
    ReviewErrorText *m_error = nullptr;
    QPointer<ReviewMoreMenu> m_menu;
    QPointer<QInputDialog> m_rename;
};

} // namespace pelko
