/*
 * Builds the bin page, fills it from the library store and hands the user's choices to the
 * processing coordinator. Store signals don't redraw at once: they queue a single refresh, which
 * fetches the binned records again and switches between the list and the empty state. The header
 * buttons and the list's rows end in the same two paths, a restore with a toast or a confirmation
 * followed by a purge. A toast or dialog can outlive the records it speaks of, so its callback
 * holds guarded pointers and checks them against the store before it acts.
 */
#include "ui/trash/trash_view.h"

#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "core/dialog_model.h"
#include "core/notification_hub.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "library/record_query.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "processing/processing_run.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/page_header.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/trash/trash_list.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace trash_view_detail {

// The page's quietest colour: the empty bin's symbol.
const AdaptiveColor &tertiaryTextColor()
{
    // The function-local static is built on the first call and lives on, so the returned reference
    // stays valid for callers that keep it.
    static const AdaptiveColor color(QColor::fromRgbF(0, 0, 0, 0.26f), QColor::fromRgbF(1, 1, 1, 0.25f));
    return color;
}

// The secondary button with its label in the danger colour.
class DangerSecondaryButtonStyle : public SecondaryButtonStyle
{
public:
    // A disabled button takes the base style's colour, so it looks as inactive as other secondary
    // buttons instead of staying in the danger colour.
    std::optional<QColor> foreground(const ButtonState &state) const override
    {
        return state.enabled ? dangerColor().color() : SecondaryButtonStyle::foreground(state);
    }
};

// Draws the bin symbol at 30 in a fixed 36 by 36 widget, which leaves (36 - 30) / 2 = 3 free on
// each side. The colour is looked up at each paint, so a repaint is all that a change of
// appearance needs.
class EmptyBinSymbol : public QWidget
{
public:
    explicit EmptyBinSymbol(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(36, 36);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr qreal side = 30;
        paintSymbol(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), u"trash"_s,
                    tertiaryTextColor().color());
    }
};

// A QPointer turns null when its object is destroyed, so a callback that runs seconds later can
// tell a vanished record from a live one. A plain pointer would dangle.
QList<QPointer<MeetingProject>> guarded(const QList<MeetingProject *> &projects)
{
    QList<QPointer<MeetingProject>> result;
    for (MeetingProject *project : projects)
        result.append(project);
    return result;
}

// The records of `projects` still in the store: one the sync engine deleted meanwhile is skipped.
QList<MeetingProject *> stillStored(const QList<QPointer<MeetingProject>> &projects, const LibraryStore *context)
{
    // The result holds plain pointers again, in the order given. They are meant for use right
    // away: keeping them past the current call would lose the protection of the guarded list.
    QList<MeetingProject *> result;
    for (const QPointer<MeetingProject> &project : projects) {
        if (ProcessingRun::isAlive(project, context))
            result.append(project.data());
    }
    return result;
}

// The undo of a restore, kept apart from the page: the toast outlives a page the user has left.
void putBackIntoBin(const QList<QPointer<MeetingProject>> &projects, ProcessingCoordinator *coordinator,
                    LibraryStore *context)
{
    // The toast hands over its own guarded copies of both pointers, and either object may be gone
    // by the time undo is pressed.
    if (!coordinator || !context)
        return;
    for (MeetingProject *project : stillStored(projects, context))
        coordinator->binRecording(*project, *context);
}

} // namespace trash_view_detail

TrashView::TrashView(LibraryStore *context, ProcessingCoordinator *coordinator, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_coordinator(coordinator)
    , m_emptyOpacity(new QGraphicsOpacityEffect(this))
    , m_emptyFade(new SpringAnimation(this))
{
    namespace detail = trash_view_detail;
    setObjectName(u"TrashView"_s);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(32, 22, 32, 18);
    header->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = new OneLineText(QString(), TextStyle{22, FontWeight::semibold}, primaryTextColor(), this);
    // The explanation wraps beside the two buttons rather than losing its end in a narrow window.
    m_explanation = makePlainTextLabel(QString(), 12, FontWeight::regular, secondaryTextColor(), this);
    m_explanation->setWordWrap(true);
    titles->addWidget(m_title);
    titles->addWidget(m_explanation);
    header->addLayout(titles, 1);
    // The layout already puts its spacing of 10 between the titles and the first button. The
    // spacer adds 12 - 10 = 2 to make 12 there, while the two buttons stay 10 apart.
    header->addSpacing(12 - header->spacing());
    m_restoreAll = new StyledButton(std::make_unique<SecondaryButtonStyle>(), QString(), this);
    m_deleteAll = new StyledButton(std::make_unique<detail::DangerSecondaryButtonStyle>(), QString(), this);
    header->addWidget(m_restoreAll, 0, Qt::AlignVCenter);
    header->addWidget(m_deleteAll, 0, Qt::AlignVCenter);
    page->addLayout(header);
    // Both header buttons fetch the bin at the moment of the click instead of using the rows on
    // screen, so a change whose refresh is still queued is already counted.
    connect(m_restoreAll, &QAbstractButton::clicked, this, [this] { restore(sortedTrashed()); });
    connect(m_deleteAll, &QAbstractButton::clicked, this, [this] { confirmDelete(sortedTrashed()); });

    auto *body = new QWidget(this);
    auto *stack = new QStackedLayout(body);
    // StackAll keeps both layers visible together, which the fade needs: the list and the empty
    // state overlap while the opacity moves. The default mode would show one of them at a time.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_list = new TrashList([this](const QList<MeetingProject *> &projects) { restore(projects); },
                           [this](const QList<MeetingProject *> &projects) { confirmDelete(projects); }, body);
    m_empty = new QWidget(body);
    auto *empty = new QVBoxLayout(m_empty);
    // The two equal stretches centre the symbol and text in the height left above this margin, so
    // they sit 60 / 2 = 30 above the middle of the page.
    empty->setContentsMargins(0, 0, 0, 60);
    empty->setSpacing(10);
    empty->addStretch(1);
    empty->addWidget(new detail::EmptyBinSymbol(m_empty), 0, Qt::AlignHCenter);
    m_emptyText = new OneLineText(QString(), TextStyle{14, FontWeight::medium}, secondaryTextColor(), m_empty);
    empty->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    m_empty->setGraphicsEffect(m_emptyOpacity);
    // The empty state covers the same area as the list and stays visible while it fades out, so it
    // must let clicks through to the rows.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(m_list);
    stack->addWidget(m_empty);
    page->addWidget(body, 1);

    m_emptyFade->setSpring(standardSpring());
    connect(m_emptyFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_emptyOpacity->setOpacity(value.toReal()); });
    // Reads the state wanted now, not the one the fade started with: after a fade out the layer is
    // hidden, after a fade in it stays.
    connect(m_emptyFade, &QAbstractAnimation::finished, this, [this] { m_empty->setVisible(m_emptyShown); });

    if (m_context) {
        connect(m_context, &LibraryStore::contentsChanged, this, &TrashView::scheduleRefresh);
        connect(m_context, &LibraryStore::recordEdited, this, [this](StoredRecord *record, int property) {
            // The cast gives null for records of other types, which are ignored. Renaming a
            // recording in the bin refreshes the page because it has a row, while renaming one
            // outside the bin does nothing here.
            auto *project = qobject_cast<MeetingProject *>(record);
            // Only a bin date moves a record in or out; other edits matter to the rows shown.
            if (project && (property == int(MeetingProject::Property::deletedAt) || m_list->rowFor(project->id())))
                scheduleRefresh();
        });
    }
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            retranslate();
    });
    // The texts must come after every widget is built, since this also reaches into the list. The
    // first refresh then runs directly, so the page is filled before it is shown.
    retranslate();
    refresh();
}

TrashView::~TrashView() = default;

QList<MeetingProject *> TrashView::sortedTrashed() const
{
    if (!m_context)
        return {};
    const auto binned = m_context->fetchProjects(
        RecordQuery{RecordFilter::where(MeetingProject::Property::deletedAt, RecordFilter::Op::isPresent), {}});
    // A failed fetch gives an empty list, the same answer as a page without a store.
    if (!binned)
        return {};
    QList<MeetingProject *> sorted = *binned;
    // A record without a date would count as the distant past and sort last. The comparison is
    // strict, as the sort requires, so equal dates compare as neither before the other and stay in
    // place.
    std::stable_sort(sorted.begin(), sorted.end(), [](const MeetingProject *a, const MeetingProject *b) {
        return a->deletedAt().value_or(Date::distantPast()) > b->deletedAt().value_or(Date::distantPast());
    });
    return sorted;
}

// Works on the list it was given, a snapshot, so records leaving the bin during the loop don't
// disturb it. The toast is shown after the loop and its undo takes the same records back.
void TrashView::restore(const QList<MeetingProject *> &projects)
{
    if (m_coordinator && m_context) {
        for (MeetingProject *project : projects)
            m_coordinator->restoreFromBin(*project, *m_context);
    }
    // The count asked for, whatever each restore did.
    const qsizetype count = projects.size();
    const QString number = QString::number(count);
    const QString message = bilingualText(u"已恢复 "_s + number + u" 条录音"_s,
                                          LocalizedText(u"Restored %@ recording%@"_s,
                                                        {number, count == 1 ? QString() : u"s"_s}));
    // The callback captures guarded copies and not the page itself, so undo still works when the
    // page has been destroyed. A capture of `this` would break that.
    SnackbarCenter::shared().show(
        message,
        [projects = trash_view_detail::guarded(projects), coordinator = m_coordinator, context = m_context] {
            trash_view_detail::putBackIntoBin(projects, coordinator, context);
        },
        kToastSeconds);
}

// Undoes a restore through the page's own store and coordinator, by the same helper as the toast's
// button.
void TrashView::undoRestore(const QList<QPointer<MeetingProject>> &projects)
{
    trash_view_detail::putBackIntoBin(projects, m_coordinator, m_context);
}

// Only asks: nothing is deleted until the destructive action calls purge. An empty list opens no
// dialog. One recording is named by its title, several are counted, so three give “Delete 3
// recordings forever?” with the button “Delete 3 Forever”.
void TrashView::confirmDelete(const QList<MeetingProject *> &projects)
{
    if (projects.isEmpty())
        return;
    const qsizetype count = projects.size();
    const QString number = QString::number(count);
    DialogModel dialog;
    dialog.id = QUuid::createUuid();
    QString confirm;
    if (count == 1) {
        const QString title = projects.first()->displayTitle();
        dialog.title = bilingualText(u"永久删除「"_s + title + u"」？"_s, LocalizedText(u"Delete “%@” forever?"_s, {title}));
        confirm = bilingualPlainText(u"永久删除录音"_s, u"Delete Forever"_s);
    } else {
        dialog.title = bilingualText(u"永久删除回收站里的 "_s + number + u" 条录音？"_s,
                                     LocalizedText(u"Delete %@ recordings forever?"_s, {number}));
        confirm = bilingualText(u"永久删除 "_s + number + u" 条录音"_s, LocalizedText(u"Delete %@ Forever"_s, {number}));
    }
    dialog.message = bilingualPlainText(
        u"录音文件、转录、翻译、AI 总结和 AI 对话都会被永久删除，无法恢复。"_s,
        u"Audio, transcript, translations, AI summary and chat will be permanently deleted. This can’t be undone."_s);
    // The cancel action carries an empty callback. The destructive one guards both the page and
    // the records, because either may disappear while the dialog is open; without the page,
    // confirming does nothing.
    dialog.actions = {
        DialogAction{QUuid::createUuid(), bilingualPlainText(u"保留录音"_s, u"Keep"_s), DialogAction::Kind::cancel, {}},
        DialogAction{QUuid::createUuid(), confirm, DialogAction::Kind::destructive,
                     [self = QPointer<TrashView>(this), projects = trash_view_detail::guarded(projects)] {
                         if (self)
                             self->purge(projects);
                     }},
    };
    dialog.width = kDialogWidth;
    DialogCenter::shared().present(std::move(dialog));
}

void TrashView::purge(const QList<QPointer<MeetingProject>> &projects)
{
    if (!m_coordinator || !m_context)
        return;
    // The dialog may have been open for a while, so the records are checked again here. Fewer may
    // be deleted than the dialog counted, and with none left the coordinator isn't called.
    const QList<MeetingProject *> stored = trash_view_detail::stillStored(projects, m_context);
    if (!stored.isEmpty())
        m_coordinator->deleteForever(stored, *m_context, false);
}

// Merges a burst of changes into one refresh: if five records are written in a row, the first call
// queues the refresh and the other four return at the flag.
void TrashView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // A purge or a restore of many writes each record in turn: the list follows once they are all done.
    QMetaObject::invokeMethod(this, &TrashView::refresh, Qt::QueuedConnection);
}

void TrashView::refresh()
{
    // Cleared before the fetch, so a change signalled while the list is being rebuilt queues
    // another refresh instead of being swallowed.
    m_refreshPending = false;
    const QList<MeetingProject *> sorted = sortedTrashed();
    m_list->setProjects(sorted, m_built);
    const bool empty = sorted.isEmpty();
    m_restoreAll->setVisible(!empty);
    m_deleteAll->setVisible(!empty);
    showEmptyState(empty, m_built);
    // Set last, because the calls above still need the old value: on the first run it is false and
    // the page appears in its final state without animation.
    m_built = true;
}

bool TrashView::showsEmptyState() const
{
    return m_emptyShown;
}

QString TrashView::emptyText() const
{
    return m_emptyText->text();
}

QString TrashView::titleText() const
{
    return m_title->text();
}

void TrashView::showEmptyState(bool empty, bool animated)
{
    // The flag matters on the first call. With recordings in the bin, `empty` is false and so is
    // the initial m_emptyShown; without m_built this would return early and leave the empty layer
    // visible over the list.
    if (m_built && empty == m_emptyShown)
        return;
    m_emptyShown = empty;
    // Shown before the fade in starts, or there would be nothing to see. For a fade out the layer
    // stays visible here and is hidden when the animation finishes.
    if (empty)
        m_empty->setVisible(true);
    if (animated) {
        // Starts from the opacity of the moment, so a reversal halfway, say at 0.4, carries on
        // from 0.4 without a jump.
        m_emptyFade->animate(m_emptyOpacity->opacity(), empty ? 1.0 : 0.0);
        return;
    }
    // A fade still running would overwrite the opacity set on the next line.
    m_emptyFade->stop();
    m_emptyOpacity->setOpacity(empty ? 1.0 : 0.0);
    m_empty->setVisible(empty);
}

// Sets the page's lasting texts, at construction and after each change of language. Toast and
// dialog texts are not among them, since they are put together when shown.
void TrashView::retranslate()
{
    m_title->setText(bilingualPlainText(u"回收站"_s, u"Bin"_s));
    m_explanation->setText(bilingualPlainText(
        u"删除的录音会先放在这里，恢复后转录、总结和对话都还在。"_s,
        u"Deleted recordings stay here. Restoring brings back the transcript, summary and chat."_s));
    m_restoreAll->setText(bilingualPlainText(u"全部恢复"_s, u"Restore All"_s));
    m_deleteAll->setText(bilingualPlainText(u"全部删除"_s, u"Delete All"_s));
    m_emptyText->setText(bilingualPlainText(u"回收站是空的"_s, u"Bin is empty"_s));
    m_list->refreshTexts();
}

} // namespace pelko
