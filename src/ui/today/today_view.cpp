#include "ui/today/today_view.h"

#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/icu_text.h"
#include "core/start_up_workers.h"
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
#include "ui/kit/first_frame.h"
#include "ui/kit/script_line_height.h"
#include "ui/kit/styled_button.h"
#include "ui/today/recent_opened.h"
#include "ui/today/home_chat_context.h"
#include "ui/kit/spring.h"
#include "ui/editor/summary_status_views.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/today/app_clock.h"
#include "ui/today/event_hint_line.h"
#include "ui/today/greeting_header.h"
#include "ui/today/weather_glyph.h"
#include "ui/today/today_ask_card.h"
#include "ui/today/today_conversation.h"
#include "ui/today/today_upcoming.h"
#include "ui/today/today_viewport.h"

#include <QCoroTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <unicode/locid.h>
#include <QBoxLayout>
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
    , m_recent(m_sources.recent ? m_sources.recent : &RecentOpened::shared())
    , m_viewport(new TodayViewport(this))
    , m_page(new QScrollArea(this))
    , m_conversation(new TodayConversation(*m_follow, *m_viewport))
    , m_pickerButton(new StyledButton(std::make_unique<PlainBounceStyle>()))
    , m_chipsSlot(new QVBoxLayout)
    , m_recentSlot(new QVBoxLayout)
    , m_upcomingSlot(new QVBoxLayout)
{
    setObjectName(u"TodayView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, int(std::lround(topInset)), 0, 0);
    layout->addWidget(m_page);

    m_page->setFrameShape(QFrame::NoFrame);
    m_page->setWidgetResizable(true);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page->viewport()->setAutoFillBackground(false);
    // The column stays at most 1,180 wide, centred in the scroll area.
    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    auto *columnBox = new QWidget;
    columnBox->setObjectName(u"TodayColumn"_s);
    columnBox->setMaximumWidth(kColumnMaxWidth);
    centre->addStretch(0);
    centre->addWidget(columnBox, 1);
    centre->addStretch(0);
    auto *column = new QVBoxLayout(columnBox);
    column->setContentsMargins(kColumnSideMargin, 22, kColumnSideMargin, 40);
    column->setSpacing(18);

    // The header: the date line over the greeting.
    auto *header = new QVBoxLayout;
    header->setSpacing(6);
    m_dateLine = makePlainTextLabel({}, 13, FontWeight::medium, secondaryTextColor());
    m_dateLine->setObjectName(u"TodayDateLine"_s);
    m_greeting = makePlainTextLabel({}, 30, FontWeight::bold, primaryTextColor());
    m_greeting->setObjectName(u"TodayGreeting"_s);
    header->addWidget(m_dateLine);
    // The greeting row: the greeting, then the weather.
    auto *greetingRow = new QHBoxLayout;
    greetingRow->setSpacing(10);
    greetingRow->addWidget(m_greeting, 0, Qt::AlignVCenter);
    m_weatherGlyph = new WeatherGlyph(24, m_sources.weather);
    greetingRow->addWidget(m_weatherGlyph, 0, Qt::AlignVCenter);
    greetingRow->addStretch(1);
    header->addLayout(greetingRow);
    column->addLayout(header);
    column->addWidget(new SyncProgressLine);
    m_chipsSlot->setContentsMargins(0, 0, 0, 0);
    m_pickerButton->setObjectName(u"TodayPickerButton"_s);
    m_pickerButton->setToolTip(bilingualText(u"选择录音（最多 5 条）"_s, LocalizedText(u"Choose recordings (up to 5)"_s)));
    m_pickerButton->setContent(makePickerButtonFace());
    m_pickerButton->setFixedSize(32, 32);
    connect(m_pickerButton, &QAbstractButton::clicked, this, &TodayView::togglePicker);
    column->addWidget(makeAskCard());

    // The lists row: Recent takes what the Next 7 Days column leaves.
    // The page scrolls up and down only: where the two side by side need more than the window's width, Next 7 Days
    // goes under Recent instead of past the right edge, out of sight and reach (see arrangeLists()).
    m_lists = new QBoxLayout(QBoxLayout::LeftToRight);
    m_lists->setSpacing(kListsSpacing);
    m_recentSlot->setContentsMargins(0, 0, 0, 0);
    m_upcomingSlot->setContentsMargins(0, 0, 0, 0);
    m_lists->addLayout(m_recentSlot, 1);
    m_lists->addLayout(m_upcomingSlot, 0);
    column->addLayout(m_lists);
    column->addStretch(1);
    // Sized before it is set, so that the area does not lay the page out at its size hint: the lists are not made
    // yet, and the area sizes it to its viewport anyway.
    body->resize(m_page->viewport()->size());
    m_page->setWidget(body);
    // After setWidget, which turns it on: the page lies on the window's backdrop.
    body->setAutoFillBackground(false);

    m_page->viewport()->installEventFilter(this);
    // The area decides its bar from the range it had before a resize (at first the one of its default size, where
    // the column overflows) and hides a bar that nothing is left to scroll only on the next turn. The first frame
    // of the page then showed a bar over an empty range, the column laid out a bar's width narrower, and a second
    // layout and paint followed at once. Laying the bars out again as soon as the range empties keeps that frame
    // right; a bar coming back waits for Qt's own pass as before.
    connect(m_page->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int minimum, int maximum) {
        if (minimum == maximum)
            m_page->setVerticalScrollBarPolicy(m_page->verticalScrollBarPolicy());
    });
    m_card->installEventFilter(this);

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
    // Until the whole library is read, a recording opened or picked meanwhile is read first.
    connect(m_recent, &RecentOpened::idsChanged, this, [this] { m_wholeRead ? rebuildLists() : reloadQueries(); });
    connect(this, &TodayView::picksChanged, this, [this] {
        if (!m_wholeRead)
            reloadQueries();
    });
    // A set that gains or loses material changes what the picks resolve to. With no set picked, the sets show only
    // in the picker: the lists stay as they are. The sets are read on the pool and arrive during the first frames,
    // where making the lists again drew the page a second time.
    if (m_review)
        connect(m_review, &ReviewStore::setsChanged, this, [this] {
            if (m_askReviewIDs.isEmpty())
                Q_EMIT offeredReviewSetsChanged();
            else
                Q_EMIT picksChanged();
        });
    connect(m_events, &EventsState::doneChanged, this, &TodayView::rebuildLists);
    connect(m_events, &EventsState::manualChanged, this, &TodayView::rebuildLists);
    connect(m_events, &EventsState::hiddenChanged, this, &TodayView::rebuildLists);
    connect(this, &TodayView::projectsChanged, this, &TodayView::rebuildLists);
    connect(this, &TodayView::picksChanged, this, &TodayView::rebuildLists);
    connect(this, &TodayView::recentChanged, this, &TodayView::rebuildLists);
    connect(&AppClock::shared(), &AppClock::nowChanged, this, &TodayView::refreshHeader);
    m_seenUser = userID();
    reloadQueries();
    if (m_context) {
        // On the pool too, with the events of what it brings: the fetch and the events' build of a large library
        // are each longer than a frame here.
        const auto readWhole = [this] {
            if (!m_readingWhole)
                runDetached(readWholeInBackground());
        };
        // While the library is read on the pool, reading it here too would hold the page up for as long: the lists
        // fill in from what that read brings, as soon as it is back.
        if (m_context->isReadingAhead())
            m_context->afterProjectsReadAhead(this, readWhole);
        else
            afterFirstFrame(this, readWhole);
    } else {
        m_wholeRead = true;
    }
    refreshThread();
    ringTarget();
    refreshHeader();
}

TodayView::~TodayView() = default;

QString TodayView::dateLineText(Date date)
{
    // Upper case by the rules of the same locale the text is written in.
    icu::UnicodeString text = toIcuText(skeletonDateText(date, u"EEEEMMMMd"_s, Calendar::current()));
    return fromIcuText(text.toUpper(appLanguageLocale()));
}

void TodayView::prepareDateLineInBackground()
{
    // The formatter cache is shared and locked: a screen that asks before this is done waits for it.
    const Date now = AppClock::shared().now();
    runAtStartUp([now] { (void)dateLineText(now); });
}

QFont TodayView::overviewFont()
{
    return appFont(14, FontWeight::regular);
}

void TodayView::measureCardLinesInBackground()
{
    measureBothScriptsAhead(overviewFont());
}

void TodayView::refreshHeader()
{
    const Date now = AppClock::shared().now();
    m_dateLine->setText(dateLineText(now));
    const QString name = m_account && m_account->user() ? m_account->user()->shownName() : QString();
    m_greeting->setText(greetingText(name, now));
}

void TodayView::reloadQueries()
{
    // The whole list takes a step through every row of the library, longer than a frame in a large one: it is read
    // on the pool, and until it is back the page lists what it shows (firstFrameProjects()), read here. One read
    // at a time: the store's answer is the library as it stands when the read is back, changes made meanwhile
    // included.
    const bool readWhole = m_context && m_wholeRead;
    if (readWhole)
        m_wholeRead = false;
    readQueries();
    // After the first frame's read, whose place a whole list answered at once (by a store that reads here) takes.
    if (readWhole && !m_readingWhole)
        runDetached(readWholeInBackground());
    Q_EMIT projectsChanged();
}

QCoro::Task<> TodayView::readWholeInBackground()
{
    const QPointer<TodayView> self(this);
    m_readingWhole = true;
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_readingWhole = false;
    });
    for (;;) {
        auto reading = m_context->fetchProjectsInBackground(activeProjectsQuery());
        const bool answeredAtOnce = reading.isReady();
        auto whole = co_await std::move(reading);
        if (!self || !m_context)
            co_return;
        // Finding a hundred thousand records and then what the page shows of them is nearly a frame's work each:
        // the second waits for the next turn, and a change of the library meanwhile has the list read again. An
        // answer given at once took this turn anyway.
        const quint64 asRead = m_context->changeCount();
        if (!answeredAtOnce) {
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
            if (!self || !m_context)
                co_return;
            if (m_context->changeCount() != asRead)
                continue;
        }
        QList<MeetingProject *> projects = std::move(whole).value_or(QList<MeetingProject *>());
        // The events of the whole library are built on the pool first: every summary read and their rows folded
        // held the window for more than half a second, and the page asks for them as soon as it has the list.
        auto preparing = m_events->prepareStudyEvents(projects);
        co_await std::move(preparing);
        if (!self || !m_context)
            co_return;
        if (m_context->changeCount() != asRead)
            continue;
        takeWholeList(std::move(projects));
        co_return;
    }
}

void TodayView::takeWholeList(QList<MeetingProject *> whole)
{
    const QStringList before = shownOfProjects();
    m_wholeRead = true;
    m_projects = std::move(whole);
    m_categories = m_context->fetchCategories(RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}})
                       .value_or(QList<CourseCategory *>());
    // The same lists made again would only move what the user sees for nothing.
    if (m_pickerShown || shownOfProjects() != before)
        Q_EMIT projectsChanged();
}

QStringList TodayView::shownOfProjects() const
{
    QStringList shown;
    const QList<StudyEvent> events = m_events->studyEvents(m_projects);
    for (const StudyEvent &event : events)
        shown << event.id;
    shown << QString();
    for (const MeetingProject *recording : recentRecordings(openEvents(events)))
        shown << recording->id().toString();
    shown << QString();
    for (const MeetingProject *recording : pickedRecordings())
        shown << recording->id().toString();
    return shown;
}

void TodayView::readQueries()
{
    m_projects.clear();
    m_categories.clear();
    if (m_context) {
        m_projects = firstFrameProjects();
        m_categories = m_context
                           ->fetchCategories(RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}})
                           .value_or(QList<CourseCategory *>());
    }
}

QList<MeetingProject *> TodayView::firstFrameProjects() const
{
    // A library of ten thousand recordings takes longer to read than the rest of the start together, and the page
    // shows a handful of them: the rest is read once it has painted.
    RecordQuery newest = activeProjectsQuery();
    newest.limit = kRecentRows;
    // Those with a summary (their events), the newest, the recently opened and those the question is asked of.
    QList<QUuid> wanted;
    for (const MeetingProject *recording : m_context->fetchProjects(newest).value_or(QList<MeetingProject *>()))
        wanted << recording->id();
    wanted << m_recent->ids() << m_askIDs;
    if (!m_context->isReadingAhead())
        return activeSummarizedOr(*m_context, wanted);
    // The summarised ones come with the library read on the pool; until then, the few the page names.
    std::optional<RecordFilter> listed;
    for (const QUuid &id : std::as_const(wanted)) {
        const RecordFilter one = RecordFilter::where(MeetingProject::Property::id, RecordFilter::Op::equal, id);
        listed = listed ? *listed || one : one;
    }
    if (!listed)
        return {};
    RecordQuery byID = activeProjectsQuery();
    byID.filter = byID.filter && *listed;
    return m_context->fetchProjects(byID).value_or(QList<MeetingProject *>());
}

void TodayView::setQuestion(const QString &question)
{
    if (question == m_question)
        return;
    m_question = question;
    if (m_field->toPlainText() != question) {
        const QSignalBlocker quiet(m_field);
        m_field->setPlainText(question);
        m_field->moveCursor(QTextCursor::End);
    }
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
    return openEvents(m_events->studyEvents(m_projects));
}

QList<StudyEvent> TodayView::openEvents(QList<StudyEvent> events) const
{
    const QSet<QString> &done = m_events->done();
    events.removeIf([&done](const StudyEvent &event) { return done.contains(event.id); });
    return events;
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
    // The question is asked of the whole library, or of whole folders: a list still being read is read here.
    if (!m_wholeRead && m_context)
        takeWholeList(m_context->fetchProjects(activeProjectsQuery()).value_or(QList<MeetingProject *>()));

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
    // The length as every other place shows it, by the one rule of durationText.
    if (seconds > 0)
        line += u" · "_s + durationText(seconds);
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
    for (QVBoxLayout *slot : {m_chipsSlot, m_recentSlot, m_upcomingSlot}) {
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
    // One ask of the events model serves the lists and the hint line.
    const QList<StudyEvent> events = m_events->studyEvents(m_projects);
    const QList<StudyEvent> open = openEvents(events);
    m_recentSlot->addWidget(makeRecentColumn(open));
    m_upcomingSlot->addWidget(makeUpcomingColumn(open), 0, Qt::AlignTop);
    arrangeLists();
    refreshHintItems(events);
    refreshCard();
    // A change made under an animation brings the new lists in along its spring.
    if (const Spring *spring = changeSpring(); spring && m_cardShown) {
        for (QWidget *list : {recentColumn(), upcomingColumn()}) {
            auto *effect = new QGraphicsOpacityEffect(list);
            effect->setOpacity(0);
            list->setGraphicsEffect(effect);
            auto *fade = new SpringAnimation(list);
            fade->setSpring(*spring);
            connect(fade, &QVariantAnimation::valueChanged, effect,
                    [effect](const QVariant &value) { effect->setOpacity(value.toReal()); });
            connect(fade, &QAbstractAnimation::finished, list, [list] { list->setGraphicsEffect(nullptr); });
            fade->animate(0.0, 1.0);
        }
    }
}

QWidget *TodayView::upcomingColumn() const
{
    QLayoutItem *item = m_upcomingSlot->itemAt(0);
    return item ? item->widget() : nullptr;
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
    refreshHeader();
    const std::optional<QString> now = userID();
    if (now == m_seenUser)
        return;
    m_seenUser = now;
    resetConversation();
}

void TodayView::refreshThread()
{
    m_conversation->setTurns(m_freeTurns, m_sending);
    refreshCard();
}

bool TodayView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        refreshCard();
    }
    // A popup closes on a click outside by itself; Escape closes it too.
    if (watched == m_popover && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_popover->close();
        return true;
    }
    if (watched == m_card && event->type() == QEvent::Show && !m_cardShown) {
        ringTarget();
        m_cardShown = true;
        // Views that show the time of day keep the clock going from here on.
        AppClock::shared().start();
    }
    if (watched == m_page->viewport() && event->type() == QEvent::Resize) {
        arrangeLists();
        reportViewport();
    }
    return QWidget::eventFilter(watched, event);
}

void TodayView::arrangeLists()
{
    QWidget *recent = recentColumn();
    QWidget *upcoming = upcomingColumn();
    if (!recent || !upcoming)
        return;
    // Decided from the viewport, not from the laid-out column, so the choice cannot feed back on itself.
    const int width = std::min(m_page->viewport()->width(), int(kColumnMaxWidth)) - 2 * kColumnSideMargin;
    const bool sideBySide = recent->minimumSizeHint().width() + kListsSpacing + UpcomingColumn::kWidth <= width;
    m_lists->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (sideBySide) {
        upcoming->setFixedWidth(UpcomingColumn::kWidth);
    } else {
        upcoming->setMinimumWidth(0);
        upcoming->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void TodayView::reportViewport()
{
    m_viewport->setHeight(m_page->viewport()->height());
}

} // namespace pelko
