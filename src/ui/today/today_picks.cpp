/*
 * Lets the user choose what a question is about: single recordings, whole folders or review sets.
 * The picks live on the page as lists of ids; the picker's rows and folder buttons, and the remove
 * buttons on the chips, change them through the toggle and unpick methods. A change emits
 * picksChanged, and an open picker answers by building its header and list anew. Because that
 * deletes the very control that was clicked, clicks are delivered through queued calls, and
 * rebuild carries the keyboard focus and the scroll position across.
 */
#include "ui/today/today_picks.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "platform/reduce_motion.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "ui/homepage/ask_card_surfaces.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/live/live_segmented.h"
#include "ui/today/recent_opened.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace today_picks_detail {

// A linear search that returns the first record with the id, or null. The entries are
// dereferenced, so the list must not hold null pointers.
template<typename T>
T *findByID(const QList<T *> &records, const QUuid &id)
{
    const auto found = std::find_if(records.cbegin(), records.cend(), [&id](const T *r) { return r->id() == id; });
    return found == records.cend() ? nullptr : *found;
}

// Builds the line above a block of rows. The trailing widget may be null, as it is for blocks that
// are not folders; otherwise the row's layout takes it over.
QWidget *blockHeading(const PickerGroup &group, QWidget *trailing)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 2);
    layout->setSpacing(6);
    layout->addWidget(new TintedSymbol(group.icon, group.color.value_or(secondaryTextColor()), 11));
    QLabel *title = makePlainTextLabel(group.title.toUpper(), 11.5, FontWeight::semibold, secondaryTextColor());
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addSpacing(8);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

// A row's action on its list: picked → every occurrence goes; free → appended; at the limit → as it was.
QList<QUuid> toggled(QList<QUuid> ids, const QUuid &id, bool selected, bool atLimit)
{
    // The pick is tested before the limit, so a picked id can still be taken out of a full list.
    // With [a, b] and b selected the result is [a]; with c free it is [a, b, c]; with c at the
    // limit it is [a, b]. The list is a copy, and the caller stores the result.
    if (selected)
        ids.removeAll(id);
    else if (!atLimit)
        ids.append(id);
    return ids;
}

} // namespace today_picks_detail

// MARK: page state

void TodayView::setPicks(QList<QUuid> *list, const QList<QUuid> &value)
{
    // An equal list emits nothing, which spares an open picker a needless rebuild.
    if (*list == value)
        return;
    *list = value;
    Q_EMIT picksChanged();
}

void TodayView::setPickTab(int tab)
{
    if (tab == m_pickTab)
        return;
    m_pickTab = tab;
    // The tab shares the picks' signal, so the open picker rebuilds and shows the other list.
    Q_EMIT picksChanged();
}

void TodayView::togglePicker()
{
    // The flag flips before the popover is touched. When the popover is later destroyed, its
    // handler finds the flag already false and does not announce the change a second time.
    m_pickerShown = !m_pickerShown;
    showPopover(m_pickerShown);
    Q_EMIT pickerShownChanged();
}

void TodayView::showPopover(bool shown)
{
    if (!shown) {
        // Deletion is deferred, since the call may come from an event that the popover or its
        // content is still handling. The pointer is cleared at once, so the page no longer counts
        // it as open.
        if (m_popover)
            m_popover->deleteLater();
        m_popover = nullptr;
        return;
    }
    QWidget *popover = makeSurfacePopup(this, u"TodayPickerPopover"_s);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePickerContent());
    popover->setFixedWidth(TodayPickerContent::kWidth);
    // If a newer popover is already in m_popover when an older one is destroyed, neither test
    // below holds and the newer one's state is left alone.
    connect(popover, &QObject::destroyed, this, [this, popover] {
        // Closed by a click outside: the picker is no longer shown.
        if (m_popover == popover || !m_popover) {
            m_popover = nullptr;
            if (m_pickerShown) {
                m_pickerShown = false;
                Q_EMIT pickerShownChanged();
            }
        }
    });
    m_popover = popover;
    popover->installEventFilter(this);
    popover->adjustSize();
    // Under the card's leading 400 × 32 area, where the header sits.
    QWidget *anchor = m_headerArea ? m_headerArea : m_pickerButton;
    // The popover goes 6 pixels below the 32-high header, so 38 down from the anchor's top, in
    // screen coordinates. The button serves as anchor when there is no header area.
    popover->move(anchor->mapToGlobal(QPoint(0, 32 + 6)));
    // It holds the keyboard while it is open: named as the button that opened it, the keys start on its first
    // control, and they go back to the button once it closes (the window's own focus, kept behind the popup).
    popover->setAccessibleName(m_pickerButton ? m_pickerButton->toolTip() : QString());
    popover->show();
    focusFirstControl(popover);
}

QList<MeetingProject *> TodayView::askableRecordings() const
{
    // Recordings without a transcript are left out here, and pickerGroups draws on this list, so
    // they do not appear in its blocks. The order of m_projects is kept.
    QList<MeetingProject *> askable;
    for (MeetingProject *recording : m_projects) {
        if (recording->hasTranscript())
            askable.append(recording);
    }
    return askable;
}

AdaptiveColor TodayView::folderTint(const CourseCategory &folder)
{
    // A folder whose colour index gives no colour falls back to the brand colour.
    return folderColor(folder.colorIndex()).value_or(themeBrandColor());
}

// Builds the blocks in display order: recent, then the folders, then the whole list. One recording
// can appear in several of them, for example under Recent, under its folder and under All, so an
// id does not identify a single row. Empty blocks are left out.
QList<PickerGroup> TodayView::pickerGroups() const
{
    const QList<MeetingProject *> askable = askableRecordings();
    QList<PickerGroup> groups;
    PickerGroup recent{bilingualText(u"最近学习"_s, LocalizedText(u"Recent"_s)), u"clock"_s, std::nullopt, {}, nullptr};
    // Follows the order of the recent list. An id that is deleted or has no transcript finds
    // nothing in askable and is skipped.
    for (const QUuid &id : m_recent->ids()) {
        if (MeetingProject *recording = today_picks_detail::findByID(askable, id))
            recent.items.append(recording);
    }
    if (!recent.items.isEmpty())
        groups.append(recent);
    for (CourseCategory *folder : m_categories) {
        PickerGroup block{folder->name(), u"folder.fill"_s, folderTint(*folder), {}, folder};
        for (MeetingProject *recording : askable) {
            // A recording without a folder matches none of them and so shows up only under Recent
            // and All.
            if (recording->categoryID() == folder->id())
                block.items.append(recording);
        }
        if (!block.items.isEmpty())
            groups.append(block);
    }
    if (!askable.isEmpty())
        groups.append(PickerGroup{bilingualText(u"全部"_s, LocalizedText(u"All"_s)), u"tray.full"_s, std::nullopt,
                                  askable, nullptr});
    return groups;
}

QList<ReviewSet> TodayView::offeredReviewSets() const
{
    // Without a review store there are no sets, which also takes the tab switch out of the picker
    // and changes its title.
    return m_review ? ChatService::reviewSetsWithContent(m_review->sets()) : QList<ReviewSet>();
}

QString TodayView::pickerTitle() const
{
    if (!offeredReviewSets().isEmpty())
        return bilingualText(u"选择内容"_s, LocalizedText(u"Choose Content"_s));
    return bilingualText(u"选择录音"_s, LocalizedText(u"Choose recording"_s));
}

PickState TodayView::recordingPickState(const MeetingProject &recording) const
{
    // The folder is checked first: a recording inside a picked folder is already part of the
    // question, so it reads as covered even if its own id is in the list too.
    if (const auto folder = recording.categoryID(); folder && m_askCategoryIDs.contains(*folder))
        return PickState::covered;
    if (m_askIDs.contains(recording.id()))
        return PickState::picked;
    // The limit is tested last, so it affects unpicked recordings only; a picked one stays picked
    // and can be taken out again.
    return m_askIDs.size() >= kRecordingPickLimit ? PickState::atLimit : PickState::free;
}

bool TodayView::folderAtLimit(const QUuid &folder) const
{
    // A picked folder does not count as at the limit, which keeps its Deselect All button enabled
    // when the limit is reached.
    return !folderPicked(folder) && m_askCategoryIDs.size() >= kFolderPickLimit;
}

bool TodayView::reviewAtLimit(const QUuid &set) const
{
    // Counts the sets that pickedReviewSets returns, not the raw ids, unlike the recording and
    // folder limits.
    return !reviewPicked(set) && pickedReviewSets().size() >= kReviewPickLimit;
}

// The state comes from the row as it was when built and is not worked out again here; toggled acts
// on what the caller passes.
void TodayView::toggleRecordingPick(bool selected, const MeetingProject &recording, bool atLimit)
{
    setAskIDs(today_picks_detail::toggled(m_askIDs, recording.id(), selected, atLimit));
}

void TodayView::toggleFolderPick(bool selected, const CourseCategory &folder, bool atLimit)
{
    if (selected) {
        // Single picks dropped when the folder was chosen stay dropped.
        unpickFolder(folder.id());
        return;
    }
    if (atLimit)
        return;
    // The folder covers its recordings, so their single picks are dropped and their places under
    // the recording limit become free. With A and B in the folder and C outside, [A, B, C] becomes
    // [C].
    QList<QUuid> single = m_askIDs;
    for (const MeetingProject *recording : std::as_const(m_projects)) {
        if (recording->categoryID() == folder.id())
            single.removeAll(recording->id());
    }
    // Both lists are written directly and announced once. Going through the two setters would let
    // listeners see a state in between, with only one of the lists changed.
    m_askCategoryIDs.append(folder.id());
    m_askIDs = single;
    Q_EMIT picksChanged();
}

void TodayView::toggleReviewPick(bool selected, const QUuid &set, bool atLimit)
{
    setAskReviewIDs(today_picks_detail::toggled(m_askReviewIDs, set, selected, atLimit));
}

void TodayView::unpickFolder(const QUuid &folder)
{
    // Passing selected as true makes toggled remove the id, and an id that is not in the list
    // changes nothing. The two methods below work the same way.
    setAskCategoryIDs(today_picks_detail::toggled(m_askCategoryIDs, folder, true, false));
}

void TodayView::unpickRecording(const QUuid &recording)
{
    setAskIDs(today_picks_detail::toggled(m_askIDs, recording, true, false));
}

void TodayView::unpickReviewSet(const QUuid &set)
{
    setAskReviewIDs(today_picks_detail::toggled(m_askReviewIDs, set, true, false));
}

QWidget *TodayView::makePickerContent()
{
    return new TodayPickerContent(*this);
}

QWidget *TodayView::makePickedItemsRow()
{
    return new PickedItemsRow(*this);
}

QWidget *TodayView::makePickerButtonFace()
{
    auto *face = new QWidget;
    face->setFixedSize(32, 32);
    auto *layout = new QHBoxLayout(face);
    layout->setContentsMargins(0, 0, 0, 0);
    // The ask card's ground is a pale tint of the brand.
    layout->addWidget(new TintedSymbol(u"plus"_s, themeBrandOnItsTint(), 17), 0, Qt::AlignCenter);
    return face;
}

// MARK: rows

PickerRow::PickerRow(const QUuid &id, const QString &title, const QString &subtitle, PickState state, QWidget *parent)
    : QAbstractButton(parent), m_id(id), m_title(title), m_subtitle(subtitle), m_state(state),
      m_press(new SpringAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    m_press->setSpring(pressSpring());
    // The spring only supplies the scale; paintEvent reads it from m_pressScale, so each step
    // needs a repaint.
    connect(m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressScale = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { pressTo(kPressedScale); });
    connect(this, &QAbstractButton::released, this, [this] { pressTo(1); });
    // The face draws the title and the second line itself, so they are handed to accessibility here.
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // Covered and at-limit rows are disabled and so send no clicks. A covered recording is freed
    // by unpicking its folder.
    setEnabled(state == PickState::free || state == PickState::picked);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

qreal PickerRow::rowOpacity() const
{
    switch (m_state) {
    case PickState::atLimit: return 0.45;
    case PickState::covered: return 0.6;
    default: return 1.0;
    }
}

QSize PickerRow::sizeHint() const
{
    // Measured with the semibold font although an unchecked title is drawn in medium, so the row's
    // height does not depend on its being checked.
    const QFontMetricsF title(appFont(13.5, FontWeight::semibold));
    const QFontMetricsF sub(appFont(11.5, FontWeight::regular));
    // Title, a gap of 2, second line, and 14 to share above and below. Line heights of 16.5 and
    // 13.7 give 46.2, rounded up to 47 so that nothing is cut off.
    return QSize(300, int(std::ceil(title.height() + 2 + sub.height() + 14)));
}

void PickerRow::pressTo(qreal scale)
{
    // With reduced motion, or while the row is hidden, the scale jumps to its end value. The
    // running spring is stopped first, or its next step would overwrite that value.
    if (ReduceMotion::shared().isOn() || !isVisible()) {
        m_press->stop();
        m_pressScale = scale;
        update();
        return;
    }
    // Starts from the current scale, so a quick release turns round in the middle of the shrink
    // without a jump.
    m_press->animate(m_pressScale, scale);
}

void PickerRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void PickerRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void PickerRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(rowOpacity());
    QRectF face = rect();
    if (m_pressScale != 1) {
        // The slight press shrink about the centre.
        const QPointF c = face.center();
        // Moving the centre to the origin, scaling and moving back shrinks the row in place;
        // scaling alone would pull it towards the top left corner.
        painter.translate(c);
        painter.scale(m_pressScale, m_pressScale);
        painter.translate(-c);
    }
    QPainterPath shape;
    shape.addRoundedRect(face, 10, 10);
    if (checked())
        painter.fillPath(shape, themeSoftTint().color());
    // Laid over the checked tint, so a picked row still reacts to the pointer; a disabled one
    // shows no hover.
    if (m_hovering && isEnabled())
        painter.fillPath(shape, primaryTextColor().withOpacity(0.05).color());
    const QColor brand = themeBrandColor().color();
    const QRectF symbol(10, face.center().y() - 8, 16, 16);
    paintSymbol(painter, symbol, checked() ? u"checkmark.circle.fill"_s : u"circle"_s,
                checked() ? brand : secondaryTextColor().withOpacity(0.6).color());
    // The symbol spans 10 to 26, so the text starts at 36. With 18 kept free at the end, a row 300
    // wide leaves 300 - 36 - 18 = 246 for each line.
    const qreal left = symbol.right() + 10;
    const qreal width = face.width() - left - 18;
    const QFont titleFont = appFont(13.5, checked() ? FontWeight::semibold : FontWeight::medium);
    const QFont subFont = appFont(11.5, FontWeight::regular);
    const QFontMetricsF tm(titleFont);
    const QFontMetricsF sm(subFont);
    // Centres the two lines and their gap as one block: at a height of 47 with lines of 16.5 and
    // 13.7, the top is (47 - 32.2) / 2 = 7.4.
    const qreal top = (face.height() - tm.height() - 2 - sm.height()) / 2;
    painter.setFont(titleFont);
    painter.setPen(primaryTextColor().color());
    PaintedText::drawLine(painter, QRectF(left, top, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.setFont(subFont);
    painter.setPen(secondaryTextColor().color());
    PaintedText::drawLine(painter, QRectF(left, top + tm.height() + 2, width, sm.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
}

FolderPickButton::FolderPickButton(bool selected, bool atLimit, QWidget *parent)
    : QAbstractButton(parent), m_selected(selected), m_atLimit(atLimit)
{
    setText(selected ? bilingualText(u"取消全选"_s, LocalizedText(u"Deselect All"_s))
                     : bilingualText(u"全选"_s, LocalizedText(u"Select All"_s)));
    // At the limit the button is disabled and its tooltip gives the number of folders allowed;
    // otherwise the tooltip explains what asking about a whole folder sends.
    setEnabled(!atLimit);
    setCursor(Qt::PointingHandCursor);
    setToolTip(atLimit ? bilingualText(u"最多全选 "_s + QString::number(TodayView::kFolderPickLimit) + u" 个分类"_s,
                                       LocalizedText(u"Up to %@ whole folders"_s,
                                                     {QString::number(TodayView::kFolderPickLimit)}))
                       : bilingualText(u"整个分类一起问：每节课发概述和小节标题，再附几节最相关的完整总结"_s,
                                       LocalizedText(u"Ask about the whole folder: each class’s overview and section "
                                                     u"titles, plus full summaries of the most relevant few"_s)));
}

QSize FolderPickButton::sizeHint() const
{
    const QFontMetricsF metrics(appFont(11.5, FontWeight::semibold));
    // Adds 9 on either side of the centred text, rounded up so that the last letter is not
    // clipped.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 18)), 22);
}

void FolderPickButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(buttonOpacity());
    QPainterPath capsule;
    // A radius of half the height turns the rectangle into a capsule at whatever height it is
    // given.
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, m_selected ? primaryTextColor().withOpacity(0.06).color()
                                         : themeBrandColor().withOpacity(0.12).color());
    painter.setFont(appFont(11.5, FontWeight::semibold));
    painter.setPen(m_selected ? secondaryTextColor().color() : themeBrandColor().color());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// MARK: picker content

TodayPickerContent::TodayPickerContent(TodayView &page, QWidget *parent)
    : QWidget(parent), m_page(page), m_title(nullptr), m_header(new QHBoxLayout), m_scroll(new QScrollArea)
{
    setObjectName(u"TodayPickerContent"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->setContentsMargins(16, 12, 16, 8);
    layout->addLayout(m_header);
    auto *separator = new QWidget;
    separator->setFixedHeight(1);
    separator->setAutoFillBackground(true);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, hairlineColor().color());
    separator->setPalette(palette);
    layout->addWidget(separator);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setMaximumHeight(kMaxListHeight);
    // Tab goes from row to row, each brought into sight as it takes the keys; a stop on the bare list would leave a
    // keyboard user on nothing that says what it is.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scroll);
    setFixedWidth(kWidth);
    // The picks, the offered review sets and the recordings each decide what the list shows, so a
    // change of any of the three rebuilds it.
    connect(&page, &TodayView::picksChanged, this, &TodayPickerContent::rebuild);
    connect(&page, &TodayView::offeredReviewSetsChanged, this, &TodayPickerContent::rebuild);
    connect(&page, &TodayView::projectsChanged, this, &TodayPickerContent::rebuild);
    // Comes last because rebuild fills the header layout and the scroll area set up above.
    rebuild();
}

QString TodayPickerContent::title() const
{
    return m_title ? m_title->text() : QString();
}

void TodayPickerContent::rebuild()
{
    // The rows are made anew on every change of the picks or the library (a sync, a pick made by Return): the
    // keys stay on the control that stood in the same place, or the user is left on the popover itself.
    enum class Held { none, row, folder, tabSwitch };
    Held held = Held::none;
    QUuid heldID;
    qsizetype heldIndex = 0;
    QWidget *focused = QApplication::focusWidget();
    // Focus is noted only if it lies inside the picker, so a rebuild does not pull the keyboard
    // away from another part of the window.
    if (focused && isAncestorOf(focused)) {
        if (auto *row = qobject_cast<PickerRow *>(focused)) {
            held = Held::row;
            heldID = row->id();
            // The same recording can have several rows, so its place among them is kept along with
            // the id. If the focus was on its second row, the index is 1.
            heldIndex = std::max<qsizetype>(0, rowsOf(heldID).indexOf(row));
        } else if (auto *folder = qobject_cast<FolderPickButton *>(focused)) {
            held = Held::folder;
            heldID = folder->property("folderID").toUuid();
        } else if (m_switch && (focused == m_switch || m_switch->isAncestorOf(focused))) {
            // The focus may sit on a child of the switch, so its descendants count as the switch.
            held = Held::tabSwitch;
        }
    }
    const Qt::FocusReason reason = Qt::OtherFocusReason;

    // Deletes the old title and switch right away, along with their layout items. The stretch has
    // no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_header->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // No new switch is made when no review sets are offered, and the focus code at the end reads
    // this pointer, so it must not keep the deleted one.
    m_switch = nullptr;
    const QList<ReviewSet> offered = m_page.offeredReviewSets();
    m_title = makePlainTextLabel(m_page.pickerTitle(), 14.5, FontWeight::semibold, primaryTextColor());
    m_header->addWidget(m_title);
    m_header->addStretch(1);
    if (!offered.isEmpty()) {
        m_switch = new LiveSegmented({bilingualText(u"录音"_s, LocalizedText(u"Recordings"_s)),
                                      bilingualText(u"复习"_s, LocalizedText(u"Review"_s))},
                                     12, 1);
        m_switch->setAccessibleName(bilingualText(u"内容类型"_s, LocalizedText(u"Content type"_s)));
        m_switch->setSelection(m_page.pickTab());
        // setPickTab stores the index and emits picksChanged, which brings control back to
        // rebuild; the switch does not change the list itself.
        connect(m_switch, &LiveSegmented::activated, &m_page, [this](int index) {
            // Rebuilding inside the switch's own click would delete it under itself.
            QMetaObject::invokeMethod(&m_page, [page = &m_page, index] { page->setPickTab(index); },
                                      Qt::QueuedConnection);
        });
        m_header->addWidget(m_switch);
    }

    // Read before the old list is replaced, and put back once the new one has its size.
    const int keep = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(14);
    const Date now = Clock::shared().now();
    TodayView *page = &m_page;
    // The review tab counts only while there are sets to offer. If the last one goes while that
    // tab is chosen, the recordings are shown, since the switch to get back to them is gone as
    // well.
    if (!offered.isEmpty() && m_page.pickTab() == 1) {
        auto *block = new QVBoxLayout;
        block->setSpacing(4);
        for (const ReviewSet &set : offered) {
            const bool picked = m_page.reviewPicked(set.id);
            const bool atLimit = m_page.reviewAtLimit(set.id);
            auto *row = new PickerRow(set.id, set.title, ChatService::reviewSetCountsText(set),
                                      picked ? PickState::picked : atLimit ? PickState::atLimit : PickState::free);
            // Queued, because the toggle leads to a rebuild that deletes this row; its click
            // handling has to finish first. The picked and atLimit values are those the row was
            // drawn with.
            connect(
                row, &QAbstractButton::clicked, page,
                [page, id = set.id, picked, atLimit] {
                page->toggleReviewPick(picked, id, atLimit);
            }, Qt::QueuedConnection);
            block->addWidget(row);
        }
        column->addLayout(block);
    } else {
        for (const PickerGroup &group : m_page.pickerGroups()) {
            auto *block = new QVBoxLayout;
            block->setSpacing(4);
            FolderPickButton *whole = nullptr;
            if (group.category) {
                const QUuid folderID = group.category->id();
                const bool selected = m_page.folderPicked(folderID);
                const bool atLimit = m_page.folderAtLimit(folderID);
                whole = new FolderPickButton(selected, atLimit);
                // Carries the folder's id on the button, so that folderButton can find its
                // successor after a rebuild and return the focus to it.
                whole->setProperty("folderID", folderID);
                CourseCategory *folder = group.category;
                connect(whole, &QAbstractButton::clicked, page, [page, folder, selected, atLimit] {
                    page->toggleFolderPick(selected, *folder, atLimit);
                }, Qt::QueuedConnection);
            }
            block->addWidget(today_picks_detail::blockHeading(group, whole));
            for (MeetingProject *recording : group.items) {
                // Worked out for each row from the page's lists, so the rows of one recording in
                // different blocks show the same state.
                const PickState state = m_page.recordingPickState(*recording);
                auto *row = new PickerRow(recording->id(), recording->displayTitle(),
                                          TodayView::recordingMetaLine(*recording, now), state);
                connect(row, &QAbstractButton::clicked, page, [page, recording, state] {
                    page->toggleRecordingPick(state == PickState::picked, *recording, state == PickState::atLimit);
                }, Qt::QueuedConnection);
                block->addWidget(row);
            }
            column->addLayout(block);
        }
    }
    // Takes up spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    // Sized to its content up to the limit, then scrolling.
    body->adjustSize();
    // The scroll area deletes its previous body here, and the old rows and folder buttons with it;
    // pointers to them must not be used from this point on.
    m_scroll->setWidget(body);
    m_scroll->setFixedHeight(std::min(kMaxListHeight, body->sizeHint().height()));
    // The bar holds the value within its range, so a list that became shorter ends up at its last
    // position.
    m_scroll->verticalScrollBar()->setValue(keep);

    QWidget *again = nullptr;
    switch (held) {
    case Held::row: {
        const QList<PickerRow *> same = rowsOf(heldID);
        // If the recording now has fewer rows, the last one is taken: index 2 with two rows left
        // becomes 1.
        again = same.isEmpty() ? nullptr : same.value(std::min(heldIndex, same.size() - 1));
        break;
    }
    case Held::folder:
        again = folderButton(heldID);
        break;
    case Held::tabSwitch:
        again = m_switch;
        break;
    case Held::none:
        break;
    }
    // When the held control has no successor, the keys go to the first row, or to the switch if
    // the list is empty. With neither present, no focus is set.
    if (held != Held::none && !again) {
        const QList<PickerRow *> shown = rows();
        again = shown.isEmpty() ? static_cast<QWidget *>(m_switch) : shown.first();
    }
    if (again)
        again->setFocus(reason);
}

QList<PickerRow *> TodayPickerContent::rows() const
{
    return m_scroll->widget() ? m_scroll->widget()->findChildren<PickerRow *>() : QList<PickerRow *>();
}

// Returns a list because a recording has one row for each block it appears in; rebuild uses the
// position in it to tell those rows apart.
QList<PickerRow *> TodayPickerContent::rowsOf(const QUuid &id) const
{
    QList<PickerRow *> found;
    for (PickerRow *row : rows()) {
        if (row->id() == id)
            found.append(row);
    }
    return found;
}

QList<FolderPickButton *> TodayPickerContent::folderButtons() const
{
    return m_scroll->widget() ? m_scroll->widget()->findChildren<FolderPickButton *>()
                              : QList<FolderPickButton *>();
}

FolderPickButton *TodayPickerContent::folderButton(const QUuid &folder) const
{
    for (FolderPickButton *button : folderButtons()) {
        // The property is set in rebuild when the button is made; the name must be the same in
        // both places.
        if (button->property("folderID").toUuid() == folder)
            return button;
    }
    return nullptr;
}

// MARK: chips

PickedItemsRow::PickedItemsRow(TodayView &page, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"TodayPickedItemsRow"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    TodayView *view = &page;
    // Wraps a removal so that it runs on the page after the click has returned, inside the
    // standard animation.
    const auto later = [view](std::function<void()> action) {
        // The chip goes away with the change; let its own click finish first.
        QMetaObject::invokeMethod(view, [action = std::move(action)] { withStandardAnimation(action); },
                                  Qt::QueuedConnection);
    };
    // The removal captures the folder's id, not its pointer, so it does not depend on the record
    // still existing when the queued call runs. The recordings and sets below do the same.
    for (CourseCategory *folder : page.pickedCategories()) {
        addChip(folderLabel(folder->name()), kFolderLongest, u"folder.fill"_s, TodayView::folderTint(*folder),
                bilingualText(u"不用这个分类"_s, LocalizedText(u"Remove this folder"_s)),
                [later, view, id = folder->id()] { later([view, id] { view->unpickFolder(id); }); });
    }
    for (MeetingProject *recording : page.pickedRecordings()) {
        // The empty symbol makes addChip leave the icon out, which sets a recording apart from a
        // folder or a review set.
        addChip(recording->displayTitle(), kItemLongest, {}, {},
                bilingualText(u"不用这条录音"_s, LocalizedText(u"Remove this recording"_s)),
                [later, view, id = recording->id()] { later([view, id] { view->unpickRecording(id); }); });
    }
    for (const ReviewSet &set : page.pickedReviewSets()) {
        addChip(set.title, kItemLongest, u"rectangle.on.rectangle.angled"_s, secondaryTextColor(),
                bilingualText(u"移除"_s, LocalizedText(u"Remove"_s)),
                [later, view, id = set.id] { later([view, id] { view->unpickReviewSet(id); }); });
    }
    // Keeps the chips together at the leading edge.
    layout->addStretch(1);
}

QString PickedItemsRow::folderLabel(const QString &name)
{
    return bilingualText(name + u" · 全部"_s, LocalizedText(u"%@ · All"_s, {name}));
}

qsizetype PickedItemsRow::characterCount(const QString &text)
{
    // Counts what a reader sees as characters, not UTF-16 units, so an emoji made of several code
    // points counts as one. The finder returns -1 past the end: "ab" gives 1, 2, -1 and so a count
    // of 2, and an empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString PickedItemsRow::shortenedLabel(const QString &label, int longest)
{
    if (characterCount(label) <= longest)
        return label;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, label);
    qsizetype end = 0;
    // Leaves one place for the ellipsis: with a longest of 5, "abcdefg" is cut after 4 characters
    // and becomes "abcd…". Stepping from boundary to boundary keeps the cut from splitting a
    // combined character.
    for (int i = 0; i < longest - 1; ++i)
        end = finder.toNextBoundary();
    return label.left(end) + u"…"_s;
}

void PickedItemsRow::addChip(const QString &label, int longest, const QString &symbol, const AdaptiveColor &tint,
                             const QString &removeTip, std::function<void()> remove)
{
    auto *chip = new AskInputGlass;
    // The chip may show a shortened label, so the tooltip carries the whole one.
    chip->setToolTip(plainToolTip(label));
    chip->setFixedHeight(30);
    auto *layout = new QHBoxLayout(chip);
    layout->setContentsMargins(11, 0, 11, 0);
    layout->setSpacing(6);
    if (!symbol.isEmpty())
        layout->addWidget(new TintedSymbol(symbol, tint, 11));
    const QString shown = shortenedLabel(label, longest);
    QLabel *text = makePlainTextLabel(shown, 12.5, FontWeight::medium, primaryTextColor());
    // Fixed at the width of the shortened text, so a crowded row does not squeeze the label and
    // cut it a second time.
    text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(text);
    auto *button = new StyledButton(std::make_unique<PlainBounceStyle>());
    button->setContent(new TintedSymbol(u"xmark"_s, secondaryTextColor(), 9));
    button->setFixedSize(14, 14);
    button->setToolTip(removeTip);
    // The button shows nothing but a symbol, so its tip also serves as the name for accessibility.
    button->setAccessibleName(removeTip);
    connect(button, &QAbstractButton::clicked, this, std::move(remove));
    layout->addWidget(button);
    // The local layout is the chip's own, so the row's layout has to be reached through this. The
    // chip comes to stand after those added before it.
    this->layout()->addWidget(chip);
    m_chips.append(Chip{chip, shown, label, button});
}

} // namespace pelko
