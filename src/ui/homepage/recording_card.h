#pragma once
// One recording in the library grid: title (or its rename field), status badge and "more" menu; the date line,
// folder slot and extras; four lines describing the recording now (live transcript, processing step, summary).
// A click opens it where it can go on: the workspace for the recording running here or one that can be continued,
// the live viewer for one continued on another device, the detail page otherwise.
#include "ui/chat/chat_panel_state.h"
#include "ui/courses/course_suggestion_slot.h"
#include "ui/homepage/card_extra_icons.h"
#include "ui/homepage/card_text.h"
#include "ui/homepage/home_environment.h"

#include "model/project_status.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QColor;
class QLineEdit;
class QMenu;
class QPainter;
class QHBoxLayout;
class QTimer;

namespace pelko {

class CourseCategory;
class MeetingProject;
class RecordingCardExport;
class RecordingCardHoverActions;
class RecordingHoverPreview;
class SpringAnimation;
class StatusBadge;
class TapBounce;

class RecordingCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 14;
    static constexpr int kPadding = 18;
    static constexpr qreal kTitleSize = 19;
    static constexpr qreal kMetaSize = 14;
    static constexpr qreal kBodySize = 15.5;
    static constexpr qreal kBodyLineSpacing = 5;
    static constexpr int kBodyLines = 4;
    static constexpr int kTitleRowHeight = 30;
    static constexpr int kMetaRowHeight = 22;
    static constexpr int kRowSpacing = 10;

    // The height of every card in the current look: the three rows, their spacing and the padding.
    static int preferredHeight();
    // The room the cards' three texts reserve is measured on a start-up worker (CardText::measureAhead): the first
    // screen of cards would otherwise load the Chinese fallback of each of their fonts for it.
    static void measureLinesInBackground();

    RecordingCard(MeetingProject *project, const QString &highlight, const QList<CourseCategory *> &categories,
                  const CourseSuggestionSlot::Counts &suggestionCounts, HomeEnvironment environment,
                  QWidget *parent = nullptr);
    ~RecordingCard() override;

    MeetingProject *project() const { return m_project; }
    void setHighlight(const QString &highlight);

    // Derived state.
    bool isLiveHere() const;
    ProjectStatus status() const;
    std::optional<ProjectStatus> badgeStatus() const;
    QString metaLine() const;
    QString bodyText() const;
    QList<CardExtra> extras() const;

    // Every non-overlapping occurrence of the trimmed query, compared with the library search's folding, as
    // ranges of `text`. A blank query marks nothing.
    static QList<HighlightRange> highlighted(const QString &text, const QString &query);

    // Actions.
    void open();
    void open(ChatPanelState::Mode panel);
    void handleTap();
    void startRename();
    void commitRename();
    void cancelRename();
    void moveTo(const std::optional<QUuid> &category);
    void acceptSuggestion(CourseCategory *category);
    void dismissSuggestion();
    void deleteRecording();

    bool renaming() const { return m_renaming; }
    QString renameText() const;
    void setRenameText(const QString &text);
    bool hovering() const { return m_hovering; }
    // Springs the surface to its hovered fill and back; the hover actions come and go with it.
    void setHovering(bool hovering);
    // How far the surface is toward its hovered fill (0 resting, 1 hovered; past either while it springs), and how
    // far the hover actions have come in.
    qreal hoverAmount() const { return m_hoverAmount; }
    qreal hoverActionsAmount() const { return m_actionsAmount; }
    int tapTick() const { return m_tapTick; }

    // The card menu, as the context menu and the "more" button show it.
    QMenu *makeMenu(QWidget *parent);
    // What the folder slot shows now: a badge, a chip, the course slot.
    QWidget *folderSlot() const { return m_folderSlot; }
    QWidget *extrasView() const { return m_extrasView; }
    RecordingCardHoverActions *hoverActions() const { return m_hoverActions; }
    CardText *titleView() const { return m_title; }
    CardText *metaView() const { return m_meta; }
    CardText *bodyView() const { return m_body; }
    QLineEdit *renameField() const { return m_renameField; }
    StatusBadge *badge() const { return m_badge; }
    // Shows everything read from the project, the recorder and the folders again.
    void refresh();
    // The title, meta line and text area alone.
    void refreshTexts();

Q_SIGNALS:
    void opened();

protected:
    void paintEvent(QPaintEvent *event) override;
    // The glow, fill and stroke of the card's outline.
    void paintSurface(QPainter &painter, const QColor &fill, const QColor &stroke, const QColor &glow);
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool hoverExtrasAllowed() const;
    void rebuildFolderSlot();
    void rebuildExtras();
    void endRename(bool commit);
    void placeHoverActions();
    // The hover actions at `amount` of their way in: faded, and grown from 0.8 about the bottom trailing corner.
    void showHoverActionsAt(qreal amount);
    // The title editor lies over the title, its text where the title's was.
    void placeRenameField();
    void tintRenameField();

    QPointer<MeetingProject> m_project;
    QString m_highlight;
    QList<QPointer<CourseCategory>> m_categories;
    CourseSuggestionSlot::Counts m_counts;
    HomeEnvironment m_env;

    bool m_hovering = false;
    qreal m_hoverAmount = 0;
    qreal m_actionsAmount = 0;
    SpringAnimation *m_hoverMotion = nullptr;
    SpringAnimation *m_actionsMotion = nullptr;
    bool m_renaming = false;
    int m_tapTick = 0;

    CardText *m_title = nullptr;
    QLineEdit *m_renameField = nullptr;
    // A click on the title waits for a second one: a double-click renames instead of opening.
    QTimer *m_titleTap = nullptr;
    bool m_releaseEndsDoubleClick = false;
    StatusBadge *m_badge = nullptr;
    CardText *m_meta = nullptr;
    QHBoxLayout *m_metaRow = nullptr;
    QWidget *m_folderSlot = nullptr;
    QWidget *m_extrasView = nullptr;
    CardText *m_body = nullptr;
    RecordingCardHoverActions *m_hoverActions = nullptr;
    RecordingCardExport *m_export = nullptr;
    RecordingHoverPreview *m_preview = nullptr;
    TapBounce *m_bounce = nullptr;
};

} // namespace pelko
