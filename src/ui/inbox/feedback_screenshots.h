#pragma once
// The screenshot section of the feedback form: its header with the count, the horizontal strip of tiles (one per
// attached image with its remove button, the loader while an import runs, the add tile with its menu while there is
// room) and the hint below. It only shows the list it is given and reports what the user asks for.
#include "ui/inbox/feedback_image.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;
class QScrollArea;

namespace pelko {

class SheetPanel;
class SheetText;

// One attached image: its preview filling a rounded square, with the remove button in its top-right corner.
class FeedbackScreenshotTile : public QWidget
{
    Q_OBJECT
public:
    FeedbackScreenshotTile(const FeedbackImage &image, QWidget *parent = nullptr);
    QUuid id() const { return m_id; }
    QAbstractButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeRequested(const QUuid &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUuid m_id;
    QImage m_preview;
    QAbstractButton *m_remove;
};

// The add tile: the symbol over "Add" in the brand colour, opening the menu of the three sources.
class FeedbackAddTile : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FeedbackAddTile(QWidget *parent = nullptr);
    QMenu *menu() const { return m_menu; }
    QAction *photosAction() const { return m_photos; }
    QAction *fileAction() const { return m_file; }
    QAction *pasteAction() const { return m_paste; }
    // Whether pasting is offered is decided as the menu opens.
    void prepareMenu();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMenu *m_menu;
    QAction *m_photos;
    QAction *m_file;
    QAction *m_paste;
};

class FeedbackScreenshotSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLimit = 10;
    static constexpr int kTileSide = 72;

    explicit FeedbackScreenshotSection(QWidget *parent = nullptr);

    // The list as it is now, in strip order; tiles of new images grow in, those of removed ones shrink away.
    void setImages(const QList<FeedbackImage> &images, bool animated);
    void setLoading(bool loading);

    // The tiles of the images shown, in order (not those on their way out).
    QList<FeedbackScreenshotTile *> tiles() const;
    FeedbackAddTile *addTile() const { return m_add; }
    QWidget *loaderTile() const;
    SheetText *counter() const { return m_counter; }
    SheetText *hint() const { return m_hint; }
    QWidget *strip() const { return m_strip; }

Q_SIGNALS:
    void removeRequested(const QUuid &id);
    void photosRequested();
    void fileRequested();
    void pasteRequested();

private:
    void updateTail();
    void animate(QWidget *tile, bool entering);

    int m_count = 0;
    bool m_loading = false;
    SheetText *m_counter;
    SheetText *m_hint;
    QScrollArea *m_scroll;
    QWidget *m_strip;
    QHBoxLayout *m_row;
    QHash<QUuid, FeedbackScreenshotTile *> m_tiles;
    QList<QUuid> m_order;
    SheetPanel *m_loader;
    FeedbackAddTile *m_add;
};

} // namespace pelko
