/*
 * Builds the editing window round a model it owns and keeps the window in step with it. Widgets
 * write to the model, its changed signal runs sync(), and sync() refreshes the texts and calls
 * rebuildList() only when a signature of ids, open class and duplicates differs. rebuildList()
 * reuses the widgets of classes that keep their form and hands the old and new sets to
 * placeEntries(), which swaps them at once or runs one spring through applyEntryMotion() until
 * finishEntryMotion() puts real widgets back in the layout. Each entry carries its class id as its
 * object name, and the matching code relies on that. done() and the destructor share m_closed, so
 * the model hears once that the sheet is gone.
 */
#include "ui/timetable/timetable_editor_sheet.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "platform/reduce_motion.h"
#include "timetable/timetable_store.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/timetable_class_card.h"
#include "ui/timetable/timetable_class_summary_row.h"
#include "ui/timetable/timetable_duplicate_notice.h"
#include "ui/timetable/timetable_editor_widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimeZone>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_editor_sheet_detail {

// Delete Entire Timetable: red text on a panel, the full width. The red of destructive actions, whole: its text and
// its symbol stand out from the panel's grey in either look (a lighter red read under 3:1 on the light panel).
class DeleteStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::medium}; }
    std::optional<qreal> height() const override { return 36; }
    std::optional<QColor> foreground(const ButtonState &) const override { return dangerColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        QPainterPath shape;
        shape.addRoundedRect(rect, 14, 14);
        painter.fillPath(shape, themePanelFill().color());
    }
};

// The form is part of the key, so a class that opens or closes gets another key and thus a new
// widget. Looking up the card of a class shown as a row finds nothing.
QString entryKey(const QUuid &classID, bool card)
{
    return classID.toString() + (card ? u"card"_s : u"row"_s);
}

// Reads the id back from the object name rebuildList() gave the entry; an entry that is no card
// counts as a row.
QString entryKey(const QWidget *entry)
{
    return entryKey(QUuid::fromString(entry->objectName()), qobject_cast<const TimetableClassCard *>(entry));
}

// Drawn over the place of an entry that comes or goes, taking no press: the sheet's colour over a coming entry, or
// the picture of a gone one, at `amount` of full strength.
class EntryLayer : public QWidget
{
public:
    // A null picture is what makes the layer a veil, both for its name here and for what
    // paintEvent() draws.
    EntryLayer(const QPixmap &picture, QWidget *parent) : QWidget(parent), m_picture(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(picture.isNull() ? u"ComingEntryVeil"_s : u"GoneEntryPicture"_s);
    }
    void setAmount(qreal amount)
    {
        m_amount = amount;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Progress at or past 1 makes the amount zero or negative, and then nothing is drawn.
        if (m_amount <= 0)
            return;
        QPainter painter(this);
        painter.setOpacity(m_amount);
        if (m_picture.isNull())
            painter.fillRect(rect(), themeWindowBackground().color());
        else
            painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    // Full strength until the first setAmount(), so a new layer hides what is under it from the
    // start.
    qreal m_amount = 1;
};

} // namespace timetable_editor_sheet_detail

// The model is made in the initialiser list because the connections below need it. Widgets get
// their values before their signals are connected, so filling the sheet does not count as an edit,
// and the first sync() comes last, when the labels and layouts it writes to exist.
TimetableEditorSheet::TimetableEditorSheet(const Timetable &original, bool usedAI, bool isNew,
                                           std::optional<QUuid> focus, TimetableEditorServices services,
                                           QWidget *parent)
    : QDialog(parent, Qt::Sheet)
    , m_model(std::make_unique<TimetableEditorModel>(original, usedAI, isNew, focus, std::move(services)))
{
    namespace detail = timetable_editor_sheet_detail;
    setUpTimetableSheet(this, u"TimetableEditorSheet"_s, QSize(kWidth, kHeight));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    m_title = makePlainTextLabel(isNew ? bilingualText(u"核对课表"_s, u"Review Timetable"_s)
                                       : bilingualText(u"编辑课表"_s, u"Edit Timetable"_s),
                                 17, FontWeight::semibold, primaryTextColor(), this);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);

    // Set by makeTimetableScrollList(), which hands the layout of the scrolled content back
    // through this reference.
    QVBoxLayout *list = nullptr;
    m_scroll = makeTimetableScrollList(this, QMargins(2, 0, 2, 0), 12, list);
    QWidget *content = m_scroll->widget();
    column->addWidget(m_scroll, 1);

    // Without AI the notice is never made, so aiWarning() returns null.
    if (usedAI) {
        m_aiWarning = makeTimetableAINotice(
            bilingualText(u"AI 识别可能有错，请逐条核对课程名、时间和上课周，尤其是学期开始和结束日期。"_s,
                          u"AI can make mistakes. Check each class’s name, time and weeks — especially the term’s "
                          u"first and last day."_s),
            content);
        m_aiWarning->setObjectName(u"AIWarning"_s);
        list->addWidget(m_aiWarning);
    }

    auto *term = new TimetablePanel([] { return themePanelFill().color(); }, 16, content);
    auto *termLayout = new QVBoxLayout(term);
    termLayout->setContentsMargins(14, 14, 14, 14);
    termLayout->setSpacing(10);
    m_name = makeTimetableField(bilingualText(u"课表名称，例如：2026 秋季学期"_s, u"Name, e.g. Fall 2026"_s), 18,
                                FontWeight::bold, term);
    QFont nameFont = font();
    nameFont.setPointSizeF(18);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    m_name->setText(m_model->t().name);
    // textEdited comes from the user's typing only, so the setText() above does not come back to
    // the model as a change.
    connect(m_name, &QLineEdit::textEdited, m_model.get(), &TimetableEditorModel::setName);
    termLayout->addWidget(m_name);
    auto *divider = new TimetablePanel([] { return dividerColor().color(); }, 0, term);
    divider->setFixedHeight(1);
    termLayout->addWidget(divider);
    addTimetableTermDays(termLayout, term, 13, m_model->t().termStart, m_model->t().termEnd, m_firstDay, m_lastDay);
    connect(m_firstDay, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        m_model->setTermStart(timetableDayStart(day));
        // The last day is never before the first; a later first day moves it along.
        m_lastDay->setMinimumDate(day);
    });
    // This also runs when a raised minimum pushes the last day along. With a term of 1 September
    // to 20 December, a first day of 24 December moves the last day to 24 December, and that new
    // end reaches the model here.
    connect(m_lastDay, &QDateEdit::dateChanged, this,
            [this](const QDate &day) { m_model->setTermEnd(timetableDayStart(day)); });
    // Empty for now; sync() writes the week count into it, as it does the count in the classes
    // header.
    m_weekNote = makePlainTextLabel(QString(), 11.5, FontWeight::regular, secondaryTextColor(), term);
    m_weekNote->setWordWrap(true);
    termLayout->addWidget(m_weekNote);
    list->addWidget(term);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 6, 0, 0);
    m_classesHeader = makePlainTextLabel(QString(), 15, FontWeight::bold, primaryTextColor(), content);
    header->addWidget(m_classesHeader);
    header->addStretch();
    m_addClass = makeTimetableTextButton(bilingualText(u"添加课程"_s, u"Add Class"_s), 13, FontWeight::semibold,
                                         themeBrandColor(), content);
    m_addClass->setSymbolName(u"plus"_s);
    connect(m_addClass, &QAbstractButton::clicked, m_model.get(), &TimetableEditorModel::addClass);
    header->addWidget(m_addClass);
    list->addLayout(header);

    QLabel *help = makePlainTextLabel(
        bilingualText(u"上课周：不填 = 整个学期每周都上；1-16 = 第 1 到 16 周；1-8, 10 = 第 1 到 8 周和第 10 周。"_s,
                      u"Weeks: leave blank = every week of the term; 1-16 = weeks 1 to 16; 1-8, 10 = weeks 1 to 8 "
                      u"and week 10."_s),
        11.5, FontWeight::regular, secondaryTextColor(), content);
    help->setWordWrap(true);
    list->addWidget(help);

    // A layout of its own, so rebuildList() can append notices without working out where they
    // belong among the other rows.
    m_noticesLayout = new QVBoxLayout;
    m_noticesLayout->setSpacing(12);
    list->addLayout(m_noticesLayout);
    m_empty = makePlainTextLabel(bilingualText(u"还没有课程，点「添加课程」"_s, u"No classes yet. Tap Add Class."_s), 13,
                                 FontWeight::regular, secondaryTextColor(), content);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 20, 0, 20);
    list->addWidget(m_empty);
    // Holds nothing but class entries and, during a motion, their spacers. placeEntries() empties
    // it whole, so no other widget may be added here.
    m_listLayout = new QVBoxLayout;
    m_listLayout->setSpacing(10);
    list->addLayout(m_listLayout);

    m_deleteTimetable = new StyledButton(std::make_unique<detail::DeleteStyle>(),
                                         bilingualText(u"删除整个课表"_s, u"Delete Entire Timetable"_s), content);
    m_deleteTimetable->setSymbolName(u"trash"_s);
    connect(m_deleteTimetable, &QAbstractButton::clicked, m_model.get(), &TimetableEditorModel::deleteTimetable);
    list->addSpacing(6);
    list->addWidget(m_deleteTimetable);
    // Takes up the height left over when the content is shorter than the viewport, so the rows
    // stay at the top.
    list->addStretch();

    // The footer already connects Cancel to reject(). Save goes to the model instead, and the
    // sheet closes only when the model emits dismissRequested.
    column->addLayout(makeTimetableFooter(this, bilingualText(u"保存课表"_s, u"Save Timetable"_s), m_cancel, m_save));
    connect(m_save, &QAbstractButton::clicked, m_model.get(), &TimetableEditorModel::save);

    new SnackbarHost(false, this);

    // One animation from 0 to 1 drives all entries of a change together, so the spacers and the
    // fades stay in step.
    m_entryAnimation = new SpringAnimation(this);
    m_entryAnimation->setSpring(standardSpring());
    connect(m_entryAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyEntryMotion(value.toReal()); });
    connect(m_entryAnimation, &QAbstractAnimation::finished, this, &TimetableEditorSheet::finishEntryMotion);

    connect(m_model.get(), &TimetableEditorModel::changed, this, &TimetableEditorSheet::sync);
    connect(m_model.get(), &TimetableEditorModel::dismissRequested, this, &QDialog::accept);
    // The same choice of store as in syncDeleteButton(): the one given in the services, or else
    // the shared one. The two must agree, or the button would follow the signals of one store and
    // read the other.
    TimetableStore *store = m_model->services().store ? m_model->services().store : &TimetableStore::shared();
    connect(store, &TimetableStore::timetableChanged, this, &TimetableEditorSheet::syncDeleteButton);
    syncDeleteButton();
    // The sheet is not visible yet, so the first entries are placed without motion.
    sync();
}

// The model is a member and is destroyed before the child widgets, which the base class deletes
// later. Whatever may still call the model therefore has to happen in this body.
TimetableEditorSheet::~TimetableEditorSheet()
{
    // Hidden while whole: a field losing the keyboard reports what was typed into it to this sheet.
    hide();
    // Gone with its window, never closed: its own Undo toast goes all the same.
    if (!m_closed)
        m_model->sheetClosed();
}

// Returns null when all classes are closed.
TimetableClassCard *TimetableEditorSheet::openCard() const
{
    for (QWidget *entry : m_entries) {
        if (auto *card = qobject_cast<TimetableClassCard *>(entry))
            return card;
    }
    return nullptr;
}

// Shown only when an existing timetable is edited and the store still holds one, so the button
// goes if the timetable is removed while the sheet is open.
void TimetableEditorSheet::syncDeleteButton()
{
    TimetableStore &store = m_model->services().store ? *m_model->services().store : TimetableStore::shared();
    m_deleteTimetable->setVisible(!m_model->isNew() && store.timetable().has_value());
}

// Runs on every change of the model, so the cheap texts are always set again, while the list is
// rebuilt only for a change of structure. Typing that leaves the ids, the open class and the
// duplicate pairs alone does not touch the entries.
void TimetableEditorSheet::sync()
{
    const Timetable &t = m_model->t();
    const QString count = QString::number(t.courses.size());
    m_classesHeader->setText(bilingualText(u"课程（"_s + count + u"）"_s, LocalizedText(u"Classes (%@)"_s, {count})));
    const QString weeks = QString::number(m_model->weekCount());
    m_weekNote->setText(bilingualText(u"第 1 周 = 第一天所在的那一周（从周一算），共 "_s + weeks + u" 周"_s,
                                      LocalizedText(u"Week 1 is the week of the first day (from Monday) · %@ weeks"_s,
                                                    {weeks})));
    m_empty->setVisible(t.courses.isEmpty());
    // Class ids in order, then the open id or nothing, then the pairs. Classes A and B with B open
    // and no duplicates give A|B|B, and closing B gives A|B| followed by nothing, which differs
    // and so rebuilds.
    QStringList structure;
    for (const TimetableCourse &course : t.courses)
        structure.append(course.id.toString());
    structure.append(m_model->expanded() ? m_model->expanded()->toString() : QString());
    const QList<TimetableEditorModel::DuplicatePair> pairs = m_model->duplicatePairs();
    for (const TimetableEditorModel::DuplicatePair &pair : pairs) {
        // Either class of a pair may not be found, and an empty title then stands in. The titles
        // are part of the signature so that renaming a class in a pair makes its notice anew.
        const TimetableCourse *kept = m_model->classWithID(pair.keep);
        const TimetableCourse *dropped = m_model->classWithID(pair.drop);
        structure.append(pair.keep.toString() + pair.drop.toString() + (kept ? kept->title : QString()) + u'\n'
                         + (dropped ? dropped->title : QString()));
    }
    const QString signature = structure.join(u'|');
    if (signature != m_shownStructure) {
        // Stored before the rebuild, so a sync() with the same structure that arrives during it
        // does not start another one.
        m_shownStructure = signature;
        rebuildList();
    }
}

// Notices are all made again, while class entries are matched and reused. Ownership of each new
// widget lies with the scrolled content.
void TimetableEditorSheet::rebuildList()
{
    namespace detail = timetable_editor_sheet_detail;
    // A notice or row may be the sender of the click that led here: it goes once the click is over.
    for (TimetableDuplicateNotice *notice : std::as_const(m_notices)) {
        // Hidden at once because deleteLater() acts only when control is back in the event loop,
        // and until then the old notice would show beside the new ones.
        notice->hide();
        notice->deleteLater();
    }
    m_notices.clear();
    for (const TimetableEditorModel::DuplicatePair &pair : m_model->duplicatePairs()) {
        auto *notice = new TimetableDuplicateNotice(*m_model, pair, m_scroll->widget());
        m_noticesLayout->addWidget(notice);
        notice->show();
        m_notices.append(notice);
    }
    // A running motion has to end before the entries are compared. Its spacers sit in
    // m_listLayout, which placeEntries() empties and deletes, and m_entryMotions would be left
    // pointing at them.
    finishEntryMotion();
    // An entry stays while its class is listed in the same form; the open card keeps its fields and their focus.
    QHash<QString, QWidget *> shown;
    for (QWidget *entry : std::as_const(m_entries))
        shown.insert(detail::entryKey(entry), entry);
    const std::optional<QUuid> expanded = m_model->expanded();
    QList<QWidget *> entries;
    QList<QWidget *> kept;
    for (const TimetableCourse &course : m_model->classes()) {
        const bool open = expanded && course.id == *expanded;
        // take() removes the match, so one widget is never handed out twice. With A shown as a row
        // and now open, the key for A as a card is missing and a new card is made.
        QWidget *entry = shown.take(detail::entryKey(course.id, open));
        if (entry)
            kept.append(entry);
        else if (open)
            entry = new TimetableClassCard(*m_model, course.id, m_scroll->widget());
        else
            entry = new TimetableClassSummaryRow(*m_model, course.id, m_scroll->widget());
        // The id by which entryKey(), placeEntries() and scrollToFocus() find the entry again.
        entry->setObjectName(course.id.toString());
        entries.append(entry);
    }
    placeEntries(entries, kept);
}

// Works in stages: find what goes, save the keyboard focus, empty the layout, then either fill it
// directly or build a sequence in which a spacer stands for each entry that moves. The kept list
// must be a subset of both the old entries and the new ones.
void TimetableEditorSheet::placeEntries(const QList<QWidget *> &entries, const QList<QWidget *> &kept)
{
    namespace detail = timetable_editor_sheet_detail;
    const QList<QWidget *> before = m_entries;
    m_entries = entries;
    // Taken before the list is emptied, which forgets where it was laid out.
    const int width = m_listLayout->geometry().width();
    // Deletes the layout items only. The widgets remain children of the scrolled content and are
    // added again or sent away below.
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    QList<QWidget *> going;
    for (QWidget *entry : before) {
        if (!kept.contains(entry))
            going.append(entry);
    }
    // A closed card held the keyboard focus (the field last typed in, or its own close button). Hidden, it would
    // pass the focus on as Tab does, to the timetable's name with all its text selected, where the next key typed
    // replaces it: the class's closed row takes the focus instead.
    QWidget *heir = nullptr;
    // The heir is found only if the focus lies in an entry that goes and the same class comes back
    // as a closed row. A removed class, or a row that opens into a card, leaves it null and the
    // focus is not touched.
    if (QWidget *focused = QApplication::focusWidget()) {
        for (QWidget *entry : std::as_const(going)) {
            if (entry != focused && !entry->isAncestorOf(focused))
                continue;
            for (QWidget *coming : entries) {
                if (coming->objectName() == entry->objectName() && qobject_cast<TimetableClassSummaryRow *>(coming))
                    heir = coming;
            }
        }
    }
    // The sheet itself holds the focus while the old entry is hidden, so hiding it passes the
    // focus to no other field.
    if (heir)
        setFocus(Qt::OtherFocusReason);
    // Runs at either way out of this method, once the row has been shown.
    const auto handFocus = qScopeGuard([heir] {
        if (heir)
            heir->setFocus(Qt::OtherFocusReason);
    });
    // The width must be known because the height of a coming entry is measured against it. A mere
    // change of order has nothing coming or going and is placed without motion.
    const bool moving = !ReduceMotion::shared().isOn() && isVisible() && width > 0
        && (!going.isEmpty() || kept.size() != entries.size());
    if (!moving) {
        for (QWidget *entry : std::as_const(going)) {
            entry->hide();
            entry->deleteLater();
        }
        for (QWidget *entry : entries) {
            m_listLayout->addWidget(entry);
            entry->show();
        }
        return;
    }
    // A gone entry is drawn where it stood, in front of the entry of the next class still listed (its own, when
    // only its form changed), or at the end.
    QHash<QString, QList<int>> goingBefore;
    QList<int> goingLast;
    // Looks from the gone entry onwards for the first class still listed. With A, B, C, D before
    // and A, D now, B and C both anchor to D, giving A, B, C, D with B and C as going. A card that
    // became a row finds its own id at once and is drawn just before that row.
    for (int i = 0; i < before.size(); ++i) {
        if (!going.contains(before[i]))
            continue;
        QString anchor;
        for (int j = i; j < before.size() && anchor.isEmpty(); ++j) {
            const QString id = before[j]->objectName();
            for (QWidget *entry : entries) {
                if (entry->objectName() == id)
                    anchor = id;
            }
        }
        (anchor.isEmpty() ? goingLast : goingBefore[anchor]).append(i);
    }
    const int spacing = m_listLayout->spacing();
    QList<std::pair<QWidget *, int>> sequence; // an entry in the layout, or a coming (1) or going (-1) one
    const auto addGoing = [&](const QList<int> &indexes) {
        for (int i : indexes)
            sequence.append({before[i], -1});
    };
    for (QWidget *entry : entries) {
        addGoing(goingBefore.value(entry->objectName()));
        sequence.append({entry, kept.contains(entry) ? 0 : 1});
    }
    addGoing(goingLast);
    // Where a list without a staying entry has none between, the last coming and the last going one bring none.
    int lastComing = -1;
    // The last one of each kind is noted separately, since the coming and the going entries each
    // make up a list of their own when nothing stays.
    int lastGoing = -1;
    for (int i = 0; i < sequence.size(); ++i) {
        if (sequence[i].second > 0)
            lastComing = i;
        else if (sequence[i].second < 0)
            lastGoing = i;
    }
    for (int i = 0; i < sequence.size(); ++i) {
        auto [entry, kind] = sequence[i];
        if (kind == 0) {
            m_listLayout->addWidget(entry);
            continue;
        }
        // Whether an entry stays anywhere before or after this one, not only next to it, since
        // spacers between them do not count.
        bool stayingBefore = false;
        bool stayingAfter = false;
        for (int j = 0; j < sequence.size(); ++j) {
            if (sequence[j].second == 0)
                (j < i ? stayingBefore : stayingAfter) = true;
        }
        EntryMotion motion;
        motion.coming = kind > 0;
        motion.spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // Qt's box layouts put no spacing round a spacer, so each spacer has to carry the list
        // spacing of its entry itself.
        m_listLayout->addItem(motion.spacer);
        const bool last = i == (motion.coming ? lastComing : lastGoing);
        motion.spacing = (stayingBefore || stayingAfter || !last) ? spacing : 0;
        // After the last staying entry the layout adds no gap, so the spacing the spacer carries
        // has to lie above the drawn entry. In the other cases it lies below, towards the next
        // one.
        motion.top = stayingBefore && !stayingAfter ? spacing : 0;
        if (motion.coming) {
            motion.entry = entry;
            entry->show();
            // Measured against the width saved earlier, since the entry is outside the layout and
            // has not been sized yet.
            motion.height = entry->hasHeightForWidth() ? entry->heightForWidth(width) : entry->sizeHint().height();
            motion.layer = new detail::EntryLayer(QPixmap(), m_scroll->widget());
        } else {
            motion.height = entry->height();
            // Height and picture are taken while the entry still stands as it was laid out; hiding
            // it and its deferred deletion come after.
            motion.layer = new detail::EntryLayer(entry->grab(), m_scroll->widget());
            entry->hide();
            entry->deleteLater();
        }
        motion.layer->show();
        m_entryMotions.append(motion);
    }
    // What comes or goes is drawn under the entries that make room or close up over it.
    for (const EntryMotion &motion : std::as_const(m_entryMotions)) {
        // The layer is lowered first and its entry after it, so the entry ends up directly beneath
        // its veil and both lie under the staying entries.
        motion.layer->lower();
        if (motion.entry)
            motion.entry->lower();
    }
    // Puts everything at its starting place now, so no frame shows a coming entry at full strength
    // before the spring begins.
    applyEntryMotion(0);
    m_entryAnimation->animate(0.0, 1.0);
}

// Needs two passes: all spacers get their size first, and only after the layout has run are their
// places read. With a height of 60 and a spacing of 10, a coming entry's spacer is 0 tall at
// progress 0, 35 at one half and 70 at 1; a going one runs the other way.
void TimetableEditorSheet::applyEntryMotion(qreal progress)
{
    namespace detail = timetable_editor_sheet_detail;
    for (const EntryMotion &motion : std::as_const(m_entryMotions)) {
        const qreal share = motion.coming ? progress : 1 - progress;
        motion.spacer->changeSize(0, qRound((motion.height + motion.spacing) * share), QSizePolicy::Minimum,
                                  QSizePolicy::Fixed);
    }
    // A spacer already in a layout may change its size without the layout noticing, so the cached
    // sizes are dropped by hand.
    m_listLayout->invalidate();
    // Laid out now, not at the next turn, so every frame draws the entries where the spring has them.
    QWidget *content = m_scroll->widget();
    const int height = content->hasHeightForWidth() ? content->heightForWidth(content->width())
                                                    : content->sizeHint().height();
    // Never shorter than the viewport, as the resizable scroll area keeps it too.
    content->resize(content->width(), std::max(height, m_scroll->viewport()->height()));
    content->layout()->activate();
    for (const EntryMotion &motion : std::as_const(m_entryMotions)) {
        const QRect place = motion.spacer->geometry();
        // Drawn at full height even while the spacer is shorter; what reaches beyond it lies under
        // the entries that follow.
        const QRect drawn(place.x(), place.y() + motion.top, place.width(), motion.height);
        if (motion.entry)
            motion.entry->setGeometry(drawn);
        motion.layer->setGeometry(drawn);
        // The veil over a coming entry thins as a gone entry's picture fades.
        static_cast<detail::EntryLayer *>(motion.layer)->setAmount(1 - progress);
    }
}

// Called when the spring ends and also by rebuildList() in the middle of one. Entries come out
// where the last frame has them, since a spacer of 70 gives way to a widget of 60 and the layout's
// own gap of 10.
void TimetableEditorSheet::finishEntryMotion()
{
    if (m_entryMotions.isEmpty())
        return;
    m_entryAnimation->stop();
    // The member is emptied first, so a call that comes back in here returns at once and
    // listMoving() is already false.
    const QList<EntryMotion> motions = std::exchange(m_entryMotions, {});
    for (const EntryMotion &motion : motions) {
        // Looked up afresh for each motion, because removing the spacer of a gone entry shifts the
        // ones after it.
        const int index = m_listLayout->indexOf(motion.spacer);
        delete m_listLayout->takeAt(index);
        if (motion.entry)
            m_listLayout->insertWidget(index, motion.entry);
        // Can be deleted directly: a layer takes no mouse events, so it is never the sender of a
        // click being handled.
        delete motion.layer;
    }
}

// Does nothing if the model names no class or the class is not in the list.
void TimetableEditorSheet::scrollToFocus()
{
    const std::optional<QUuid> focus = m_model->focus();
    if (!focus)
        return;
    for (QWidget *entry : std::as_const(m_entries)) {
        if (entry->objectName() == focus->toString()) {
            // Brings the layout up to date so that y() is the entry's real place. The scroll bar
            // limits the value to its range, so an entry near the end may not reach the top.
            m_scroll->widget()->adjustSize();
            m_scroll->verticalScrollBar()->setValue(entry->y());
            return;
        }
    }
}

void TimetableEditorSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_focusScrolled)
        return;
    // Set at the first show even without a class to focus, so showing the sheet again never moves
    // a list the user has scrolled.
    m_focusScrolled = true;
    if (m_model->focus())
        m_focusCall = Clock::shared().callAfter(kFocusDelay, this, [this] { scrollToFocus(); });
}

// Return and Escape go to the footer buttons before QDialog can apply its own handling; all other
// keys pass on to it.
void TimetableEditorSheet::keyPressEvent(QKeyEvent *event)
{
    if (!pressTimetableSheetKey(event, m_save, m_cancel))
        QDialog::keyPressEvent(event);
}

// accept() and reject() both end here, which makes it the one place to tell the model. The flag is
// set before the call, so neither a second done() nor the destructor repeats it.
void TimetableEditorSheet::done(int result)
{
    // However the sheet closes, its own Undo toast goes with it.
    if (!m_closed) {
        m_closed = true;
        m_model->sheetClosed();
    }
    QDialog::done(result);
}

} // namespace pelko
