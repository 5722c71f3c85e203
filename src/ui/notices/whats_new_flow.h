#pragma once
// The full-window what's-new flow: one page per note of the new version's change list (a picture or a tutorial
// clip under each note), then the question of what the user will mostly use Pelko for, then, when updated terms
// must be accepted by a signed-in user (and always in the preview), the terms notice. One main button moves on
// (also on Return); its last press stores what the pages collected and closes the flow, which marks the version as
// seen. A back button returns a page; dots show the position.
//
// The page on screen lives in the what's-new state, so a flow made again (after a recording) or in the next
// launch resumes there; a stored page beyond the list shows the nearest page without correcting the state.
// Nothing is stored while previewing.
#include "model/summary_purpose.h"
#include "notices/whats_new_state.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QBoxLayout;
class QLabel;

namespace pelko {

class AccountStore;
class OnboardingBackButton;
class PurposePicker;
class SpringAnimation;
class StyledButton;
class TermsUpdateBody;
class TermsUpdatePrompt;
class TutorialClipPlayer;
class WhatsNewPicture;

// One dot per page; the current one wide and in the brand colour, gliding to its place. One element for
// assistive technologies, reading the position. It takes no clicks.
class WhatsNewPageDots : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kDot = 6;
    static constexpr qreal kCurrentWidth = 16;
    static constexpr qreal kSpacing = 6;

    explicit WhatsNewPageDots(QWidget *parent = nullptr);
    int count() const { return m_count; }
    int current() const { return m_current; }
    void setPosition(int current, int count, bool animated);
    // The dot widths now (moving while the wide dot glides).
    QList<qreal> widths() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 1;
    int m_current = 0;
    int m_previous = 0;
    qreal m_progress = 1;
    SpringAnimation *m_animation;
};

class WhatsNewFlow : public QWidget
{
    Q_OBJECT
public:
    enum class PageKind { item, purpose, terms };
    struct Page {
        PageKind kind = PageKind::purpose;
        // The item's position in the change list (items only).
        int index = 0;
        bool operator==(const Page &) const = default;
    };

    static constexpr qreal kCompactWidth = 600;
    static constexpr qreal kTopBarHeight = 40;
    static constexpr qreal kTopMargin = 8;
    static constexpr qreal kDotsGap = 12;
    static constexpr qreal kButtonMaxWidth = 420;
    static constexpr qreal kNoteMaxWidth = 620;
    static constexpr qreal kNoteMaxHeight = 150;
    // From this many characters a note is set smaller and semibold.
    static constexpr int kLongNote = 61;
    static constexpr qreal kPickerMaxWidth = 400;
    static constexpr qreal kTermsMaxWidth = 480;
    // A new page rises this far into place; the old one this far out.
    static constexpr qreal kRiseIn = 24;
    static constexpr qreal kRiseOut = 12;

    // `account` may be null: nobody is signed in.
    WhatsNewFlow(WhatsNewState &state, AccountStore *account, QWidget *parent = nullptr);
    ~WhatsNewFlow() override;

    // The flow's backdrop, behind every page. One place, so another look can stand in.
    static QWidget *makeBackdrop(QWidget *parent);

    QList<Page> pages() const;
    int currentIndex() const;
    Page currentPage() const;
    bool isCompact() const { return width() < kCompactWidth; }
    QString primaryTitle() const;
    void primaryAction();
    void goBack();
    // Escape: closes the flow as its last page does; a terms page still to be answered is shown instead.
    void closeByEscape();

    SummaryPurpose purpose() const { return m_purpose; }
    bool marketing() const { return m_marketing; }

    // Layout values for the current width.
    qreal sideMargin() const { return isCompact() ? 22 : 40; }
    qreal bottomMargin() const { return isCompact() ? 14 : 28; }
    qreal buttonHeight() const { return isCompact() ? 52 : 46; }
    // The note's size and weight for `text` in this layout.
    qreal noteFontSize(const QString &text) const;
    bool noteIsBold(const QString &text) const;

    // The parts on screen now.
    OnboardingBackButton *backButton() const { return m_back; }
    StyledButton *mainButton() const { return m_button; }
    WhatsNewPageDots *dots() const { return m_dots; }
    QWidget *pageWidget() const;
    QLabel *titleLabel() const;
    QLabel *noteLabel() const;
    WhatsNewPicture *picture() const;
    TutorialClipPlayer *clipPlayer() const;
    PurposePicker *purposePicker() const;
    TermsUpdateBody *termsBody() const;
    // Runs a page change's animation to its end.
    void finishTransition();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TermsUpdatePrompt &prompt() const;
    bool signedIn() const;
    void refresh();
    void showPage(const Page &page, bool animated);
    QWidget *buildPage(const Page &page);
    QWidget *buildItemPage(const WhatsNewState::Item &item);
    QWidget *buildPurposePage();
    QWidget *buildTermsPage();
    void applySizes();
    void relayout();
    void placePages();

    WhatsNewState &m_state;
    QPointer<AccountStore> m_account;
    SummaryPurpose m_purpose;
    bool m_marketing = false;
    std::optional<Page> m_shown;

    QWidget *m_backdrop;
    OnboardingBackButton *m_back;
    WhatsNewPageDots *m_dots;
    StyledButton *m_button;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_leaving;
    qreal m_transition = 1;
    SpringAnimation *m_animation;

    // Parts of the current page.
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_note;
    QPointer<QWidget> m_noteBox;
    QPointer<WhatsNewPicture> m_picture;
    QPointer<TutorialClipPlayer> m_player;
    QPointer<PurposePicker> m_picker;
    QPointer<QLabel> m_purposeTitle;
    QPointer<TermsUpdateBody> m_terms;
    // The layout that keeps the side margins inside a purpose or terms page.
    QPointer<QBoxLayout> m_pageMargins;
};

} // namespace pelko
