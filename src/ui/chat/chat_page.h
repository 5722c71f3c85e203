#pragma once
// The chat page of the side panel: the questions and answers of one recording in a list that scrolls under a
// frosted strip at the top of the panel, with the composer pinned below it. An empty conversation shows an
// introduction, a caution and suggested questions, which drop in one after another right after the history was
// deleted. A new question is scrolled to the top, and its answer grows below it without moving the list.
#include "model/transcript_segment.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace pelko {

class ChatComposer;
class ChatFollowState;
class ChatPanelContent;
class FrostedBars;
class HeaderFrost;
class LibraryStore;
class MeetingProject;
class SpringAnimation;
class StyledButton;

class ChatPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 14;

    ChatPage(MeetingProject *project, const QList<TranscriptSegment> &segments, bool isLive, LibraryStore *context,
             QWidget *parent = nullptr);
    ~ChatPage() override;

    void setProject(MeetingProject *project);
    void setSegments(const QList<TranscriptSegment> &segments);
    void setLive(bool live);
    void setOpenSettingsAction(std::function<void()> action);
    // The height the window toolbar covers at the top of the page.
    double topInset() const { return m_topInset; }
    void setTopInset(double inset);

    // The part of the panel beside the page header: the toolbar's, or down to the header's lower edge.
    static double headerHeight(double topInset, std::optional<double> headerBottom);
    // How far down the header strip is fully frosted.
    static double solidUntil(double topInset, double headerHeight);
    // The questions an empty conversation suggests: the in-progress ones while recording or before there is a
    // summary, the finished ones after.
    static QStringList suggestions(const MeetingProject &project, bool isLive);

    ChatPanelContent &content() const { return *m_content; }
    ChatComposer *composer() const { return m_composer; }
    QScrollArea *scrollArea() const { return m_scroll; }
    HeaderFrost *headerFrost() const { return m_headerFrost; }
    ChatFollowState &follow() const { return *m_follow; }
    // None while the conversation has turns.
    QWidget *emptyState() const { return m_empty; }
    QList<StyledButton *> suggestionButtons() const;
    // The widget of the list row with that identity (a turn's id, "reply-" and a question's id).
    QWidget *row(const QString &id) const { return m_rows.value(id); }
    QStringList rowIDs() const { return m_order; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void relayout();
    void refreshRows();
    void refreshEmptyState();
    void conversationChanged();
    void scrollToRow(const QString &id);
    void layoutSuggestions();

    ChatPanelContent *m_content;
    ChatFollowState *m_follow;
    bool m_isLive;
    double m_topInset = 0;
    FrostedBars *m_bars;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QWidget *m_end;
    ChatComposer *m_composer;
    HeaderFrost *m_headerFrost;
    QPointer<QWidget> m_empty;
    QHash<QString, QWidget *> m_rows;
    QStringList m_order;
    qsizetype m_turnCount = 0;
    bool m_shown = false;
    SpringAnimation *m_scrollAnimation;
};

} // namespace pelko
