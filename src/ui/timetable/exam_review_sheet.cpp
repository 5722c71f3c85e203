/*
 * Lets the user check, correct, add and delete a list of exams before they become events. The
 * sheet edits its own list, m_items, and shows one card per exam; a card's fields find their exam
 * by id and write into that list as the user edits. Adding, deleting and undoing change the list
 * and then rebuild every card from it, while the time switch updates its card in place. Confirming
 * hands the list to the import centre, closes the sheet and, if exams were added, offers an undo
 * that can outlive it.
 */
#include "ui/timetable/exam_review_sheet.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/date.h"
#include "core/snackbar_center.h"
#include "timetable/import/timetable_import_center.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/timetable_editor_widgets.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace exam_review_sheet_detail {

constexpr QRgb kRed = 0xFFFF3B30;

// A row of a card: a secondary-coloured symbol in a 20-point-wide frame, then the row's own views.
QHBoxLayout *symbolRow(const QString &symbol, QWidget *parent)
{
    // The layout has no parent yet; the caller's addLayout gives it one, while the symbol already
    // belongs to the parent passed in.
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new TimetableSymbolView(symbol, 20, 14, [] { return secondaryTextColor().color(); }, parent));
    return row;
}

} // namespace exam_review_sheet_detail

QString timetableImportKindTitle(TimetableImporter::Kind kind)
{
    switch (kind.value()) {
    case TimetableImporter::Kind::classes:
        return bilingualText(u"上课时间表"_s, u"Class Schedule"_s);
    case TimetableImporter::Kind::exams:
        return bilingualText(u"考试安排"_s, u"Exam Schedule"_s);
    case TimetableImporter::Kind::finals:
        return bilingualText(u"期末考试"_s, u"Final Exams"_s);
    }
    return QString();
}

// The items are copied, so cancelling leaves the caller's list as it was. Without a center the
// shared one is used.
ExamReviewSheet::ExamReviewSheet(Kind kind, bool usedAI, const QList<ExamItem> &items, TimetableImportCenter *center,
                                 QWidget *parent)
    : QDialog(parent, Qt::Sheet)
    , m_kind(kind)
    , m_usedAI(usedAI)
    , m_items(items)
    , m_center(center ? center : &TimetableImportCenter::shared())
{
    setUpTimetableSheet(this, u"ExamReviewSheet"_s, QSize(kWidth, kHeight));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // The kind's Chinese title follows "核对" directly.
    const QString kindTitle = timetableImportKindTitle(kind);
    m_title = makePlainTextLabel(bilingualText(u"核对"_s + kindTitle, LocalizedText(u"Review %@"_s, {kindTitle})), 17,
                                 FontWeight::semibold, primaryTextColor(), this);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);

    // Filled in by makeTimetableScrollList with the layout inside the scroll area; the widgets
    // added to it are made with the scroll area's content widget as parent.
    QVBoxLayout *list = nullptr;
    m_scroll = makeTimetableScrollList(this, QMargins(2, 0, 2, 0), 12, list);
    QWidget *content = m_scroll->widget();
    column->addWidget(m_scroll, 1);

    if (usedAI) {
        m_aiNotice = makeTimetableAINotice(bilingualText(u"AI 识别可能有错，请核对每场考试的名称、日期和时间。"_s,
                                                         u"AI can make mistakes. Check each exam’s name, date and time."_s),
                                           content);
        m_aiNotice->setObjectName(u"AINotice"_s);
        list->addWidget(m_aiNotice);
    }
    QLabel *note = makePlainTextLabel(
        bilingualText(u"保存后每场考试会加进 Events，默认提前 1 天提醒；开了「同步到日历」也会进日历。"_s,
                      u"Each exam is added to Events with an alert 1 day before; if Calendar sync is on, it goes "
                      u"into your calendar too."_s),
        12, FontWeight::regular, secondaryTextColor(), content);
    note->setWordWrap(true);
    list->addWidget(note);

    auto *header = new QHBoxLayout;
    m_count = makePlainTextLabel(QString(), 15, FontWeight::bold, primaryTextColor(), content);
    header->addWidget(m_count);
    header->addStretch();
    m_addExam = makeTimetableTextButton(bilingualText(u"添加考试"_s, u"Add Exam"_s), 13, FontWeight::semibold,
                                        themeBrandColor(), content);
    m_addExam->setSymbolName(u"plus"_s);
    connect(m_addExam, &QAbstractButton::clicked, this, &ExamReviewSheet::addExam);
    header->addWidget(m_addExam);
    list->addLayout(header);

    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(12);
    list->addLayout(m_cardsLayout);
    list->addStretch();

    column->addLayout(makeTimetableFooter(this, bilingualText(u"加进 Events"_s, u"Add to Events"_s), m_cancel,
                                          m_addToEvents));
    connect(m_addToEvents, &QAbstractButton::clicked, this, &ExamReviewSheet::addToEvents);

    new SnackbarHost(false, this);
    // Runs last because it needs the count label, the card layout and the scroll area made above.
    rebuildCards();
}

ExamReviewSheet::~ExamReviewSheet()
{
    // Hidden while whole: a field losing the keyboard reports what was typed into it to this sheet.
    hide();
    // Gone with its window without closing: a deletion can no longer be undone all the same.
    if (!m_closed)
        SnackbarCenter::shared().dismiss(m_undoSnack);
}

// Gives the exam with this id, or null once it was deleted. The pointer goes into m_items and
// holds only until the list changes, so handlers look the exam up at every edit instead of keeping
// it.
ExamReviewSheet::ExamItem *ExamReviewSheet::item(const QUuid &id)
{
    for (ExamItem &exam : m_items) {
        if (exam.id == id)
            return &exam;
    }
    return nullptr;
}

void ExamReviewSheet::addExam()
{
    ExamItem exam;
    // A new exam starts on the day of the last one in the list, edits to that day included; an
    // empty list gives today.
    exam.day = m_items.isEmpty() ? Calendar::current().startOfDay(Date::now()) : m_items.last().day;
    m_items.append(exam);
    rebuildCards();
}

void ExamReviewSheet::deleteExam(const QUuid &id)
{
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&id](const ExamItem &exam) { return exam.id == id; });
    if (found == m_items.cend())
        return;
    // Index and copy are taken before the removal, which invalidates the iterator. If index 2 was
    // noted and only one exam is left by the time of the undo, min(2, 1) puts the exam back at
    // index 1.
    const qsizetype position = found - m_items.cbegin();
    const ExamItem copy = *found;
    m_items.removeIf([&id](const ExamItem &exam) { return exam.id == id; });
    rebuildCards();
    // The toast can outlive the sheet, so its action holds a guarded pointer that turns null with
    // the sheet.
    QPointer<ExamReviewSheet> self(this);
    SnackbarCenter &toasts = SnackbarCenter::shared();
    toasts.show(bilingualText(u"已删除这场考试"_s, u"Exam deleted"_s),
                [self, copy, position] {
                    if (!self)
                        return;
                    // Back in its place, or at the end when the list has become shorter than that.
                    self->m_items.insert(std::min(position, self->m_items.size()), copy);
                    self->rebuildCards();
                },
                kToastSeconds);
    // The id is read after show, so it is that of the toast then current; with no current toast an
    // earlier id is cleared.
    m_undoSnack = toasts.current() ? std::optional(toasts.current()->id) : std::nullopt;
}

// Adds the exams, closes, then shows the toast, and the order matters: accept runs done, which
// dismisses the deletion toast, so the new toast comes only afterwards.
void ExamReviewSheet::addToEvents()
{
    // The centre's own rule: trimmed names, nameless exams and same-title-same-day events skipped.
    QPointer<TimetableImportCenter> center = m_center;
    // A null centre adds nothing, and the sheet still closes, without a toast. The undo below uses
    // the local guarded copy, since it may run after the sheet is gone.
    const QList<QUuid> added = center ? center->addExamEvents(m_items, m_kind) : QList<QUuid>();
    accept();
    if (added.isEmpty())
        return;
    const QString number = QString::number(added.size());
    SnackbarCenter::shared().show(bilingualCountText(added.size(), u"已把 "_s + number + u" 场考试加进 Events"_s,
                                                     u"Added 1 exam to Events"_s,
                                                     LocalizedText(u"Added %@ exams to Events"_s, {number})),
                                  [center, added] {
                                      if (center)
                                          center->undoExams(added);
                                  },
                                  kToastSeconds);
}

// Discards the cards and makes new ones from m_items. What the user typed survives because the
// fields write into the list at each edit; focus and cursor position do not carry over.
void ExamReviewSheet::rebuildCards()
{
    const QString count = QString::number(m_items.size());
    m_count->setText(bilingualText(u"考试（"_s + count + u"）"_s, LocalizedText(u"Exams (%@)"_s, {count})));
    for (const Card &card : std::as_const(m_cards)) {
        m_cardsLayout->removeWidget(card.widget);
        // The card may hold the button whose click led here: it goes once the click is over.
        card.widget->hide();
        card.widget->deleteLater();
    }
    m_cards.clear();
    for (const ExamItem &exam : std::as_const(m_items)) {
        Card card = makeCard(exam);
        m_cardsLayout->addWidget(card.widget);
        card.widget->show();
        m_cards.append(card);
    }
}

ExamReviewSheet::Card ExamReviewSheet::makeCard(const ExamItem &exam)
{
    namespace detail = exam_review_sheet_detail;
    Card card;
    card.id = exam.id;
    QWidget *content = m_scroll->widget();
    card.widget = new TimetablePanel([] { return themePanelFill().color(); }, 16, content);
    card.widget->setObjectName(exam.id.toString());
    auto *rows = new QVBoxLayout(card.widget);
    rows->setContentsMargins(14, 14, 14, 14);
    rows->setSpacing(10);
    // The handlers capture the id by value, since a reference to the exam would not survive
    // changes to the list. An edit arriving for an exam already deleted finds null and is dropped.
    const QUuid id = exam.id;

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    card.name = makeTimetableField(bilingualText(u"考试名称，例如：高等数学 期末"_s, u"Exam name, e.g. Calculus Final"_s),
                                   16, FontWeight::semibold, card.widget);
    // textEdited fires for the user's typing and not for setText, so filling the field below does
    // not write back.
    connect(card.name, &QLineEdit::textEdited, this, [this, id](const QString &text) {
        if (ExamItem *edited = item(id))
            edited->title = text;
    });
    nameRow->addWidget(card.name, 1);
    card.remove = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), card.widget);
    card.remove->setSymbolName(u"minus.circle.fill"_s);
    card.remove->setFont(appFont(18, FontWeight::regular));
    QColor red = QColor::fromRgba(detail::kRed);
    red.setAlphaF(0.85f);
    QPalette removePalette = card.remove->palette();
    removePalette.setColor(QPalette::ButtonText, red);
    removePalette.setColor(QPalette::WindowText, red);
    card.remove->setPalette(removePalette);
    card.remove->setAccessibleName(bilingualText(u"删除这场考试"_s, u"Delete Exam"_s));
    card.remove->setToolTip(card.remove->accessibleName());
    connect(card.remove, &QAbstractButton::clicked, this, [this, id] { deleteExam(id); });
    nameRow->addWidget(card.remove);
    rows->addLayout(nameRow);

    auto *dayRow = new QHBoxLayout;
    dayRow->setSpacing(10);
    card.day = makeTimetableDayEdit(card.widget);
    card.day->setAccessibleName(bilingualText(u"考试日期"_s, u"Exam date"_s));
    connect(card.day, &QDateEdit::dateChanged, this, [this, id](const QDate &day) {
        if (ExamItem *edited = item(id))
            edited->day = timetableDayStart(day);
    });
    dayRow->addWidget(card.day);
    dayRow->addStretch();
    card.timeSwitch = new ElasticSwitch(bilingualText(u"具体时间"_s, u"Time"_s), card.widget);
    card.timeSwitch->setCheckable(true);
    // Only a change made outside syncCard reaches setTimed, as syncCard blocks the switch's
    // signals while it sets the state.
    connect(card.timeSwitch, &QAbstractButton::toggled, this, [this, id](bool on) { setTimed(id, on); });
    dayRow->addWidget(card.timeSwitch);
    rows->addLayout(dayRow);

    // Both time editors sit in one widget so that syncCard can hide or show them with a single
    // call.
    card.timeRow = new QWidget(card.widget);
    auto *timeRow = new QHBoxLayout(card.timeRow);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(10);
    timeRow->addWidget(new TimetableSymbolView(u"clock"_s, 20, 14, [] { return secondaryTextColor().color(); },
                                               card.timeRow));
    card.start = makeTimetableTimeEdit(card.timeRow);
    card.end = makeTimetableTimeEdit(card.timeRow);
    card.start->setAccessibleName(bilingualText(u"开始时间"_s, u"Start time"_s));
    card.end->setAccessibleName(bilingualText(u"结束时间"_s, u"End time"_s));
    connect(card.start, &QTimeEdit::timeChanged, this, [this, id](const QTime &time) {
        // 9:30 is stored as 9 * 60 + 30 = 570 minutes. An exam without a start is untimed, so the
        // editor's value is ignored.
        if (ExamItem *edited = item(id); edited && edited->start)
            edited->start = time.hour() * 60 + time.minute();
    });
    connect(card.end, &QTimeEdit::timeChanged, this, [this, id](const QTime &time) {
        // The condition is on the start, so this handler gives no end to an untimed exam, yet it
        // can fill in an end where only a start was known.
        if (ExamItem *edited = item(id); edited && edited->start)
            edited->end = time.hour() * 60 + time.minute();
    });
    timeRow->addWidget(card.start);
    timeRow->addWidget(makePlainTextLabel(u"–"_s, 13.5, FontWeight::regular, secondaryTextColor(), card.timeRow));
    timeRow->addWidget(card.end);
    timeRow->addStretch();
    rows->addWidget(card.timeRow);

    QHBoxLayout *locationRow = detail::symbolRow(u"mappin.and.ellipse"_s, card.widget);
    card.location = makeTimetableField(bilingualText(u"地点"_s, u"Location"_s), 13.5, FontWeight::regular, card.widget);
    connect(card.location, &QLineEdit::textEdited, this, [this, id](const QString &text) {
        if (ExamItem *edited = item(id))
            edited->location = text;
    });
    locationRow->addWidget(card.location, 1);
    rows->addLayout(locationRow);

    QHBoxLayout *notesRow = detail::symbolRow(u"text.alignleft"_s, card.widget);
    card.notes = makeTimetableField(
        bilingualText(u"备注，例如座位号、可带的东西"_s, u"Notes, e.g. seat number, what to bring"_s), 13.5,
        FontWeight::regular, card.widget);
    connect(card.notes, &QLineEdit::textEdited, this, [this, id](const QString &text) {
        if (ExamItem *edited = item(id))
            edited->notes = text;
    });
    notesRow->addWidget(card.notes, 1);
    rows->addLayout(notesRow);

    // Texts read from a file go in as plain text: QLineEdit never interprets markup.
    card.name->setText(exam.title);
    card.location->setText(exam.location);
    card.notes->setText(exam.notes);
    // Unlike setText above, setDate does run its handler when it changes the date, which stores
    // the day again as timetableDayStart gives it.
    card.day->setDate(timetableLocalDay(exam.day));
    syncCard(card);
    return card;
}

void ExamReviewSheet::syncCard(const Card &card)
{
    const ExamItem *exam = item(card.id);
    if (!exam)
        return;
    // Without the blocker, showing an exam that starts at 14:00 would toggle the switch, and
    // setTimed would replace its time with the default.
    const QSignalBlocker blockSwitch(card.timeSwitch);
    card.timeSwitch->setChecked(exam->start.has_value());
    card.timeRow->setVisible(exam->start.has_value());
    // Unset times show what turning the switch on gives: 9:00, and the end two hours after the start.
    const int start = exam->start.value_or(kDefaultStart);
    const int end = exam->end.value_or(start + 120);
    // An exam starting at 600 without an end shows 600 + 120 = 720, which is 12:00. The blockers
    // keep that end out of the exam, where it would pass for a chosen one.
    const QSignalBlocker blockStart(card.start);
    const QSignalBlocker blockEnd(card.end);
    card.start->setTime(timetableTimeOfDay(start));
    card.end->setTime(timetableTimeOfDay(end));
}

// Turning the time off forgets it: start and end are cleared together, and turning it on again
// gives the defaults rather than the earlier times.
void ExamReviewSheet::setTimed(const QUuid &id, bool timed)
{
    ExamItem *exam = item(id);
    if (!exam)
        return;
    if (timed) {
        exam->start = kDefaultStart;
        exam->end = kDefaultEnd;
    } else {
        exam->start.reset();
        exam->end.reset();
    }
    for (const Card &card : std::as_const(m_cards)) {
        if (card.id == id)
            syncCard(card);
    }
}

void ExamReviewSheet::keyPressEvent(QKeyEvent *event)
{
    if (!pressTimetableSheetKey(event, m_addToEvents, m_cancel))
        QDialog::keyPressEvent(event);
}

// QDialog's accept and reject both end here, so one override covers confirming and cancelling.
void ExamReviewSheet::done(int result)
{
    // However the sheet closes, the toast of its last deletion goes with it; other toasts stay.
    if (!m_closed) {
        // The flag makes the dismissal happen once and tells the destructor that it is done.
        m_closed = true;
        SnackbarCenter::shared().dismiss(m_undoSnack);
    }
    QDialog::done(result);
}

} // namespace pelko
