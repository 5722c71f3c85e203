#pragma once
// Presents the course folder offer's sheet on a window while the offer is showing: a window-modal sheet that the
// offer opens and closes. Closing the sheet in any other way (Escape, the window manager) withdraws the offer.
#include <QObject>
#include <QPointer>
#include <functional>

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

private:
    void sync();
    void fitSheet();

    QPointer<TimetableCategoryOffer> m_offer;
    std::function<LibraryStore *()> m_context;
    QPointer<QWidget> m_host;
    QPointer<SheetDialog> m_sheet;
};

} // namespace pelko
