/*
 * Collects class timetables and exam lists from photos, files, typed text or manual entry, and
 * turns them into drafts to be reviewed. Picked files are read on a worker thread and handed to
 * the import centre, typed text goes there directly, and manual entry makes a draft without the
 * centre. While the sheet is shown it has a review handler installed in the centre, through which
 * a finished import comes back as a class or exam draft. The rows keep no import state of their
 * own: sync() redraws them from the centre's running kind, stage and failures. The term dates are
 * shared by the imports and the manual class entry, and follow the stored timetable whenever that
 * changes.
 */
#include "ui/timetable/timetable_upload_sheet.h"

#include "account/account_session.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/snackbar_center.h"
#include "import/incoming_files.h"
#include "timetable/import/reply_readers.h"
#include "timetable/timetable_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/timetable/exam_review_sheet.h"
#include "ui/timetable/timetable_editor_model.h"
#include "ui/timetable/timetable_editor_widgets.h"
#include "ui/timetable/timetable_import_state.h"
#include "ui/timetable/timetable_tips_card.h"
#include "ui/timetable/timetable_typing_sheet.h"
#include "ui/timetable/upload_pickers.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

// What the worker read: the sources in order.
struct TimetableUploadSheet::LoadedSources {
    // Sources that could not be read are left out, so the list can be shorter than the pick, or
    // empty.
    QList<TimetableImporter::Source> sources;
};

namespace timetable_upload_sheet_detail {

using Kind = TimetableImporter::Kind;

// A pill of the class row: icon and text in the deep brand colour on a capsule of the brand colour at 12 %, as wide
// as it is given, 36 high; the text shrinks to 0.8 before it is cut. The brand colour itself read at under 3:1 on
// its own tint over the card.
class PillStyle : public ButtonStyle
{
public:
    explicit PillStyle(qreal height) : m_height(height) {}
    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 12; }
    std::optional<qreal> height() const override { return m_height; }
    std::optional<QColor> foreground(const ButtonState &) const override { return themeBrandDeep().color(); }
    // Inert while another kind's import runs.
    qreal opacity(const ButtonState &state) const override
    {
        return state.enabled ? 1.0 : TimetableUploadSheet::kBlockedOpacity;
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        // A corner radius of half the height gives round ends: 18 for a pill 36 high, 15 for the
        // menu button at 30.
        QPainterPath capsule;
        capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        painter.fillPath(capsule, themeBrandColor().withOpacity(0.12).color());
    }

private:
    qreal m_height;
};

// The Upload menu's label: 12.5 semibold, 30 high.
class UploadMenuStyle : public PillStyle
{
public:
    UploadMenuStyle() : PillStyle(30) {}
    std::optional<TextStyle> textStyle() const override { return TextStyle{12.5, FontWeight::semibold}; }
};

// The "Add Classes Manually" row: a panel of radius 18, at least 46 high, the whole of it clickable.
class ManualRowStyle : public ButtonStyle
{
public:
    // No text style or foreground: the row is made with an empty text and carries its own widget
    // with badge, label and chevron.
    std::optional<TextStyle> textStyle() const override { return std::nullopt; }
    std::optional<qreal> height() const override { return 46; }
    std::optional<QColor> foreground(const ButtonState &) const override { return std::nullopt; }
    qreal opacity(const ButtonState &state) const override
    {
        return state.enabled ? 1.0 : TimetableUploadSheet::kBlockedOpacity;
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        QPainterPath shape;
        shape.addRoundedRect(rect, 18, 18);
        painter.fillPath(shape, themePanelFill().color());
    }
};

// The kind's symbol on a rounded square tinted like it.
QWidget *kindBadge(const QString &symbol, qreal side, qreal symbolSize, qreal radius, bool brand, qreal fillOpacity,
                   QWidget *parent)
{
    // Handed on as a function, not as a colour, so that badge and symbol can ask again after the
    // theme changed. The opacity applies to the ground alone; the symbol keeps the full colour.
    const auto colour = [brand] { return brand ? themeBrandColor() : secondaryTextColor(); };
    auto *ground = new TimetablePanel([colour, fillOpacity] { return colour().withOpacity(fillOpacity).color(); }, radius,
                                      parent);
    ground->setFixedSize(int(side), int(side));
    auto *layout = new QVBoxLayout(ground);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TimetableSymbolView(symbol, side, symbolSize, [colour] { return colour().color(); }, ground));
    return ground;
}

QString symbolOf(Kind kind)
{
    switch (kind.value()) {
    case Kind::classes:
        return u"calendar.day.timeline.left"_s;
    case Kind::exams:
        return u"pencil.and.list.clipboard"_s;
    case Kind::finals:
        return u"graduationcap"_s;
    }
    // Reached for a value outside the three cases; the badge then gets an empty symbol name.
    return QString();
}

QString descriptionOf(Kind kind)
{
    switch (kind.value()) {
    case Kind::classes:
        return bilingualText(u"照片、PDF 或 .ics，识别后先给你核对"_s, u"Photo, PDF or .ics — you check it before saving"_s);
    case Kind::exams:
        return bilingualText(u"小测、期中、实验考试，每场加进 Events"_s,
                             u"Quizzes, midterms, practicals — each goes into Events"_s);
    case Kind::finals:
        return bilingualText(u"期末考试安排，每场加进 Events"_s, u"Final exams — each goes into Events"_s);
    }
    return QString();
}

// A picked file as a source: the whole file, unless it cannot be opened, is not a plain file or is larger than
// any document a timetable comes in (then it counts as unreadable and is never read into memory).
std::optional<TimetableImporter::Source> readSource(const QUrl &url, const QString &name, bool photo)
{
    if (!url.isLocalFile())
        return std::nullopt;
    // isFile() is false for a folder and for a path that does not exist, so both end here before
    // anything is opened.
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile() || info.size() > TimetableImporter::kMaxSourceBytes)
        return std::nullopt;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than the limit is asked for, because the file may have grown since its size
    // was checked: a result longer than the limit reveals that without loading the rest. A file of
    // exactly the limit passes. An empty photo is refused here, while an empty document is passed
    // on to the importer.
    QByteArray data = file.read(TimetableImporter::kMaxSourceBytes + 1);
    if (file.error() != QFileDevice::NoError || data.size() > TimetableImporter::kMaxSourceBytes
        || (photo && data.isEmpty()))
        return std::nullopt;
    TimetableImporter::Source source;
    source.data = std::move(data);
    source.name = name;
    // For a photo both flags keep their defaults. The type is judged by the file's real name, not
    // by the name given to the source, and in lower case, so "Plan.PDF" counts as a PDF.
    if (!photo) {
        source.isICS = TimetableImporter::isCalendarFile(info.fileName());
        source.isPDF = info.suffix().toLower() == u"pdf";
    }
    return source;
}

} // namespace timetable_upload_sheet_detail

// Follows the failure text in a row. The wording differs because classes are added by hand through
// a row of their own, while exams and finals have Fill In inside their Upload menu.
QString timetableFailureHint(TimetableImporter::Kind kind)
{
    return kind == TimetableImporter::Kind::classes
               ? bilingualText(u"也可以手动添加。"_s, u"You can also add them manually."_s)
               : bilingualText(u"也可以点「手动填写」自己加。"_s, u"You can also tap Fill In and add them yourself."_s);
}

// Services left null fall back to the shared ones. The order matters: the term dates are set
// before the class card is built, since its date fields start from them, and the two sync calls
// come last because they touch the widgets of all cards.
TimetableUploadSheet::TimetableUploadSheet(Services services, QWidget *parent)
    : QDialog(parent, Qt::Sheet)
    , m_center(services.center ? services.center : &TimetableImportCenter::shared())
    , m_store(services.store ? services.store : &TimetableStore::shared())
    , m_incoming(services.incoming ? services.incoming : &IncomingFiles::shared())
    , m_editorServices(services.editor)
{
    namespace detail = timetable_upload_sheet_detail;
    // The editor works on the same store this sheet watches, so a timetable saved there comes back
    // through timetableChanged and updates the term and the warning.
    if (!m_editorServices.store)
        m_editorServices.store = m_store;
    setUpTimetableSheet(this, u"TimetableUploadSheet"_s, QSize(kWidth, kHeight));

    // The term: the stored timetable's, or from today to six months later less a day.
    if (const std::optional<Timetable> &stored = m_store->timetable()) {
        m_termStart = stored->termStart;
        m_termEnd = stored->termEnd;
    } else {
        const Timetable::TermDates term = Timetable::defaultTermDates(Date::now());
        m_termStart = term.start;
        m_termEnd = term.end;
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    auto *headerGrid = new QGridLayout(header);
    headerGrid->setContentsMargins(20, 18, 20, 10);
    QLabel *title = makePlainTextLabel(bilingualText(u"添加课表或考试"_s, u"Add Timetable or Exams"_s), 17,
                                       FontWeight::semibold, primaryTextColor(), header);
    title->setAlignment(Qt::AlignCenter);
    headerGrid->addWidget(title, 0, 0);
    // Closing does not cancel a running import: reject() ends in done(), which takes away the
    // review handler and leaves the centre at work.
    m_close = new SheetIconButton(u"xmark"_s, bilingualText(u"关闭"_s, u"Close"_s), [this] { reject(); }, header);
    headerGrid->addWidget(m_close, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(header);

    QVBoxLayout *list = nullptr;
    QScrollArea *scroll = makeTimetableScrollList(this, QMargins(22, 0, 22, 22), 14, list);
    QWidget *content = scroll->widget();
    column->addWidget(scroll, 1);

    list->addWidget(makeClassCard(content));
    m_manual = makeManualButton(content);
    list->addWidget(m_manual);
    list->addWidget(makeExamCard(content));
    m_tips = new TimetableTipsCard(*this, content);
    list->addWidget(m_tips);
    list->addStretch();

    // Not kept in a member: the sheet owns it as its Qt parent.
    new SnackbarHost(false, this);
    m_pickers = std::make_unique<UploadPickers>(
        *this, services.picker ? services.picker : UploadPickers::defaultPicker());

    connect(m_center, &TimetableImportCenter::runningChanged, this, &TimetableUploadSheet::sync);
    connect(m_center, &TimetableImportCenter::stageChanged, this, &TimetableUploadSheet::sync);
    connect(m_center, &TimetableImportCenter::failedChanged, this, &TimetableUploadSheet::sync);
    connect(m_store, &TimetableStore::timetableChanged, this, &TimetableUploadSheet::syncTerm);
    // A change that leaves no files is ignored, which covers the sheet emptying the holder itself.
    // While the sheet is hidden the files stay where they are, and showEvent() fetches them.
    connect(m_incoming, &IncomingFiles::calendarFilesChanged, this, [this](qsizetype, qsizetype after) {
        if (after > 0 && isVisible())
            takeIncomingCalendarFiles();
    });
    // Called once by hand, as the signals above report later changes and not the state the sheet
    // opens with.
    syncTerm();
    sync();
}

// The body still runs as this class, so hide() reaches the hideEvent() below and the handler is
// gone before the members are destroyed.
TimetableUploadSheet::~TimetableUploadSheet()
{
    // Hidden while whole: a field losing the keyboard reports what was typed into it to this sheet.
    hide();
    removeReviewHandler();
    // The review sheets go first: they read the drafts of this sheet.
    m_pickers.reset();
}

// Builds the card for classes, with the term dates and the first entry of m_rows. It must run
// before sync() and syncTerm(), which use the date fields and the warning made here.
QWidget *TimetableUploadSheet::makeClassCard(QWidget *parent)
{
    namespace detail = timetable_upload_sheet_detail;
    auto *card = new TimetablePanel([] { return themePanelFill().color(); }, 18, parent);
    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(detail::kindBadge(detail::symbolOf(Kind::classes), 38, 17, 12, true, 0.13, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makePlainTextLabel(timetableImportKindTitle(Kind::classes), 15.5, FontWeight::bold,
                                        primaryTextColor(), card));
    QLabel *description = makePlainTextLabel(detail::descriptionOf(Kind::classes), 12, FontWeight::regular,
                                             secondaryTextColor(), card);
    description->setWordWrap(true);
    texts->addWidget(description);
    header->addLayout(texts, 1);
    stack->addLayout(header);

    // The term dates.
    auto *dates = new QVBoxLayout;
    dates->setSpacing(8);
    addTimetableTermDays(dates, card, 13.5, m_termStart, m_termEnd, m_firstDay, m_lastDay);
    // Moving the first day past the last one drags the last along: with a term ending on 10
    // January, choosing 20 January as the first day raises the minimum, the field jumps to 20
    // January, and its own signal then updates m_termEnd.
    connect(m_firstDay, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        m_termStart = timetableDayStart(day);
        m_datesTouched = true;
        // The last day is never before the first.
        m_lastDay->setMinimumDate(day);
    });
    // The touched flag travels with the dates to the import centre, so it may be set only by a
    // user's change; syncTerm() therefore blocks these signals when it fills the fields.
    connect(m_lastDay, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        m_termEnd = timetableDayStart(day);
        m_datesTouched = true;
    });
    m_warning = makePlainTextLabel(QString(), 11.5, FontWeight::regular, secondaryTextColor(), card);
    m_warning->setWordWrap(true);
    dates->addWidget(m_warning);
    stack->addLayout(dates);

    // row.loader is not set for this card, and sync() takes that as the sign that the row has no
    // loader in its header.
    Row row;
    row.kind = Kind::classes;
    // The three pills sit in one widget, so sync() can hide or disable them together through
    // row.sources.
    row.sources = new QWidget(card);
    auto *pills = new QHBoxLayout(row.sources);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    // Equal stretch and an expanding width share the row evenly among the pills, whatever the
    // length of their texts.
    const auto pill = [&](const QString &text, const QString &symbol, std::function<void()> action) {
        auto *button = new StyledButton(std::make_unique<detail::PillStyle>(36), text, row.sources);
        button->setSymbolName(symbol);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        pills->addWidget(button, 1);
        return button;
    };
    row.photos = pill(bilingualText(u"照片"_s, u"Photos"_s), u"photo"_s, [this] { pickPhotos(Kind::classes); });
    row.files = pill(bilingualText(u"文件"_s, u"Files"_s), u"doc"_s, [this] { pickFiles(Kind::classes); });
    row.type = pill(bilingualText(u"打字"_s, u"Type"_s), u"keyboard"_s, [this] { typeText(Kind::classes); });
    stack->addWidget(row.sources);
    makeProgress(row, card);
    stack->addWidget(row.progress);
    makeFailure(row, card);
    stack->addWidget(row.failure);
    // The list takes a copy, so the row is added last; a pointer set in the local row after this
    // would not reach sync().
    m_rows.append(row);
    return card;
}

QWidget *TimetableUploadSheet::makeExamCard(QWidget *parent)
{
    namespace detail = timetable_upload_sheet_detail;
    auto *card = new TimetablePanel([] { return themePanelFill().color(); }, 18, parent);
    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(0);
    // Builds one row for each of the two kinds, with the divider placed before the second.
    // Together with the class card, built earlier, this gives m_rows the order classes, exams,
    // finals.
    for (const Kind kind : {Kind(Kind::exams), Kind(Kind::finals)}) {
        if (kind == Kind::finals) {
            stack->addSpacing(10);
            auto *divider = new TimetablePanel([] { return dividerColor().color(); }, 0, card);
            divider->setFixedHeight(1);
            stack->addWidget(divider);
            stack->addSpacing(10);
        }
        auto *rowStack = new QVBoxLayout;
        rowStack->setSpacing(6);
        auto *header = new QHBoxLayout;
        header->setSpacing(10);
        header->addWidget(detail::kindBadge(detail::symbolOf(kind), 28, 14, 9, false, 0.10, card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(makePlainTextLabel(timetableImportKindTitle(kind), 14, FontWeight::semibold,
                                            primaryTextColor(), card));
        QLabel *description = makePlainTextLabel(detail::descriptionOf(kind), 11.5, FontWeight::regular,
                                                 secondaryTextColor(), card);
        description->setWordWrap(true);
        texts->addWidget(description);
        header->addLayout(texts, 1);
        header->addSpacing(6);

        Row row;
        row.kind = kind;
        row.upload = new StyledButton(std::make_unique<detail::UploadMenuStyle>(), bilingualText(u"上传"_s, u"Upload"_s),
                                      card);
        // Here the button itself is the source widget, so sync() treats it just as it treats the
        // class card's group of pills.
        row.sources = row.upload;
        row.menu = new QMenu(row.upload);
        // The actions capture the kind by value, since they run long after this loop has ended.
        const auto item = [&](const QString &text, const QString &symbol, std::function<void()> action) {
            QAction *added = row.menu->addAction(symbolIcon(symbol), text);
            connect(added, &QAction::triggered, this, std::move(action));
        };
        item(bilingualText(u"照片"_s, u"Photos"_s), u"photo"_s, [this, kind] { pickPhotos(kind); });
        item(bilingualText(u"文件"_s, u"Files"_s), u"doc"_s, [this, kind] { pickFiles(kind); });
        item(bilingualText(u"打字，AI 整理"_s, u"Type It, AI Organizes"_s), u"keyboard"_s, [this, kind] { typeText(kind); });
        item(bilingualText(u"手动填写"_s, u"Fill In"_s), u"square.and.pencil"_s, [this, kind] { startManualEntry(kind); });
        // Button and menu are captured as pointers because the Row is a local of this loop pass.
        // The menu opens with its corner at the button's lower left, and popup() returns without
        // waiting for a choice.
        connect(row.upload, &QAbstractButton::clicked, this, [button = row.upload, menu = row.menu] {
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        });
        header->addWidget(row.upload);
        row.loader = new PelkoLoader(20, card);
        header->addWidget(row.loader);
        rowStack->addLayout(header);
        makeProgress(row, card);
        rowStack->addWidget(row.progress);
        makeFailure(row, card);
        rowStack->addWidget(row.failure);
        stack->addLayout(rowStack);
        m_rows.append(row);
    }
    return card;
}

// Leads to the same startManualEntry() as the Fill In items of the exam menus. The button is kept
// in m_manual, because sync() disables it while an import of any kind runs.
StyledButton *TimetableUploadSheet::makeManualButton(QWidget *parent)
{
    namespace detail = timetable_upload_sheet_detail;
    auto *button = new StyledButton(std::make_unique<detail::ManualRowStyle>(), QString(), parent);
    auto *label = new QWidget(button);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    row->addWidget(detail::kindBadge(u"square.and.pencil"_s, 28, 14, 9, true, 0.10, label));
    row->addWidget(makePlainTextLabel(bilingualText(u"手动添加课程"_s, u"Add Classes Manually"_s), 14,
                                      FontWeight::semibold, primaryTextColor(), label));
    row->addStretch();
    row->addWidget(new TimetableSymbolView(u"chevron.forward"_s, 14, 12,
                                           [] { return secondaryTextColor().withOpacity(0.6).color(); }, label));
    button->setContent(label);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QAbstractButton::clicked, this, [this] { startManualEntry(Kind::classes); });
    return button;
}

// Fills the row's progress, stage and cancel pointers. The stage text starts empty, and sync()
// writes it and shows the block while this row's import runs.
void TimetableUploadSheet::makeProgress(Row &row, QWidget *parent)
{
    row.progress = new QWidget(parent);
    row.progress->setMinimumHeight(38);
    auto *stack = new QVBoxLayout(row.progress);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new PelkoLoader(20, row.progress));
    row.stage = makePlainTextLabel(QString(), 13, FontWeight::semibold, primaryTextColor(), row.progress);
    line->addWidget(row.stage);
    line->addStretch();
    row.cancel = makeTimetableTextButton(bilingualText(u"取消"_s, u"Cancel"_s), 12.5, FontWeight::semibold,
                                         secondaryTextColor(), row.progress);
    connect(row.cancel, &QAbstractButton::clicked, this, &TimetableUploadSheet::cancelImport);
    line->addWidget(row.cancel);
    stack->addLayout(line);
    // What the note promises rests on removeReviewHandler(): once the sheet is closed, a result is
    // no longer sent to it for review.
    QLabel *note = makePlainTextLabel(
        bilingualText(u"可以关掉这个页面或切到别的 App，导入好会直接存进来并提醒你。"_s,
                      u"You can close this page or switch apps. It’s saved automatically and you’ll be notified "
                      u"when it’s done."_s),
        11.5, FontWeight::regular, secondaryTextColor(), row.progress);
    note->setWordWrap(true);
    stack->addWidget(note);
}

// Fills the row's failure and failureText pointers; sync() shows the block when the centre holds a
// failure for the row's kind.
void TimetableUploadSheet::makeFailure(Row &row, QWidget *parent)
{
    row.failure = new QWidget(parent);
    auto *line = new QHBoxLayout(row.failure);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // Aligned to the top, so the symbol stays beside the first line when the text wraps.
    line->addWidget(new TimetableSymbolView(u"exclamationmark.triangle.fill"_s, 16, 13, [] { return timetableOrange(); },
                                            row.failure),
                    0, Qt::AlignTop);
    // The failure text may come from a server: plain text only.
    row.failureText = makePlainTextLabel(QString(), 12, FontWeight::regular, primaryTextColor(), row.failure);
    row.failureText->setWordWrap(true);
    line->addWidget(row.failureText, 1);
}

TimetableTypingSheet *TimetableUploadSheet::typingSheet() const
{
    return m_typing;
}

// Falls back to the first row for a kind that has none, so m_rows must not be empty when this is
// called.
const TimetableUploadSheet::Row &TimetableUploadSheet::row(Kind kind) const
{
    for (const Row &each : m_rows) {
        if (each.kind == kind)
            return each;
    }
    return m_rows.first();
}

// Updates the warning and, if the stored term differs, the date fields. Without a stored timetable
// the warning is hidden and the dates stay as they are, including those the user has set.
void TimetableUploadSheet::syncTerm()
{
    const std::optional<Timetable> &stored = m_store->timetable();
    m_warning->setVisible(stored.has_value());
    if (!stored)
        return;
    // The classes as the timetable's editor counts them ("Classes (4)"), not its weekly meetings.
    const int count = TimetableEditorModel::classCount(*stored);
    const QString number = QString::number(count);
    m_warning->setText(count == 1 ? bilingualText(u"再上传会替换现有的 1 节课"_s, u"A new upload replaces your 1 class"_s)
                                  : bilingualText(u"再上传会替换现有的 "_s + number + u" 节课"_s,
                                                  LocalizedText(u"A new upload replaces your %@ classes"_s, {number})));
    // A saved timetable (this sheet's own upload, once reviewed) sets the term: the days shown, and those the next
    // upload or Add Classes Manually starts from, follow it. The days the sheet opened with would otherwise go back
    // into the stored timetable with a manual entry.
    if (m_termStart == stored->termStart && m_termEnd == stored->termEnd)
        return;
    m_termStart = stored->termStart;
    m_termEnd = stored->termEnd;
    // The dates now come from the store, so an earlier change by the user no longer counts.
    m_datesTouched = false;
    // Without the blockers the handlers of both fields would run and mark the dates as touched by
    // the user.
    const QSignalBlocker blockFirst(m_firstDay);
    const QSignalBlocker blockLast(m_lastDay);
    m_firstDay->setDate(timetableLocalDay(m_termStart));
    // The minimum moves before the last day is set. If the fields show a term from 1 September and
    // the stored one runs from 1 February to 30 June of that year, the old minimum would push 30
    // June up to 1 September.
    m_lastDay->setMinimumDate(m_firstDay->date());
    m_lastDay->setDate(timetableLocalDay(m_termEnd));
}

// Sets the rows anew from the centre's state, so the three signals can share it and it may be
// called at any time once the cards exist.
void TimetableUploadSheet::sync()
{
    namespace detail = timetable_upload_sheet_detail;
    const std::optional<Kind> &running = m_center->running();
    // The dates and the manual row are locked during an import of any kind, not just one of
    // classes.
    m_firstDay->setEnabled(!running);
    m_lastDay->setEnabled(!running);
    m_manual->setEnabled(!running);
    for (const Row &row : std::as_const(m_rows)) {
        // With exams running, the exam row is "mine", and classes and finals are "blocked". With
        // nothing running, the empty optional equals no kind, so both are false and the sources
        // are shown and enabled.
        const bool mine = running == row.kind;
        const bool blocked = running && !mine;
        row.sources->setEnabled(!blocked);
        if (row.loader) {
            // An exam row keeps its header; the loader stands where its menu was.
            row.sources->setVisible(!mine);
            row.loader->setVisible(mine);
        } else {
            row.sources->setVisible(!mine);
        }
        row.progress->setVisible(mine);
        // Written to all rows, though the text is visible just in the one whose progress is shown.
        row.stage->setText(m_center->stage() == TimetableImportCenter::Stage::organizing
                               ? bilingualText(u"正在整理成课表…"_s, u"Organizing…"_s)
                               : bilingualText(u"正在识别文字…"_s, u"Reading the text…"_s));
        // Failures are looked up by kind, so one row can keep its message while another row's
        // import runs.
        const QString failure = m_center->failed().value(row.kind);
        row.failure->setVisible(!failure.isEmpty());
        // Chinese sentences follow one another without a space.
        const QString gap = AppLanguage::current() == AppLanguage::zhHans ? QString() : u" "_s;
        row.failureText->setText(failure + gap + timetableFailureHint(row.kind));
    }
}

void TimetableUploadSheet::setClassDraft(const std::optional<ClassDraft> &draft)
{
    // The ids are compared only when both drafts exist; if just one does, the first test has
    // already decided. A draft with the same id is stored without the signal, so listeners do not
    // take it for a new one.
    const bool changed = m_classDraft.has_value() != draft.has_value() || (draft && draft->id != m_classDraft->id);
    m_classDraft = draft;
    if (changed)
        Q_EMIT classDraftChanged();
}

void TimetableUploadSheet::setExamDraft(const std::optional<ExamDraft> &draft)
{
    // The same rule as for the class draft: the signal tells of a draft that appears, disappears
    // or is replaced by one with another id.
    const bool changed = m_examDraft.has_value() != draft.has_value() || (draft && draft->id != m_examDraft->id);
    m_examDraft = draft;
    if (changed)
        Q_EMIT examDraftChanged();
}

// The early return keeps the signal to real changes, so the tips card does not restart its
// animation for nothing.
void TimetableUploadSheet::setTipsOpen(bool open)
{
    if (m_tipsOpen == open)
        return;
    m_tipsOpen = open;
    Q_EMIT tipsOpenChanged();
}

// The one place where the typing sheet is opened and closed: an empty kind closes it, and a
// different kind replaces it. Asking for the kind already set does nothing.
void TimetableUploadSheet::setTypingKind(const std::optional<Kind> &kind)
{
    if (m_typingKind == kind)
        return;
    m_typingKind = kind;
    if (m_typing) {
        // The member is cleared before dismiss(), so typingSheet() does not return a sheet that is
        // closing and a nested call finds nothing left to dismiss.
        TimetableTypingSheet *closing = m_typing;
        m_typing = nullptr;
        closing->dismiss();
    }
    if (!kind)
        return;
    m_typing = new TimetableTypingSheet(*this, *kind, this);
    // open() returns at once, so callers carry on while the typing sheet is up.
    m_typing->open();
}

// Reached through the handler set in showEvent(). It stores nothing in the timetable itself but
// makes a draft, whose change signal announces it. Classes are built by the centre from the result
// and its job; exams and finals take over the recognised items as they are.
void TimetableUploadSheet::receiveImportResult(Kind kind, const TimetableImporter::Result &result,
                                               const TimetableImportCenter::Pending &job)
{
    if (kind == Kind::classes) {
        ClassDraft draft;
        draft.timetable = m_center->buildTimetable(result, job);
        draft.usedAI = result.usedAI;
        setClassDraft(draft);
        return;
    }
    ExamDraft draft;
    draft.kind = kind;
    draft.items = result.exams;
    draft.usedAI = result.usedAI;
    setExamDraft(draft);
}

void TimetableUploadSheet::takeIncomingCalendarFiles()
{
    // While an import runs the files wait in the holder, for the next time the sheet shows or they change.
    if (m_center->running())
        return;
    const QList<QUrl> files = m_incoming->calendarFiles();
    // The holder is emptied before the reading starts, so the same files are not taken a second
    // time by a later change or the next show.
    m_incoming->setCalendarFiles({});
    if (files.isEmpty())
        return;
    // openFiles() takes no kind and reads m_pickKind, so this has to be set first.
    m_pickKind = IncomingFiles::importKind(files);
    // Once read, every copy goes (also those past the seventh), but only a folder of our own incoming folder.
    openFiles(files, [files] {
        for (const QUrl &file : files)
            IncomingFiles::discardCopy(file);
    });
}

void TimetableUploadSheet::startManualEntry(Kind kind)
{
    // The user has chosen the way the failure hint offers, so the old message goes.
    m_center->clearFailure(kind);
    if (kind == Kind::classes) {
        // Starts from the stored timetable if there is one, so its classes are in the draft, and
        // otherwise from a new one. Either way the dates shown on the sheet replace its term.
        Timetable timetable = m_store->timetable().value_or(TimetableImportState::newTimetable(m_termStart, m_termEnd));
        timetable.termStart = m_termStart;
        timetable.termEnd = m_termEnd;
        ClassDraft draft;
        draft.timetable = timetable;
        setClassDraft(draft);
        return;
    }
    ExamDraft draft;
    draft.kind = kind;
    ExamItem blank;
    // The draft opens with a single item set to the start of today, so there is an entry to fill
    // in at once.
    blank.day = Calendar::current().startOfDay(Date::now());
    draft.items = {blank};
    setExamDraft(draft);
}

void TimetableUploadSheet::pickPhotos(Kind kind)
{
    // Kept in a member because openPhotos() is given the chosen photos but not the row they were
    // picked for.
    m_pickKind = kind;
    // A photo is read by the AI service, which needs an account: a guest is told so before choosing one, not after
    // the photo was chosen and dropped. The text names the sidebar's button as a guest sees it.
    if (!AccountSession::storedToken()) {
        // The centre is claimed for this kind before the failure is reported. If it is busy the
        // message is dropped, so it cannot end the import that is running.
        if (m_center->beginLoading(kind))
            m_center->fail(kind, bilingualText(u"读取照片要用 AI，需要先登录 Pelko 账户：点左下角的「去登录」。"_s,
                                               u"Reading a photo uses AI and needs a Pelko account: click Sign In at "
                                               u"the bottom left of the window."_s));
        return;
    }
    m_pickers->pickPhoto();
}

void TimetableUploadSheet::pickFiles(Kind kind)
{
    // Remembered for openFiles(), as for photos. There is no account check here.
    m_pickKind = kind;
    m_pickers->pickFile();
}

void TimetableUploadSheet::typeText(Kind kind)
{
    // Cleared before the sheet is made, as its editor starts with this text.
    m_typedText.clear();
    setTypingKind(kind);
}

// The callback runs once the files are no longer needed, also when the pick is dropped.
void TimetableUploadSheet::openFiles(const QList<QUrl> &files, std::function<void()> then)
{
    loadSources(m_pickKind, files, false, std::move(then));
}

// Photos need no callback and are read under numbered names instead of their file names.
void TimetableUploadSheet::openPhotos(const QList<QUrl> &photos)
{
    loadSources(m_pickKind, photos, true, {});
}

// Runs in three steps: claim the centre here, read the files on a pool thread, then start the
// import back on the application's thread. After a successful claim the last step must end in
// start() or fail(), or the centre would stay held.
void TimetableUploadSheet::loadSources(Kind kind, const QList<QUrl> &urls, bool photos, std::function<void()> then)
{
    namespace detail = timetable_upload_sheet_detail;
    // The centre is held for this kind while the files are read, so the row shows its progress at once and no
    // other import slips in; a busy centre drops the pick.
    if (urls.isEmpty() || !m_center->beginLoading(kind)) {
        // Called here too, so that copies of incoming files are discarded even when the pick is
        // dropped.
        if (then)
            then();
        return;
    }
    const QList<QUrl> used = urls.mid(0, kMaxFiles);
    // Sheet and centre may both be gone before the reading ends. The worker merely carries these
    // pointers; they are tested in the queued call, on the application's thread.
    QPointer<TimetableUploadSheet> self(this);
    QPointer<TimetableImportCenter> center(m_center);
    // The dates as they are now, for a sheet closed before the reading ends.
    const Date termStart = m_termStart;
    const Date termEnd = m_termEnd;
    const bool datesTouched = m_datesTouched;
    // The lambda copies what it needs, as the arguments and locals of this call are gone by the
    // time the worker runs.
    QThreadPool::globalInstance()->start([=] {
        auto loaded = std::make_shared<LoadedSources>();
        for (qsizetype i = 0; i < used.size(); ++i) {
            // Photos are numbered by their place in the pick: if the second of three cannot be
            // read, the sources are "photo 1" and "photo 3".
            const QString name = photos ? u"photo %1"_s.arg(i + 1) : QFileInfo(used[i].toLocalFile()).fileName();
            if (std::optional<TimetableImporter::Source> source = detail::readSource(used[i], name, photos))
                loaded->sources.append(std::move(*source));
        }
        // Queued to the application object and not to the sheet, so the import still starts when
        // the sheet has been closed and deleted meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] {
                if (center) {
                    // It counts as a failure only if nothing could be read: of three files with
                    // one too large, the other two are imported.
                    if (loaded->sources.isEmpty()) {
                        center->fail(kind, TimetableImporter::description(TimetableImporter::ImportError::unreadable));
                    } else if (self) {
                        // A sheet that still exists passes its present dates, because syncTerm()
                        // may have changed them during the reading; otherwise the copies taken at
                        // the start serve.
                        center->start(kind, loaded->sources, self->m_termStart, self->m_termEnd, self->m_datesTouched);
                    } else {
                        center->start(kind, loaded->sources, termStart, termEnd, datesTouched);
                    }
                }
                // Runs whether the import started, failed or lost its centre; the file contents
                // are in memory by now.
                if (then)
                    then();
                if (self)
                    Q_EMIT self->sourcesHandled();
            },
            Qt::QueuedConnection);
    });
}

void TimetableUploadSheet::organizeTypedText(Kind kind)
{
    // Copied before the typing sheet closes, so the import does not depend on what closing does to
    // m_typedText.
    const QString text = m_typedText;
    m_pickKind = kind;
    setTypingKind(std::nullopt);
    m_center->startText(kind, text, m_termStart, m_termEnd, m_datesTouched);
}

// Shared by the Cancel buttons of all rows. No kind is passed, since the centre has a single
// running kind.
void TimetableUploadSheet::cancelImport()
{
    m_center->cancelTask();
    m_center->discard();
}

// Called from done(), hideEvent() and the destructor, which follow one another in varying order.
// The flag makes repeated calls harmless and keeps a sheet that installed no handler from clearing
// the centre's.
void TimetableUploadSheet::removeReviewHandler()
{
    if (!m_handlerInstalled)
        return;
    m_handlerInstalled = false;
    if (m_center)
        m_center->setReviewHandler({});
}

// The flag lets a further show event pass without installing the handler twice; hiding clears it,
// so the next show installs it again.
void TimetableUploadSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_handlerInstalled)
        return;
    m_handlerInstalled = true;
    // The handler is held by the centre, which can outlive this sheet, so it tests a guarded
    // pointer instead of capturing this.
    QPointer<TimetableUploadSheet> self(this);
    m_center->setReviewHandler([self](Kind kind, const TimetableImporter::Result &result,
                                      const TimetableImportCenter::Pending &job) {
        if (self)
            self->receiveImportResult(kind, result, job);
    });
    // Comes after the handler is in place, so that the import it may start finds this sheet ready
    // to review the result.
    takeIncomingCalendarFiles();
}

// Covers a sheet that is hidden without going through done().
void TimetableUploadSheet::hideEvent(QHideEvent *event)
{
    removeReviewHandler();
    QDialog::hideEvent(event);
}

void TimetableUploadSheet::done(int result)
{
    // Imports finishing from now on are applied by the centre itself.
    removeReviewHandler();
    // Hides the dialog, which brings hideEvent() and a second removal that finds nothing to do.
    QDialog::done(result);
}

} // namespace pelko
