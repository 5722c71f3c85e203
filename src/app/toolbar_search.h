#pragma once
// The toolbar's one search field. On a recording's own page it edits the router's in-page query (Return asks for
// the next match); everywhere else the global query, and typing one on a page that does not filter by it opens
// the library. It takes dropped text (first line, trimmed, 60 characters), answers Ctrl+K, Return and Escape, and
// sits on a capsule that follows its focus. Main thread only.
#include "app/route.h"
#include "export/document_exporter.h"

#include <QWidget>

class QLineEdit;

namespace pelko {

class AppRouter;
class LibraryFilter;
class OneLineText;
class StyledButton;
class ToolbarRecorder;

class ToolbarSearch : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kHeight = 32;
    static constexpr qreal kIconOnlyWidth = 170;
    static constexpr qsizetype kDroppedTextLimit = 60;
    // The application's own export drags carry this type; dropping one on the field changes nothing.
    static constexpr auto kExportDragType = DocumentExporter::kExportDragMimeType;

    ToolbarSearch(AppRouter &router, ToolbarRecorder &recorder, QWidget *parent = nullptr);

    // The width the row gives; the compact form has its own.
    qreal searchWidth() const { return m_width; }
    void setSearchWidth(qreal width);
    bool iconOnly() const { return m_iconOnly; }
    void setIconOnly(bool iconOnly);
    // The compact form with nothing in it and no focus: a circle with the magnifying glass.
    bool isCollapsed() const;

    // A recording's own page: the detail page, or the workspace while it holds a recording's project.
    bool isProjectPage() const;
    // The query the field edits now: the in-page one on a recording's page, else the global one.
    QString boundQuery() const;
    void setBoundQuery(const QString &query);

    QLineEdit *field() const { return m_field; }
    QString prompt() const;
    static QString prompt(Route::Kind page, bool recordingProject, const LibraryFilter &filter,
                          bool recordingEnded = false);
    // What a drop puts in the field: the first line, without blanks at its ends, at most 60 characters.
    static QString droppedText(const QString &text);

    // Return: the next match on a recording's page, nothing elsewhere.
    void advanceMatch();
    // Escape: empties the query and gives the focus up.
    void cancelSearch();
    void clearQuery();
    // Fills the query with dropped text and focuses the field; empty text changes nothing.
    void takeDroppedText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void followGlobalQuery();
    void focusField();

    AppRouter &m_router;
    ToolbarRecorder &m_recorder;
    qreal m_width = 320;
    bool m_iconOnly = false;
    QLineEdit *m_field;
    QWidget *m_glyph;
    StyledButton *m_clear;
    OneLineText *m_hint;
};

} // namespace pelko
