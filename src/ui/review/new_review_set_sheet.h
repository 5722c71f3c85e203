#pragma once
// The sheet that combines lectures and chapters into a new review set: a title bar with its close button over one
// of three contents, the picker, the generating state (the loading view, up while the generator runs the sheet's
// set and until its ending has played) and the ready state with Start Reviewing. The generation belongs to the
// generator, not to the sheet: closing the sheet by any way leaves it running, and the set is listed in the
// Review page once stored. Window-modal over the main window; Escape closes it in every state.
#include "ui/review/review_view_context.h"

#include <QDialog>
#include <QString>
#include <QUuid>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pelko {

class NewReviewSetState;
class PelkoLoadingView;
class ReviewContentSlot;
class ReviewLecturePicker;
class StyledButton;

class NewReviewSetSheet : public QDialog
{
    Q_OBJECT
public:
    enum class Content : quint8 { picker, generating, ready };

    static constexpr int kMinWidth = 520;
    static constexpr int kMinHeight = 600;
    static constexpr int kIdealWidth = 600;
    static constexpr int kIdealHeight = 720;
    // From Start Reviewing to the set's page.
    static constexpr int kPresentDelayMs = 400;

    NewReviewSetSheet(const ReviewViewContext &context, const std::optional<QString> &initialCategory,
                      QWidget *parent = nullptr);
    ~NewReviewSetSheet() override;

    NewReviewSetState &state() const { return *m_state; }
    QUuid setID() const;
    Content content() const { return m_content; }
    bool loaderUp() const;

    // Null unless that content shows.
    ReviewLecturePicker *picker() const { return m_picker; }
    PelkoLoadingView *loadingView() const;
    StyledButton *startButton() const { return m_start; }
    StyledButton *closeButton() const { return m_close; }

    // The ready state's button: closes the sheet and opens the new set's page a moment later.
    void startReviewing();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Which content the sheet shows now; makes it when it changes.
    void refresh();
    bool stored() const;
    std::optional<QString> failure() const;

    ReviewViewContext m_context;
    NewReviewSetState *m_state;
    QVBoxLayout *m_body;
    StyledButton *m_close;
    Content m_content = Content::picker;
    bool m_built = false;
    ReviewContentSlot *m_slot;
    ReviewLecturePicker *m_picker = nullptr;
    StyledButton *m_start = nullptr;
};

} // namespace pelko
