#include "ui/today/today_view.h"

#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/detached_task.h"
#include "events/events_state.h"
#include "events/timetable_context.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "ui/chat/chat_follow_state.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/today/recent_opened.h"
#include "ui/today/home_chat_context.h"
#include "ui/today/today_conversation.h"
#include "ui/today/today_viewport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace today_view_detail {

QList<const MeetingProject *> constList(const QList<MeetingProject *> &records)
{
    return QList<const MeetingProject *>(records.cbegin(), records.cend());
}

ChatTurn newTurn(ChatTurn::Role role, const QString &content)
{
    ChatTurn turn;
    turn.role = role;
    turn.content = content;
    turn.createdAt = Clock::shared().now();
    return turn;
}

} // namespace today_view_detail

TodayView::TodayView(Sources sources, qreal topInset, QWidget *parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_context(m_sources.context)
    , m_account(m_sources.account)
    , m_events(m_sources.events ? m_sources.events : &EventsState::shared())
    , m_review(m_sources.review ? m_sources.review : ReviewStore::current())
    , m_follow(new ChatFollowState(this))
    , m_viewport(new TodayViewport(this))
    , m_page(new QScrollArea(this))
    , m_conversation(new TodayConversation(*m_follow, *m_viewport))
    , m_field(new QLineEdit)
    , m_send(new QPushButton)
    , m_recent(m_sources.recent ? m_sources.recent : &RecentOpened::shared())
    , m_pickerButton(new StyledButton(std::make_unique<PlainBounceStyle>()))
    , m_chipsSlot(new QVBoxLayout)
    , m_recentSlot(new QVBoxLayout)
{
    setObjectName(u"TodayView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, int(std::lround(topInset)), 0, 0);
    layout->addWidget(m_page);

    m_page->setFrameShape(QFrame::NoFrame);
    m_page->setWidgetResizable(true);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(28, 20, 28, 28);
    column->setSpacing(14);
    column->addWidget(m_conversation);

    m_chipsSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_chipsSlot);
    auto *askRow = new QHBoxLayout;
    askRow->setSpacing(8);
    m_pickerButton->setObjectName(u"TodayPickerButton"_s);
    m_pickerButton->setToolTip(bilingualText(u"选择录音（最多 5 条）"_s, LocalizedText(u"Choose recordings (up to 5)"_s)));
    m_pickerButton->setContent(makePickerButtonFace());

    m_pickerButton->setFixedSize(32, 32);
    connect(m_pickerButton, &QAbstractButton::clicked, this, &TodayView::togglePicker);
    askRow->addWidget(m_pickerButton);
    m_field->setObjectName(u"TodayQuestionField"_s);
    m_field->setFont(appFont(15, FontWeight::regular));
    m_field->setPlaceholderText(bilingualText(u"问问你的录音和 Events…"_s, LocalizedText(u"Ask about your recordings and Events…"_s)));
    m_send->setObjectName(u"TodaySendButton"_s);
    m_send->setText(bilingualText(u"发送"_s, LocalizedText(u"Send"_s)));
    askRow->addWidget(m_field, 1);
    askRow->addWidget(m_send);
    column->addLayout(askRow);
    m_recentSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_recentSlot);
    column->addStretch(1);
    m_page->setWidget(body);

    m_field->installEventFilter(this);
    m_page->viewport()->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { setQuestion(text); });
    const auto submit = [this] { submitQuestion(openEvents()); };
    connect(m_field, &QLineEdit::returnPressed, this, submit);
    connect(m_send, &QPushButton::clicked, this, submit);

    if (m_context) {
        connect(m_context, &LibraryStore::contentsChanged, this, &TodayView::reloadQueries);
        connect(m_context, &LibraryStore::recordEdited, this, [this](StoredRecord *record, int property) {
            // Only a bin date, a creation date or a folder's edit can move a record in, out or along the lists;
            // other edits keep the lists as they are and only change what the page shows of them.
            auto *project = qobject_cast<MeetingProject *>(record);
            if (!project || property == int(MeetingProject::Property::deletedAt)
                || property == int(MeetingProject::Property::createdAt))
                reloadQueries();
            else
                Q_EMIT projectsChanged();
        });
    }
    if (m_account)
        connect(m_account, &AccountStore::userChanged, this, &TodayView::userMayHaveChanged);
    connect(m_recent, &RecentOpened::idsChanged, this, &TodayView::rebuildLists);
    // A set that gains or loses material changes what the picks resolve to.
    if (m_review)
        connect(m_review, &ReviewStore::setsChanged, this, &TodayView::picksChanged);
    connect(m_events, &EventsState::doneChanged, this, &TodayView::rebuildLists);
    connect(m_events, &EventsState::manualChanged, this, &TodayView::rebuildLists);
    connect(m_events, &EventsState::hiddenChanged, this, &TodayView::rebuildLists);
    connect(this, &TodayView::projectsChanged, this, &TodayView::rebuildLists);
    connect(this, &TodayView::picksChanged, this, &TodayView::rebuildLists);
    connect(this, &TodayView::recentChanged, this, &TodayView::rebuildLists);
    m_seenUser = userID();
    reloadQueries();
    refreshThread();
}

TodayView::~TodayView() = default;

void TodayView::reloadQueries()
{
    m_projects.clear();
    m_categories.clear();
    if (m_context) {
        m_projects = m_context->fetchProjects(activeProjectsQuery()).value_or(QList<MeetingProject *>());
        m_categories = m_context
                           ->fetchCategories(RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}})
                           .value_or(QList<CourseCategory *>());
    }
    Q_EMIT projectsChanged();
}

void TodayView::setQuestion(const QString &question)
{
    if (question == m_question)
        return;
    m_question = question;
    if (m_field->text() != question)
        m_field->setText(question);
    refreshThread();
    Q_EMIT questionChanged();
}

void TodayView::setChatOpen(bool open)
{
    if (open == m_chatOpen)
        return;
    m_chatOpen = open;
    refreshThread();
}

bool TodayView::canSend() const
{
    return !m_sending && !m_question.trimmed().isEmpty();
}

QList<StudyEvent> TodayView::openEvents() const
{
    QList<StudyEvent> open = m_events->studyEvents(m_projects);
    const QSet<QString> &done = m_events->done();
    open.removeIf([&done](const StudyEvent &event) { return done.contains(event.id); });
    return open;
}

QList<MeetingProject *> TodayView::pickedRecordings() const
{
    QList<MeetingProject *> picked;
    for (const QUuid &id : m_askIDs) {
        const auto found = std::find_if(m_projects.cbegin(), m_projects.cend(),
                                        [&id](const MeetingProject *p) { return p->id() == id; });
        if (found != m_projects.cend())
            picked.append(*found);
    }
    return picked;
}

QList<CourseCategory *> TodayView::pickedCategories() const
{
    QList<CourseCategory *> picked;
    for (const QUuid &id : m_askCategoryIDs) {
        const auto found = std::find_if(m_categories.cbegin(), m_categories.cend(),
                                        [&id](const CourseCategory *c) { return c->id() == id; });
        if (found != m_categories.cend())
            picked.append(*found);
    }
    return picked;
}

QList<ReviewSet> TodayView::pickedReviewSets() const
{
    if (m_askReviewIDs.isEmpty() || !m_review)
        return {};
    const QList<ReviewSet> offered = ChatService::reviewSetsWithContent(m_review->sets());
    QList<ReviewSet> picked;
    for (const QUuid &id : m_askReviewIDs) {
        const auto found = std::find_if(offered.cbegin(), offered.cend(),
                                        [&id](const ReviewSet &set) { return set.id == id; });
        if (found != offered.cend())
            picked.append(*found);
    }
    return picked;
}

void TodayView::submitQuestion(const QList<StudyEvent> &events)
{
    if (!canSend())
        return;
    send(events);
}

void TodayView::send(const QList<StudyEvent> &events)
{
    if (m_sending)
        return;
    const QString question = m_question.trimmed();
    if (question.isEmpty())
        return;
    setQuestion({});
    setChatOpen(true);

    // The history is what was said before this question.
    const QList<ChatTurn> history = m_freeTurns;
    appendTurn(today_view_detail::newTurn(ChatTurn::Role::user, question));

    QList<ChatService::CourseClasses> groups;
    for (const CourseCategory *folder : pickedCategories()) {
        ChatService::CourseClasses group{folder, {}};
        for (const MeetingProject *recording : std::as_const(m_projects)) {
            if (recording->categoryID() == folder->id())
                group.recordings.append(recording);
        }
        groups.append(group);
    }
    const QList<MeetingProject *> picked = pickedRecordings();
    ChatService::Context context = !picked.isEmpty() || !groups.isEmpty()
                                       ? ChatService::crossRecordingContext(today_view_detail::constList(picked),
                                                                            groups, question)
                                       : homeChatContext(events);
    context = ChatService::attachReviewMaterial(context, pickedReviewSets(), today_view_detail::constList(m_projects));

    setSending(true);
    runDetached(ask(question, history, std::move(context), userID()));
}

QCoro::Task<> TodayView::ask(QString question, QList<ChatTurn> history, ChatService::Context context,
                             std::optional<QString> askedBy)
{
    const QPointer<TodayView> self(this);
    const ChatService::AskResult result = co_await ChatService::ask(question, history, context);
    if (!self)
        co_return;
    // Sending ends on every outcome before the result is looked at. The list is told once, with the answer in
    // place, so the waiting row turns into that answer instead of leaving and coming back.
    m_sending = false;
    // The answer belongs to the user who asked; another user (or nobody) never sees it.
    const bool sameUser = userID() == askedBy;
    if (sameUser) {
        ChatTurn turn = today_view_detail::newTurn(ChatTurn::Role::assistant, QString());
        if (result.value)
            turn.content = *result.value;
        else
            turn.error = result.value.error().description();
        m_freeTurns.append(turn);
    }
    refreshThread();
    Q_EMIT sendingChanged();
    if (sameUser)
        Q_EMIT turnsChanged();
}

ChatService::Context TodayView::homeChatContext(const QList<StudyEvent> &events) const
{
    HomeMaterial material;
    material.projects = m_projects;
    material.categories = m_categories;
    material.events = events;
    material.timetable = m_sources.timetableLines ? m_sources.timetableLines() : timetableContextLines();
    material.now = Clock::shared().now();
    return HomeChatContext::build(material);
}

void TodayView::resetConversation()
{
    m_freeTurns.clear();
    m_askIDs.clear();
    m_askCategoryIDs.clear();
    m_askReviewIDs.clear();
    Q_EMIT picksChanged();
    setQuestion({});
    refreshThread();
    Q_EMIT turnsChanged();
}

QString TodayView::recordingMetaLine(const MeetingProject &recording, Date now)
{
    QString line = dateTimeLine(recording.createdAt(), now, Calendar::current());
    const double seconds = recording.durationSeconds();
    if (seconds > 0) {
        // std::round takes halves away from zero.
        const QString minutes = QString::number(std::max<qint64>(1, qint64(std::round(seconds / 60.0))));
        line += u" · "_s + bilingualText(minutes + u" 分钟"_s, LocalizedText(u"%@m"_s, {minutes}));
    }
    return line;
}

void TodayView::openRecording(const QUuid &recording) const
{
    if (m_sources.openRecording)
        m_sources.openRecording(recording);
}

void TodayView::openLibrary() const
{
    if (m_sources.openLibrary)
        m_sources.openLibrary();
}

QWidget *TodayView::recentColumn() const
{
    QLayoutItem *item = m_recentSlot->itemAt(0);
    return item ? item->widget() : nullptr;
}

QWidget *TodayView::pickedItemsRow() const
{
    QLayoutItem *item = m_chipsSlot->itemAt(0);
    return item ? item->widget() : nullptr;
}

void TodayView::rebuildLists()
{
    // Made again from the state of now: nothing of the old views is kept.
    for (QVBoxLayout *slot : {m_chipsSlot, m_recentSlot}) {
        while (QLayoutItem *item = slot->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
    }
    // Picks that no longer resolve have no chip; with none left the row goes.
    if (!pickedCategories().isEmpty() || !pickedRecordings().isEmpty() || !pickedReviewSets().isEmpty())
        m_chipsSlot->addWidget(makePickedItemsRow());
    m_recentSlot->addWidget(makeRecentColumn(openEvents()));
}

void TodayView::appendTurn(const ChatTurn &turn)
{
    m_freeTurns.append(turn);
    refreshThread();
    Q_EMIT turnsChanged();
}

void TodayView::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    refreshThread();
    Q_EMIT sendingChanged();
}

std::optional<QString> TodayView::userID() const
{
    if (!m_account || !m_account->user())
        return std::nullopt;
    return m_account->user()->id;
}

void TodayView::userMayHaveChanged()
{
    const std::optional<QString> now = userID();
    if (now == m_seenUser)
        return;
    m_seenUser = now;
    resetConversation();
}

void TodayView::refreshThread()
{
    m_conversation->setVisible(m_chatOpen);
    m_conversation->setTurns(m_freeTurns, m_sending);
    m_send->setEnabled(canSend());
}

bool TodayView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_focused = event->type() == QEvent::FocusIn;
    if (watched == m_page->viewport() && event->type() == QEvent::Resize)
        reportViewport();
    return QWidget::eventFilter(watched, event);
}

void TodayView::reportViewport()
{
    m_viewport->setHeight(m_page->viewport()->height());
}

} // namespace pelko
