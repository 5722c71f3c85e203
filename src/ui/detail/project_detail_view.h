#pragma once
// The page of one recording: the title block and tab bar over the scrolling body of the selected tab, the side
// panel beside them, and the page-wide state the tabs read (the decoded content, the find-in-page matches, the
// pending scroll, the toast). It wires the page to the rest of the application through Services, which the app
// fills: the player, the router's find-in-page query, whether a recording runs, the side panel. Main thread.
#include "model/document/summary_document.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"
#include "model/translation_segment.h"
#include "ui/transcript/page_search_match.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

class DetailTabBar;
class DetailTitleBlock;
class DetailTabBody;
class LibraryStore;
class MeetingProject;
class PinnedBarContent;
class ProcessingCoordinator;
class ScheduledCall;
class TitleLayerModel;
class TitleOverlay;
class TranscriptPlayer;
class DetailToast;

class ProjectDetailView : public QWidget
{
    Q_OBJECT
public:
    enum class Tab : quint8 { summary, transcript, glossary, review };
    static constexpr std::array<Tab, 4> kAllTabs{Tab::summary, Tab::transcript, Tab::glossary, Tab::review};
    static QString tabRaw(Tab tab);
    static QString tabTitle(Tab tab);
    // The one-time coach mark on a tab button: with `on` it marks the "select a line to ask" tip below the view,
    // armed only while `active`; without, the view stays as it is.
    static void transcriptAskTip(QWidget *view, bool on, bool active);

    // What the page uses of the shared audio player of recordings.
    class Player
    {
    public:
        virtual ~Player() = default;
        virtual void load(MeetingProject &project, bool recordingActive) = 0;
        // Stops and drops the audio only when it belongs to `projectID`.
        virtual void unload(const QUuid &projectID) = 0;
        virtual void requestAudio(const QUuid &projectID) = 0;
        virtual bool holdsAudio(const QUuid &projectID) const = 0;
    };

    // Where the page's actions lead; the app maps them to routes.
    enum class Destination : quint8 { settings, home };

    struct Services {
        QPointer<LibraryStore> context;
        QPointer<ProcessingCoordinator> coordinator;
        Player *player = nullptr;
        // The router's find-in-page text; writing "" closes the search bar.
        std::function<QString()> pageQuery;
        std::function<void(const QString &)> setPageQuery;
        std::function<void(Destination)> open;
        std::function<bool()> recordingActive;
        // Stops the recording's processing (the coordinator's cancel, handed in by the app).
        std::function<void(MeetingProject &)> cancelProcessing;
        // The side panel beside the page (the chat and notes panel); none leaves the page alone.
        std::function<QWidget *(MeetingProject &)> makeSidePanel;
        // The shared player's play control and the transcript tools for the tab bar; none leaves them out.
        std::function<QWidget *()> makePlayControl;
        // The player the transcript tab plays lines with and follows; none shows the lines without playing.
        TranscriptPlayer *transcriptPlayer = nullptr; // the process-wide one
        // Translates lines of the recording again (the processing coordinator's); none leaves a retry at removing
        // the line's old translation.
        std::function<void(MeetingProject &, const QList<TranscriptSegment> &)> retranslate;
        std::function<QWidget *(MeetingProject &, const QList<TranscriptSegment> &, bool compact)>
            makeTranscriptTools;
        // The ways on of a recording cut off while it was being recorded (continue recording, end it with a
        // summary), as the library's banner of it offers them; none leaves them out.
        std::function<QWidget *(MeetingProject &)> makeWaysOn;
        // The review pane of the Review tab; none leaves the tab empty.
        std::function<QWidget *(MeetingProject &)> makeReviewPane;
        // Removes a delivered local notification by our identifier; the desktop service's by default.
        std::function<void(const QString &)> removeDeliveredNotification;
    };

    // The content decoded once for a recording, kept with the raw bytes it came from.
    struct Prepared {
        QUuid id;
        std::optional<MeetingSummary> summary;
        QList<TranscriptSegment> segments;
        std::optional<SummaryDocument> doc;
        std::optional<QByteArray> summaryData;
        std::optional<QByteArray> transcriptData;
        std::optional<QByteArray> docData;
        QString styleRaw;

        static Prepared of(const MeetingProject &project);
        // Still current for `project`: compares the stored bytes, decodes nothing.
        bool matches(const MeetingProject &project) const;
    };
    // The one process-wide slot of prepared content.
    static std::optional<Prepared> &preparedCache();
    // The recording whose page is on screen.
    static std::optional<QUuid> visibleDetailProjectID();

    ProjectDetailView(MeetingProject &project, Services services, qreal topInset = 0, QWidget *parent = nullptr);
    const Services &services() const { return m_services; }
    ~ProjectDetailView() override;

    MeetingProject *project() const;
    TitleLayerModel &layer() const { return *m_layer; }

    // --- Page state ---
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    const std::optional<MeetingSummary> &summary() const { return m_summary; }
    const QList<TranscriptSegment> &segments() const { return m_segments; }
    const std::optional<SummaryDocument> &doc() const { return m_doc; }
    std::optional<qint64> scrollTarget() const { return m_scrollTarget; }
    // The transcript has run the jump; the same line can be asked for again.
    void clearScrollTarget() { m_scrollTarget.reset(); }
    int scrollToken() const { return m_scrollToken; }
    int docReset() const { return m_docReset; }
    bool summaryLoaderUp() const { return m_summaryLoaderUp; }
    void setSummaryLoaderUp(bool up);
    std::optional<QString> toast() const { return m_toast; }
    // Whether the prepared content is still waiting for the first appearance.
    bool holdsInitial() const { return m_initial.has_value(); }

    // The document key the summary editor reloads on: id, generation time (seconds since 1970), docReset.
    QString editorKey() const;
    // The editor shows exactly when there is a document and a summary, the recording is completed and it is not
    // being processed.
    bool showsSummaryEditor() const;
    bool isProcessing() const;

    // The recording's translations by line (done and failed), while its translation is on; else none.
    QHash<qint64, TranslationSegment> transcriptTranslations() const;

    // --- Page operations ---
    void reloadContent();
    // The find-in-page text as the router holds it, and whether it is a search (not blank after trimming
    // spaces and tabs).
    QString pageQuery() const;
    bool isSearching() const;
    const QList<PageSearchMatch> &matches() const { return m_matches; }
    int matchIndex() const { return m_matchIndex; }
    std::optional<PageSearchMatch> currentMatch() const;
    // The number of matches a tab's badge shows; none for the review tab or while not searching.
    int matchCount(Tab tab) const;
    void refreshMatches(bool keepIndex);
    void advanceMatch(int step);
    void goToCurrentMatch();
    void closeSearch();
    // The router's query or advance counter changed.
    void pageQueryChanged();
    void pageSearchAdvanced();

    void showToast(const QString &text);
    void jumpToTranscript(qint64 segmentID);
    // A jump request of the shared bus; true when it was this recording's (and so consumed).
    bool handleTranscriptJump(const QUuid &projectID, double seconds);
    // The recording controller became active or idle.
    void recordingActiveChanged(bool active);
    // Whether the shared player holds this recording's audio, and the notice that this may have changed.
    bool playerHoldsAudio() const;
    void playerChanged();

    void rename(const QString &title);
    void saveSummaryDocument(const SummaryDocument &document);
    void restoreAIOriginal();
    std::optional<SummaryDocument> aiOriginalDocument() const;
    void startProcessing();
    void cancelProcessing();

    // --- Plain rules ---
    // The block of an anchor "d-" + n; nothing for any other anchor.
    static std::optional<qint64> activeBlock(const QString &anchor);
    // The line a jump to `seconds` shows: the last one starting at or before seconds + 0.5 (no start counts as 0),
    // else the first; nothing without lines.
    static std::optional<qsizetype> jumpTargetIndex(const QList<TranscriptSegment> &segments, double seconds);
    // (index + step) wrapped into 0 … count − 1.
    static int steppedIndex(int index, int step, int count);

    // The body of the selected tab, the title block and the tab bar (tests and the bench look at them).
    DetailTabBody *body() const { return m_body; }
    DetailTitleBlock *titleBlock() const { return m_titleBlock; }
    DetailTabBar *tabBar() const { return m_tabBar; }
    QWidget *toastView() const;

Q_SIGNALS:
    void tabChanged();
    void matchesChanged();
    void scrollTokenChanged();
    void contentChanged();
    void toastChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appear();
    void disappear();
    // Hands the summary editor's unsaved edits to the recording now.
    void savePendingEdits();
    void rebuildBody();
    void layoutLayers();
    void setToast(std::optional<QString> text);
    void saveContext();
    void dataChanged(int property);
    // Another writer (a sync) stored a summary document other than the one the page started from: the page takes
    // it, merged with what is being typed.
    void takeStoredDocument();

    QPointer<MeetingProject> m_project;
    QUuid m_projectID;
    Services m_services;
    qreal m_topInset;
    std::optional<Prepared> m_initial;
    std::optional<SummaryDocument> m_doc;
    // The stored summary document m_doc was read from or saved as: what the editor's edits started from.
    std::optional<QByteArray> m_docData;
    // While the page writes the summary document itself.
    bool m_writingDoc = false;
    // The stored content m_summary and m_segments were read from, and the status the body was built for: a write
    // that leaves them as they were (a sync writes every field of a recording) neither reloads nor rebuilds.
    std::optional<QByteArray> m_summaryData;
    std::optional<QByteArray> m_transcriptData;
    QString m_bodyStatus;
    bool m_summaryLoaderUp = false;
    int m_docReset = 0;
    Tab m_tab = Tab::summary;
    std::optional<qint64> m_scrollTarget;
    std::optional<MeetingSummary> m_summary;
    QList<TranscriptSegment> m_segments;
    std::optional<QString> m_toast;
    QList<PageSearchMatch> m_matches;
    int m_matchIndex = 0;
    int m_scrollToken = 0;
    TitleLayerModel *m_layer;
    bool m_visible = false;
    bool m_layingOut = false;

    QWidget *m_content = nullptr;
    QPointer<QWidget> m_sidePanel;
    DetailTabBody *m_body = nullptr;
    DetailTitleBlock *m_titleBlock = nullptr;
    DetailTabBar *m_tabBar = nullptr;
    TitleOverlay *m_titleOverlay = nullptr;
    PinnedBarContent *m_pinned = nullptr;
    DetailToast *m_toastView = nullptr;
    std::vector<std::unique_ptr<ScheduledCall>> m_toastTimers;
};

} // namespace pelko
