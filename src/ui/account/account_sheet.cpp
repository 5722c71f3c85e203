/*
 * Shows one page at a time and replaces it when the sign-in state changes. makeContent picks and
 * builds the page, setContent puts it in and may start the cross-fade, and fitHeight then sizes
 * the sheet to it. During a fade two pages are alive, m_content coming in and m_outgoing leaving,
 * and the fade's finished handler deletes the second. Escape and the window's close button do not
 * close the sheet themselves; they reach the opener's action or the sign-in page.
 */
#include "ui/account/account_sheet.h"

#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/account_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/sheet_fit.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_sheet_detail {

// One set shared by all sheets, created at first use. A page is built from whatever is set at that
// moment, so makers handed in later do not change a page already on screen.
AccountSheet::PageMakers &pageMakers()
{
    static AccountSheet::PageMakers makers;
    return makers;
}

// Until the real page is handed in: the title row and its close button, Escape included.
QWidget *titleRowPage(const QString &title, std::function<void()> onClose)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    auto *row = new QHBoxLayout;
    row->addWidget(new AccountText(title, {20, FontWeight::bold}, [] { return primaryTextColor(); }, page), 1);
    row->addSpacing(8);
    row->addWidget(new SheetIconButton(u"xmark"_s, bilingualText(u"关闭"_s, u"Close"_s), onClose, page), 0,
                   Qt::AlignTop);
    column->addLayout(row);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    // Works while the focus is in this page or one of its children; otherwise Escape reaches the
    // dialog's reject(), which runs the same close action.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, page, onClose);
    return page;
}

void applyBackground(QWidget *sheet)
{
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, themeWindowBackground().color());
    sheet->setPalette(palette);
}

} // namespace account_sheet_detail

QString toRaw(AccountSheetPage page)
{
    // These two strings must match those accountSheetPageFromRaw accepts, or a stored page is not
    // recognised again.
    return page == AccountSheetPage::feedback ? u"feedback"_s : u"account"_s;
}

std::optional<AccountSheetPage> accountSheetPageFromRaw(const QString &raw)
{
    if (raw == u"account"_s)
        return AccountSheetPage::account;
    if (raw == u"feedback"_s)
        return AccountSheetPage::feedback;
    return std::nullopt;
}

void AccountSheet::setPageMakers(PageMakers makers)
{
    account_sheet_detail::pageMakers() = std::move(makers);
}

AccountSheet::AccountSheet(AccountStore &account, AccountSheetPage start, std::function<void()> onClose,
                           QWidget *parent)
    : QDialog(parent, Qt::Sheet)
    , m_account(&account)
    , m_start(start)
    , m_page(start)
    , m_onClose(std::move(onClose))
    , m_fade(new SpringAnimation(this))
{
    setObjectName(u"AccountSheet"_s);
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(true);
    account_sheet_detail::applyBackground(this);
    // The palette holds a fixed colour, so it has to be set again whenever the colours change.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this,
            [this] { account_sheet_detail::applyBackground(this); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_fade->setSpring(settleSpring());
    // The two opacities add up to 1: at 0.3 the incoming page has 0.3 and the outgoing one 0.7.
    // Clamping keeps a spring value past the end, say 1.05, at 1 and 0.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal progress = value.toReal();
        if (m_content)
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_content->graphicsEffect()))
                effect->setOpacity(std::clamp(progress, 0.0, 1.0));
        if (m_outgoing)
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_outgoing->graphicsEffect()))
                effect->setOpacity(std::clamp(1.0 - progress, 0.0, 1.0));
    });
    // The sheet was kept tall enough for both pages, so it is fitted again once the outgoing one
    // no longer counts. Removing the effect lets the remaining page paint directly again.
    connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        if (m_outgoing)
            m_outgoing->deleteLater();
        m_outgoing.clear();
        if (m_content)
            m_content->setGraphicsEffect(nullptr);
        fitHeight();
    });
    connect(&account, &AccountStore::userChanged, this, &AccountSheet::signedInChanged);
    // The layout and m_fade must exist by now, because setContent uses both. There is no earlier
    // page to fade from.
    setContent(makeContent(), false);
    SheetFit::attach(this, [this](QSize room) {
        // The same width rule as in setContent; the two must change together.
        setFixedWidth(std::min(m_page == AccountSheetPage::feedback ? kFeedbackWidth : kAccountWidth, room.width()));
        fitHeight();
    });
}

bool AccountSheet::isFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

QWidget *AccountSheet::makeContent()
{
    const auto &makers = account_sheet_detail::pageMakers();
    const auto close = [this] {
        if (m_onClose)
            m_onClose();
    };
    // Remembers which state the page was built for; signedInChanged compares against it to tell
    // whether a rebuild is needed.
    m_showsSignedIn = m_account && m_account->isSignedIn();
    if (m_page == AccountSheetPage::feedback) {
        if (makers.feedback)
            return makers.feedback(close);
        return account_sheet_detail::titleRowPage(bilingualText(u"反馈"_s, u"Feedback"_s), close);
    }
    if (m_showsSignedIn) {
        if (makers.manage)
            return makers.manage(close);
        return account_sheet_detail::titleRowPage(bilingualText(u"账户"_s, u"Account"_s), close);
    }
    return new AccountSignInView(*m_account, AccountSignInView::Layout::sheet, nullptr, close);
}

void AccountSheet::setContent(QWidget *content, bool fade)
{
    // A swap may come in the middle of a fade. The page already on its way out is dropped here, so
    // no more than one outgoing page is ever held.
    m_fade->stop();
    if (m_outgoing)
        m_outgoing->deleteLater();
    m_outgoing.clear();
    if (m_content) {
        if (fade) {
            // The page going out stays where it was, above nothing, until the fade has taken it away; it is not
            // deleted at once because it may be the one whose sign-in is still finishing.
            m_outgoing = m_content;
            // Out of the layout, the page no longer shares the space with the new one; from here
            // fitHeight places it by hand.
            layout()->removeWidget(m_outgoing);
            m_outgoing->setGraphicsEffect(new QGraphicsOpacityEffect(m_outgoing));
            m_outgoing->raise();
        } else {
            // deleteLater takes effect only back in the event loop, so the page is hidden now and
            // does not show beside the new one until then.
            m_content->hide();
            m_content->deleteLater();
        }
    }
    const int width = m_page == AccountSheetPage::feedback ? kFeedbackWidth : kAccountWidth;
    // The width comes before the height, since fitHeight asks the page how tall it is at this
    // width. With room for 500, the feedback page gets 500 instead of 560.
    setFixedWidth(std::min(width, SheetFit::room(this).width()));
    if (m_content)
        m_content->removeEventFilter(this);
    m_content = content;
    content->setParent(this);
    layout()->addWidget(content);
    content->show();
    content->ensurePolished();
    // The page grows and shrinks with its step, its messages and its fonts; the sheet follows.
    content->installEventFilter(this);
    if (fade) {
        auto *effect = new QGraphicsOpacityEffect(content);
        // Starts invisible, so the new page does not flash at full strength before the first step
        // of the fade.
        effect->setOpacity(0);
        content->setGraphicsEffect(effect);
        m_fade->animate(0.0, 1.0);
    }
    fitHeight();
}

void AccountSheet::fitHeight()
{
    if (!m_content)
        return;
    // setFixedWidth sets the maximum as well, so maximumWidth() is the width the sheet was given.
    const int width = this->width() > 0 ? maximumWidth() : kAccountWidth;
    const int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                      : m_content->sizeHint().height();
    // A page of a set size (the feedback form) gives no hint of it: its own least and most heights bound the sheet.
    int tallest = std::clamp(std::max(height, m_content->minimumSizeHint().height()), m_content->minimumHeight(),
                             m_content->maximumHeight());
    // The sheet does not cut off the page that is fading out: with 520 going out and 400 coming in
    // it stays at 520, room permitting, and shrinks to 400 when the fade ends.
    if (m_outgoing)
        tallest = std::max(tallest, m_outgoing->height());
    // No taller than the window leaves the sheet: the page scrolls the rest.
    setFixedHeight(std::min(tallest, SheetFit::room(this).height()));
    if (m_outgoing)
        m_outgoing->setGeometry(0, 0, width, m_outgoing->height());
}

bool AccountSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends a LayoutRequest when the layout inside the page needs redoing. The event is only
    // observed and still reaches the page.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return QDialog::eventFilter(watched, event);
}

void AccountSheet::signedInChanged()
{
    // A user change that leaves somebody signed in, or nobody, keeps the page and what was entered
    // in it. The feedback page does not depend on the sign-in state.
    if (m_page != AccountSheetPage::account || !m_account || m_account->isSignedIn() == m_showsSignedIn)
        return;
    setContent(makeContent(), isVisible());
}

void AccountSheet::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, such as a minimised window coming back, and
    // must not reset the page. m_content is null if the page was deleted in the meantime, and a
    // new one is built then.
    if (!event->spontaneous() && (m_page != m_start || !m_content)) {
        m_page = m_start;
        setContent(makeContent(), false);
    }
    QDialog::showEvent(event);
}

void AccountSheet::reject()
{
    // The sign-in page handles its own cancelling, so the opener's action is not called from here.
    // QDialog::reject() is left out on purpose of this split: it would hide the sheet without the
    // opener's action.
    if (auto *signIn = qobject_cast<AccountSignInView *>(m_content.data())) {
        signIn->cancel();
        return;
    }
    if (m_onClose)
        m_onClose();
}

void AccountSheet::closeEvent(QCloseEvent *event)
{
    // QDialog's own handler is not called in either case: it would go through reject(), which runs
    // the opener's action a second time or cancels the sign-in page instead of closing.
    if (!event->spontaneous()) {
        // The opener's own close: it already knows.
        event->accept();
        return;
    }
    // The window's close button always closes, whatever the page: the opener's action decides how.
    event->ignore();
    if (m_onClose)
        m_onClose();
}

} // namespace pelko
