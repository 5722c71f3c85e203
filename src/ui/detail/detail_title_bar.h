#pragma once
// The two layers over the detail page's body: the title block (editable title, status badge, the line of facts)
// and the tab bar (four tabs with their match badges, the find-in-page bar), with the overlay that slides the
// title away and the pinned band that shows behind the bar once the title is gone; and the page toast.
#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QEasingCurve;
class QLabel;
class QHBoxLayout;

namespace pelko {

class EditableTitle;
class MeetingProject;
class ProjectDetailView;
class SpringAnimation;
class StatusBadge;
class TitleLayerModel;

// Fades a widget in over `duration` along `curve` (the tab bar's pieces, a new tab body); the effect goes once
// the widget is opaque, so it costs nothing at rest.
void fadeInDetailWidget(QWidget *widget, const QEasingCurve &curve, int durationMs);

class DetailTabButton : public QAbstractButton
{
    Q_OBJECT
public:
    DetailTabButton(const QString &title, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    int matchCount() const { return m_matchCount; }
    void setMatchCount(int count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString badgeText() const { return QString::number(m_matchCount); }
    bool m_selected = false;
    bool m_hovering = false;
    int m_matchCount = 0;
};

class DetailTitleBlock : public QWidget
{
    Q_OBJECT
public:
    DetailTitleBlock(MeetingProject &project, std::function<void(const QString &)> onRename,
                     QWidget *parent = nullptr);

    EditableTitle *title() const { return m_title; }
    StatusBadge *statusBadge() const { return m_badge; }
    // Follows the recording's title, status and length.
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The line of facts: wide (labels with their texts) or compact (the source as its icon).
    QWidget *makeMeta(bool compact);
    void chooseMeta();

    QPointer<MeetingProject> m_project;
    EditableTitle *m_title;
    StatusBadge *m_badge;
    QWidget *m_wideMeta = nullptr;
    QWidget *m_compactMeta = nullptr;
    // The length in both variants of the meta line; hidden while it is not known.
    QList<QWidget *> m_durationItems;
};

// The find bar of the page while a search is on: the query, "n/total", previous, next and close.
class DetailSearchBar : public QWidget
{
    Q_OBJECT
public:
    DetailSearchBar(std::function<void(int)> step, std::function<void()> close, QWidget *parent = nullptr);
    void show(const QString &query, int current, int total);
    QString countText() const;

private:
    QLabel *m_query;
    QLabel *m_count;
};

class DetailTabBar : public QWidget
{
    Q_OBJECT
public:
    explicit DetailTabBar(ProjectDetailView &page, QWidget *parent = nullptr);

    DetailTabButton *button(int tab) const { return m_buttons.value(tab); }
    DetailSearchBar *searchBar() const { return m_search; }
    QWidget *tabRow() const { return m_row; }
    // The transcript's play control and tools; null until the transcript tab first asks for them, or when the
    // app gives none.
    QWidget *playControl() const { return m_playControl; }
    QWidget *transcriptTools() const { return m_tools; }
    // Follows the page's tab, matches, search and what the player holds.
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

    void paintEvent(QPaintEvent *event) override;

private:
    // Shows or hides a widget of the row, fading it in.
    void showInRow(QWidget *widget, bool shown);
    // The full tools when they fit beside the tabs, else the compact ones.
    void fitTools();

    ProjectDetailView &m_page;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout = nullptr;
    QList<DetailTabButton *> m_buttons;
    QWidget *m_playControl = nullptr;
    QWidget *m_tools = nullptr;
    QWidget *m_fullTools = nullptr;
    QWidget *m_compactTools = nullptr;
    DetailSearchBar *m_search;
};

// Clips the title block to its own height under the toolbar area and slides it up by the collapse; clicks pass
// through once it is half gone.
class TitleOverlay : public QWidget
{
    Q_OBJECT
public:
    TitleOverlay(TitleLayerModel &layer, QWidget *title, QWidget *parent = nullptr);
    void place(qreal topInset, int width);
    QWidget *titleView() const { return m_title; }

private:
    TitleLayerModel &m_layer;
    QWidget *m_title;
};

// Places the tab bar under the title block (or under the toolbar area once pinned) and draws the pinned band
// behind it: surface colour down to the tab row's bottom with a hairline, and a frosted fade below while the
// search bar shows.
class PinnedBarContent : public QWidget
{
    Q_OBJECT
public:
    PinnedBarContent(TitleLayerModel &layer, QWidget *bar, QWidget *parent = nullptr);
    void place(qreal topInset, int width);
    bool bandShown() const;
    qreal barTop() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TitleLayerModel &m_layer;
    QWidget *m_bar;
    qreal m_topInset = 0;
};

// The page toast: a capsule centred 20 points above the bottom edge.
class DetailToast : public QWidget
{
    Q_OBJECT
public:
    explicit DetailToast(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void place(const QRect &area);
    QSize sizeHint() const override;
    // Enters along the toast spring (moving up 8 points, growing from 0.8, fading in); leaves along the default
    // curve, then hides.
    void enter();
    void leave();
    qreal presence() const { return m_presence; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setPresence(qreal presence);

    QString m_text;
    qreal m_presence = 1;
    QRect m_area;
    SpringAnimation *m_motion = nullptr;
};

} // namespace pelko
