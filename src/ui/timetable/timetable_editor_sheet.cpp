#include "ui/timetable/timetable_editor_sheet.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "timetable/timetable_store.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/timetable_class_card.h"
#include "ui/timetable/timetable_class_summary_row.h"
#include "ui/timetable/timetable_duplicate_notice.h"
#include "ui/timetable/timetable_editor_widgets.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_editor_sheet_detail {

constexpr QRgb kRed = 0xFFFF3B30;

// Delete Entire Timetable: red text on a panel, the full width.
class DeleteStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::medium}; }
    std::optional<qreal> height() const override { return 36; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        QColor red = QColor::fromRgba(kRed);
        red.setAlphaF(0.85f);
        return red;
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        QPainterPath shape;
        shape.addRoundedRect(rect, 14, 14);
        painter.fillPath(shape, themePanelFill().color());
    }
};

} // namespace timetable_editor_sheet_detail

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

    QVBoxLayout *list = nullptr;
    m_scroll = makeTimetableScrollList(this, QMargins(2, 0, 2, 0), 12, list);
    QWidget *content = m_scroll->widget();
    column->addWidget(m_scroll, 1);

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
    connect(m_lastDay, &QDateEdit::dateChanged, this,
            [this](const QDate &day) { m_model->setTermEnd(timetableDayStart(day)); });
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

    m_noticesLayout = new QVBoxLayout;
    m_noticesLayout->setSpacing(12);
    list->addLayout(m_noticesLayout);
    m_empty = makePlainTextLabel(bilingualText(u"还没有课程，点「添加课程」"_s, u"No classes yet. Tap Add Class."_s), 13,
                                 FontWeight::regular, secondaryTextColor(), content);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 20, 0, 20);
    list->addWidget(m_empty);
    m_listLayout = new QVBoxLayout;
    m_listLayout->setSpacing(10);
    list->addLayout(m_listLayout);

    m_deleteTimetable = new StyledButton(std::make_unique<detail::DeleteStyle>(),
                                         bilingualText(u"删除整个课表"_s, u"Delete Entire Timetable"_s), content);
    m_deleteTimetable->setSymbolName(u"trash"_s);
    connect(m_deleteTimetable, &QAbstractButton::clicked, m_model.get(), &TimetableEditorModel::deleteTimetable);
    list->addSpacing(6);
    list->addWidget(m_deleteTimetable);
    list->addStretch();

    column->addLayout(makeTimetableFooter(this, bilingualText(u"保存课表"_s, u"Save Timetable"_s), m_cancel, m_save));
    connect(m_save, &QAbstractButton::clicked, m_model.get(), &TimetableEditorModel::save);

    new SnackbarHost(false, this);

    connect(m_model.get(), &TimetableEditorModel::changed, this, &TimetableEditorSheet::sync);
    connect(m_model.get(), &TimetableEditorModel::dismissRequested, this, &QDialog::accept);
    TimetableStore *store = m_model->services().store ? m_model->services().store : &TimetableStore::shared();
    connect(store, &TimetableStore::timetableChanged, this, &TimetableEditorSheet::syncDeleteButton);
    syncDeleteButton();
    sync();
}

TimetableEditorSheet::~TimetableEditorSheet()
{
    // Gone with its window, never closed: its own Undo toast goes all the same.
    if (!m_closed)
        m_model->sheetClosed();
}

TimetableClassCard *TimetableEditorSheet::openCard() const
{
    for (QWidget *entry : m_entries) {
        if (auto *card = qobject_cast<TimetableClassCard *>(entry))
            return card;
    }
    return nullptr;
}

void TimetableEditorSheet::syncDeleteButton()
{
    TimetableStore &store = m_model->services().store ? *m_model->services().store : TimetableStore::shared();
    m_deleteTimetable->setVisible(!m_model->isNew() && store.timetable().has_value());
}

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
    QStringList structure;
    for (const TimetableCourse &course : t.courses)
        structure.append(course.id.toString());
    structure.append(m_model->expanded() ? m_model->expanded()->toString() : QString());
    const QList<TimetableEditorModel::DuplicatePair> pairs = m_model->duplicatePairs();
    for (const TimetableEditorModel::DuplicatePair &pair : pairs) {
        const TimetableCourse *kept = m_model->classWithID(pair.keep);
        const TimetableCourse *dropped = m_model->classWithID(pair.drop);
        structure.append(pair.keep.toString() + pair.drop.toString() + (kept ? kept->title : QString()) + u'\n'
                         + (dropped ? dropped->title : QString()));
    }
    const QString signature = structure.join(u'|');
    if (signature != m_shownStructure) {
        m_shownStructure = signature;
        rebuildList();
    }
}

void TimetableEditorSheet::rebuildList()
{
    // The open card may hold the focus; it goes with the card only when the card itself goes.
    TimetableClassCard *previousCard = openCard();
    const std::optional<QUuid> expanded = m_model->expanded();
    const bool keepCard = previousCard && expanded && previousCard->classID() == *expanded;
    // A notice or row may be the sender of the click that led here: it goes once the click is over.
    for (TimetableDuplicateNotice *notice : std::as_const(m_notices)) {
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
    for (QWidget *entry : std::as_const(m_entries)) {
        m_listLayout->removeWidget(entry);
        if (!(keepCard && entry == previousCard)) {
            entry->hide();
            entry->deleteLater();
        }
    }
    m_entries.clear();
    for (const TimetableCourse &course : m_model->classes()) {
        QWidget *entry = nullptr;
        if (expanded && course.id == *expanded)
            entry = keepCard ? static_cast<QWidget *>(previousCard)
                             : new TimetableClassCard(*m_model, course.id, m_scroll->widget());
        else
            entry = new TimetableClassSummaryRow(*m_model, course.id, m_scroll->widget());
        entry->setObjectName(course.id.toString());
        m_listLayout->addWidget(entry);
        entry->show();
        m_entries.append(entry);
    }
}

void TimetableEditorSheet::scrollToFocus()
{
    const std::optional<QUuid> focus = m_model->focus();
    if (!focus)
        return;
    for (QWidget *entry : std::as_const(m_entries)) {
        if (entry->objectName() == focus->toString()) {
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
    m_focusScrolled = true;
    if (m_model->focus())
        m_focusCall = Clock::shared().callAfter(kFocusDelay, this, [this] { scrollToFocus(); });
}

void TimetableEditorSheet::keyPressEvent(QKeyEvent *event)
{
    if (!pressTimetableSheetKey(event, m_save, m_cancel))
        QDialog::keyPressEvent(event);
}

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
