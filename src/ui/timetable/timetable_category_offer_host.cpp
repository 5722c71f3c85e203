/*
 * Turns the offer's showing flag into one dialog on the host's window. The state changes that
 * matter lead to sync(): the offer's signal, the constructor's first call, and the hiding or
 * destruction of a sheet in front. sync() compares the flag with m_sheet and opens, closes or
 * waits. The dialog's answers go back to the offer, whose next signal brings sync() round again.
 */
#include "ui/timetable/timetable_category_offer_host.h"

#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_fit.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_category_offer_sheet.h"

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QMetaObject>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko {

TimetableCategoryOfferHost::TimetableCategoryOfferHost(TimetableCategoryOffer &offer,
                                                       std::function<LibraryStore *()> context, QWidget *host)
    : QObject(host)
    , m_offer(&offer)
    , m_context(std::move(context))
    , m_host(host)
{
    setObjectName(u"TimetableCategoryOfferHost"_s);
    connect(&offer, &TimetableCategoryOffer::isShowingChanged, this, &TimetableCategoryOfferHost::sync);
    // Queued, so the sheet has laid out its new rows first.
    connect(&offer, &TimetableCategoryOffer::rowsChanged, this, &TimetableCategoryOfferHost::fitSheet,
            Qt::QueuedConnection);
    // The offer may already be showing when the host is built, and no signal would tell of that.
    sync();
}

TimetableCategoryOfferHost::~TimetableCategoryOfferHost()
{
    if (m_sheet)
        m_sheet->dismiss();
}

SheetDialog *TimetableCategoryOfferHost::sheet() const
{
    return m_sheet;
}

void TimetableCategoryOfferHost::sync()
{
    const bool showing = m_offer && m_offer->isShowing();
    if (!showing) {
        if (m_sheet)
            m_sheet->dismiss();
        m_sheet.clear();
        return;
    }
    // A dialog already up is kept, so repeated calls open no second one.
    if (m_sheet || !m_host)
        return;
    const QList<QDialog *> inFront = SheetFit::shownSheets(m_host->window());
    if (!inFront.isEmpty()) {
        for (QDialog *sheet : inFront) {
            sheet->removeEventFilter(this);
            sheet->installEventFilter(this);
            // Covers a sheet deleted without its Hide reaching the filter. UniqueConnection keeps
            // repeated waits on one sheet from stacking up calls.
            connect(sheet, &QObject::destroyed, this, &TimetableCategoryOfferHost::sync,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        }
        return;
    }
    QPointer<TimetableCategoryOffer> offer = m_offer;
    // The library is asked for at the click, not when the sheet is built.
    auto *content = new TimetableCategoryOfferSheet(*offer, [this, offer] {
        if (offer)
            offer->create(m_context ? m_context() : nullptr);
    });
    // A sheet closed from outside is a "Not Now"; asking to show it again does nothing.
    m_sheet = new SheetDialog(content, [] { return themeWindowBackground(); },
                              [offer] {
                                  if (offer)
                                      offer->withdraw();
                              },
                              m_host->window());
    m_sheet->setObjectName(u"TimetableCategoryOfferDialog"_s);
    m_sheet->show();
}

bool TimetableCategoryOfferHost::eventFilter(QObject *watched, QEvent *event)
{
    // Once the sheet in front has gone, on the next turn, so the window has its focus back first.
    if (event->type() == QEvent::Hide) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &TimetableCategoryOfferHost::sync, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TimetableCategoryOfferHost::fitSheet()
{
    if (!m_sheet)
        return;
    QWidget *content = m_sheet->content();
    content->adjustSize();
    // With a minimum width of 420 and a hint of 440, the dialog becomes 440 wide.
    m_sheet->setFixedSize(content->minimumSize().expandedTo(content->sizeHint()));
}

} // namespace pelko
