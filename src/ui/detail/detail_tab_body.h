#pragma once
// The body of the detail page's selected tab: the summary editor or the summary stack (processing status, skip
// notice, empty note, structured summary and mind map), the transcript, the glossary or the review pane. Made
// fresh for every tab change, so each tab starts at its top; it follows the page's find-in-page state and scrolls
// a summary or glossary match into the centre 80 ms after it becomes current.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace pelko {

class DetailScrollColumn;
class ProjectDetailView;
class ScheduledCall;
class SummaryEditorView;
class StyledButton;

class DetailTabBody : public QWidget
{
    Q_OBJECT
public:
    // What the summary tab shows.
    enum class SummaryForm : quint8 { editor, stack };

    static constexpr int kMatchScrollDelayMs = 80;

    explicit DetailTabBody(ProjectDetailView &page, QWidget *parent = nullptr);
    ~DetailTabBody() override;

    std::optional<SummaryForm> summaryForm() const { return m_summaryForm; }
    SummaryEditorView *editor() const;
    DetailScrollColumn *column() const;
    // The processing view above the summary stack, when it shows.
    QWidget *processingView() const { return m_processing; }
    QWidget *mindMap() const { return m_mindMap; }
    StyledButton *createSummaryButton() const;
    // The note shown on an otherwise empty tab ("还没有总结。", the glossary hints).
    QString note() const { return m_note; }
    // How many delayed match scrolls ran, and the last anchor they centred.
    int matchScrolls() const { return m_matchScrolls; }
    QString lastScrolledAnchor() const { return m_lastScrolledAnchor; }

    // The page's query, current match or scroll target changed.
    void followSearch();
    void scrollTokenChanged();
    void scrollTargetChanged();
    void layerChanged();

private:
    // Every scroll view of the body keeps its indicator below the tab bar.
    void placeIndicators();
    void buildSummary();
    void buildSummaryStack();
    void buildTranscript();
    void buildGlossary();
    void buildReview();
    void addSkipNotice();
    void addNote(const QString &text, qreal size);
    DetailScrollColumn *makeColumn(int spacing);
    void scheduleMatchScroll();
    int topMargin() const;

    ProjectDetailView &m_page;
    std::optional<SummaryForm> m_summaryForm;
    QPointer<SummaryEditorView> m_editor;
    QPointer<DetailScrollColumn> m_column;
    QPointer<QWidget> m_processing;
    QPointer<QWidget> m_mindMap;
    QPointer<StyledButton> m_createSummary;
    QString m_note;
    int m_matchScrolls = 0;
    QString m_lastScrolledAnchor;
    std::vector<std::unique_ptr<ScheduledCall>> m_pendingScrolls;
};

} // namespace pelko
