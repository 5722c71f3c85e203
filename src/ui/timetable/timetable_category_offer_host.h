#pragma once
// Presents the course folder offer's sheet on a window while the offer is showing: a window-modal sheet that the
// offer opens and closes. Closing the sheet in any other way (Escape, the window manager) withdraws the offer.
// One sheet at a time: while another sheet is in front of the window (the Add Timetable sheet the timetable was
// saved from), the offer waits for it to close, instead of lying over it with that sheet's rows showing around it
// and the keyboard handed back behind it once the offer is answered.
#include <QObject>
#include <QPointer>
#include <functional>

class QEvent;
class QWidget;

namespace pelko {

class LibraryStore;
class SheetDialog;
class TimetableCategoryOffer;

class TimetableCategoryOfferHost : public QObject
{
    Q_OBJECT
public:
    // `host` is the view whose window carries the sheet; `context` gives the library that Create fills.
    TimetableCategoryOfferHost(TimetableCategoryOffer &offer, std::function<LibraryStore *()> context,
                               QWidget *host);
    ~TimetableCategoryOfferHost() override;

    // The sheet on screen, null while the offer does not show.
    SheetDialog *sheet() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void fitSheet();

    QPointer<TimetableCategoryOffer> m_offer;
    std::function<LibraryStore *()> m_context;
    QPointer<QWidget> m_host;
    QPointer<SheetDialog> m_sheet;
};

} // namespace pelko
