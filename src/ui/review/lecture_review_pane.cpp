/*
 * Signals from the store, the generator, the slot and the recording lead to refresh, which works
 * out from their present state whether loading, body or start should show and rebuilds when that
 * answer changes. setID ties the parts together: makeReview files its request under that id, and
 * refresh asks for the running job and its error by the same one. The slot holds the current view,
 * and the raw pointers to its parts are cleared on each rebuild and set again by the branch that
 * makes them. The error has a row of its own beside the slot, so it can stay while the content
 * changes.
 */
#include "ui/review/lecture_review_pane.h"

#include "ai/review_generator.h"
#include "ai/review_language.h"
#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loading_view.h"
#include "ui/review/new_review_set_state.h"
#include "ui/review/review_content_slot.h"
#include "ui/review/review_error_text.h"
#include "ui/review/review_generation_start.h"
#include "ui/review/review_language_menu.h"
#include "ui/review/review_make_button_style.h"
#include "ui/review/review_more_menu.h"
#include "ui/review/review_rename_dialog.h"
#include "ui/review/review_text_label.h"
#include "ui/study/review_set_body.h"

#include <QInputDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace lecture_review_pane_detail {

// The start view's badge: the cards symbol on a soft brand circle.
class Badge : public QWidget
{
public:
    static constexpr int kSide = 68;
    explicit Badge(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(kSide, kSide);
        // The colours are read while painting, so a theme change needs no more than a repaint.
        connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().withOpacity(0.10).color());
        painter.drawEllipse(QRectF(rect()));
        const qreal side = 30;
        // The 30-point symbol is centred in the 68-point circle: (68 - 30) / 2 leaves 19 on each
        // side.
        paintSymbol(painter, QRectF((kSide - side) / 2, (kSide - side) / 2, side, side),
                    u"rectangle.on.rectangle.angled"_s, themeBrandColor().color());
    }
};

// The enabled look belongs to the style and is separate from the button's own enabled state, so
// makeStartView passes the same flag to both.
std::unique_ptr<ReviewMakeButtonStyle> makeStyle(bool enabled)
{
    auto style = std::make_unique<ReviewMakeButtonStyle>(28, 220, true);
    style->setEnabledLook(enabled);
    return style;
}

} // namespace lecture_review_pane_detail

// The slot is built on m_column, and members are initialised in the order of their declaration, so
// m_column has to stay declared before m_slot.
LectureReviewPane::LectureReviewPane(const ReviewViewContext &context, MeetingProject &project, QWidget *parent)
    : QWidget(parent), m_context(context), m_project(&project), m_column(new QVBoxLayout(this)),
      m_slot(new ReviewContentSlot(m_column, 0, this)), m_errorRow(new QWidget(this))
{
    setObjectName(u"LectureReviewPane"_s);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto *errorLayout = new QVBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(20, 8, 20, 0);
    m_column->addWidget(m_errorRow);
    m_errorRow->hide();
    // The loading view can stay up after the job has ended; this signal lets refresh move on to
    // the body or the start view once it is gone.
    connect(m_slot, &ReviewContentSlot::loaderUpChanged, this, &LectureReviewPane::refresh);

    if (m_context.store)
        connect(m_context.store, &ReviewStore::setsChanged, this, &LectureReviewPane::refresh);
    if (m_context.generator) {
        connect(m_context.generator, &ReviewGenerator::runningChanged, this, &LectureReviewPane::refresh);
        connect(m_context.generator, &ReviewGenerator::errorsChanged, this, &LectureReviewPane::refresh);
    }
    // The record's own announcements: the library announces a page of server items only once, at its end.
    connect(&project, &StoredRecord::changed, this, [this](int) {
        if (m_content == Content::start) {
            // A summary made meanwhile switches the button on; the start view is made again.
            m_built = false;
            // The content is still start, so without m_built cleared refresh would return early
            // and leave the old button in place.
            refresh();
        }
    });
    // m_content already says start here, but m_built is false, so this first call does build a
    // view.
    refresh();
}

LectureReviewPane::~LectureReviewPane()
{
    // Hiding the pane on the way out hides the loading view, which must not call back into a pane that is gone.
    disconnect(m_slot, nullptr, this, nullptr);
}

bool LectureReviewPane::loaderUp() const
{
    return m_slot->loaderUp();
}

PelkoLoadingView *LectureReviewPane::loadingView() const
{
    return m_slot->loading();
}

ReviewMoreMenu *LectureReviewPane::moreMenu() const
{
    return m_menu;
}

QInputDialog *LectureReviewPane::renameDialog() const
{
    return m_rename;
}

// The same recording gives the same id each time, so the id need not be stored anywhere before the
// set exists. For example, an id ending in 1234 gives one ending in b76e: 0x12 XOR 0xA5 is 0xB7
// and 0x34 XOR 0x5A is 0x6E. The two masks are not zero, so the result differs from the
// recording's own id.
QUuid LectureReviewPane::lectureSetID(const QUuid &recordingID)
{
    QByteArray bytes = recordingID.toRfc4122();
    bytes[14] = char(quint8(bytes[14]) ^ 0xA5);
    bytes[15] = char(quint8(bytes[15]) ^ 0x5A);
    return QUuid::fromRfc4122(bytes);
}

bool LectureReviewPane::hasSummary(const MeetingProject &project)
{
    return NewReviewSetState::hasSummary(project);
}

std::optional<ReviewSet> LectureReviewPane::lectureSet() const
{
    if (!m_context.store || !m_project)
        return std::nullopt;
    return m_context.store->lectureSet(m_project->id());
}

// A stored set's own id comes first, so making the review again addresses that set even if its id
// is not the derived one. With neither a set nor a recording the id is null.
QUuid LectureReviewPane::setID() const
{
    if (const std::optional<ReviewSet> set = lectureSet())
        return set->id;
    return m_project ? lectureSetID(m_project->id()) : QUuid();
}

// Gives nothing when the recording has no course, when the categories cannot be fetched, and when
// the course id matches none of them.
std::optional<QString> LectureReviewPane::courseName() const
{
    if (!m_project || !m_context.library)
        return std::nullopt;
    const std::optional<QUuid> course = m_project->categoryID();
    if (!course)
        return std::nullopt;
    for (const CourseCategory *category : m_context.library->fetchCategories().value_or(QList<CourseCategory *>()))
        if (category->id() == *course)
            return category->name();
    return std::nullopt;
}

// Checks the summary again, because this can be called without the button that is switched off for
// the lack of one.
void LectureReviewPane::makeReview()
{
    if (!m_project || !hasSummary(*m_project))
        return;
    MeetingProject &project = *m_project;
    // Taken once, so that the request and the check for an existing set below speak of the same
    // id.
    const QUuid id = setID();
    ReviewGenerationRequest request;
    request.setID = id;
    request.title = project.displayTitle();
    request.kind = u"lecture"_s;
    request.sources = {ReviewGenerator::Source{&project, courseName(), {}}};
    if (const std::optional<QUuid> course = project.categoryID())
        request.categoryID = NewReviewSetState::uuidText(*course);
    // True when the store already holds a set under this id, which makes the job a remake instead
    // of a first run.
    request.regenerate = m_context.store && m_context.store->findSet(id).has_value();
    // The language is looked up at the moment of the request, not when the start view was built.
    request.language = ReviewLanguage::currentOption({&project}).code;
    startReviewGeneration(m_context.generator, request);
}

void LectureReviewPane::startRename()
{
    const std::optional<ReviewSet> set = lectureSet();
    if (!set || !m_context.store)
        return;
    // Held in a guarded pointer, so renameDialog gives null again once the dialog is destroyed.
    m_rename = openReviewRenameDialog(this, *m_context.store, set->id, set->title);
}

// Whether there is a summary is decided once, here, for the button's look, its enabled state and
// the note. The view does not follow later changes by itself; the recording's changed signal has
// it built anew.
QWidget *LectureReviewPane::makeStartView()
{
    const bool summary = m_project && hasSummary(*m_project);
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new lecture_review_pane_detail::Badge, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    TextLabel *text = makeReviewTextLabel(
        bilingualText(u"按总结生成记忆卡片和一组小测验，每张卡都标出在总结里的章节。"_s,
                      u"Make flashcards and a short quiz from the summary, each linked to its chapter."_s),
        15, FontWeight::regular, secondaryTextColor());
    text->setWordWrap(true);
    text->setExtraLineSpacing(3);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(340);
    // Centred by stretches rather than by alignment, so the wrapped text gets the height of all its lines.
    auto *textRow = new QHBoxLayout;
    textRow->addStretch(1);
    // With 100 against 1 and 1 the text gets nearly all the width until it reaches its maximum of
    // 340; beyond that the two stretches share what is left.
    textRow->addWidget(text, 100);
    textRow->addStretch(1);
    column->addLayout(textRow);
    column->addSpacing(24);
    m_make = new StyledButton(lecture_review_pane_detail::makeStyle(summary), bilingualText(u"生成复习"_s, u"Make Review"_s));
    m_make->setSymbolName(u"sparkles"_s);
    m_make->setEnabled(summary);
    connect(m_make, &StyledButton::clicked, this, &LectureReviewPane::makeReview);
    column->addWidget(m_make, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    // The menu takes a list of recordings; it is empty when the recording is gone.
    m_language = new ReviewLanguageMenu(m_project ? QList<MeetingProject *>{m_project.data()} : QList<MeetingProject *>());
    column->addWidget(m_language, 0, Qt::AlignHCenter);
    if (!summary) {
        column->addSpacing(12);
        m_note = makeReviewTextLabel(bilingualText(u"这条录音还没有总结。"_s, u"This recording doesn’t have a summary yet."_s),
                                     13, FontWeight::regular, secondaryTextColor());
        m_note->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_note, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return view;
}

// Safe to call on any signal, since it reads the state afresh and does nothing costly while the
// outcome is the same. The loading view wins over a stored set: while an existing set is made
// again, its body gives way to the loading view and comes back afterwards.
void LectureReviewPane::refresh()
{
    const QUuid id = setID();
    const bool generating = m_context.generator && m_context.generator->isGenerating(id);
    const std::optional<ReviewSet> set = lectureSet();
    const bool failed = m_context.generator && m_context.generator->errors().contains(id);
    Content content = Content::start;
    if (generating || m_slot->loaderUp())
        content = Content::loading;
    else if (set)
        content = Content::body;

    // Comes before the early return below, because an error can appear or go while the content
    // stays the same.
    refreshError();
    if (content == Content::loading && m_slot->loading()) {
        // Success needs a stored set and no error. A failed remake therefore counts as a failure
        // although the earlier set is still in the store.
        m_slot->loading()->setSuccess(set.has_value() && !failed);
        m_slot->loading()->setFinished(!generating);
    }
    // A new set id makes a new body.
    const bool sameBody = content != Content::body || (set && set->id == m_bodySetID);
    // Without this return each signal from the store or the generator would replace the view and
    // lose what the user was doing in it. The set itself may have changed, by a new title for
    // instance, so the menu is still given the current one.
    if (content == m_content && m_built && sameBody) {
        if (m_menu && set)
            m_menu->setSet(*set);
        return;
    }
    m_content = content;
    m_built = true;
    // These are raw pointers into the view about to be replaced and would not become null by
    // themselves, as the guarded m_menu does. They are cleared before the switch so that the new
    // view can set its own.
    m_body = nullptr;
    m_make = nullptr;
    m_language = nullptr;
    m_note = nullptr;
    switch (content) {
    case Content::loading: {
        auto *loading = new PelkoLoadingView(QString(),
                                         bilingualText(u"正在生成卡片和小测验，通常要半分钟到一分钟……"_s,
                                                       u"Making cards and a quiz. This usually takes 30–60 seconds…"_s));
        loading->setSuccess(set.has_value() && !failed);
        loading->setFinished(!generating);
        m_slot->showLoading(loading);
        break;
    }
    case Content::body: {
        // Remembered so that a later refresh can tell a changed set, which keeps the body, from
        // another set, which needs a new one.
        m_bodySetID = set->id;
        const bool canRegenerate = m_project && hasSummary(*m_project);
        // The body supplies the history action and gets the finished menu back. The set is
        // captured as a copy, which ages; the pointer kept in m_menu is how refresh hands over
        // newer versions.
        const ReviewSetBody::MenuBuilder menu = [this, canRegenerate, set = *set](std::function<void()> history) {
            ReviewMoreMenu::Actions actions;
            actions.onHistory = std::move(history);
            actions.onRename = [this] { startRename(); };
            auto *more = new ReviewMoreMenu(m_context, set, canRegenerate, std::move(actions));
            m_menu = more;
            return static_cast<QWidget *>(more);
        };
        m_body = new ReviewSetBody(m_context, *set, false, menu);
        m_slot->show(m_body);
        break;
    }
    case Content::start:
        m_slot->show(makeStartView());
        break;
    }
}

// Brings the error row in line with the generator. The same message keeps its widget, another
// message gets a new one, and no message removes it and hides the row, so its margins take no
// space.
void LectureReviewPane::refreshError()
{
    const QUuid id = setID();
    const std::optional<QString> failure = m_context.generator && m_context.generator->errors().contains(id)
                                               ? std::optional(m_context.generator->errors().value(id))
                                               : std::nullopt;
    if (m_error && (!failure || m_error->message() != *failure)) {
        delete m_error;
        // Has to be null before the next test, which makes the replacement when there is a new
        // message.
        m_error = nullptr;
    }
    if (failure && !m_error) {
        m_error = new ReviewErrorText(*failure, dynamicColor(0xD93025, 0xFF5A4F), std::nullopt, m_errorRow);
        m_errorRow->layout()->addWidget(m_error);
        m_error->show();
    }
    m_errorRow->setVisible(failure.has_value());
}

} // namespace pelko
