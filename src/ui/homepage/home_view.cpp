#include "ui/homepage/home_view.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/detached_task.h"
#include "courses/course_auto_file.h"
#include "events/events_state.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "platform/reduce_motion.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "recording/recording_controller.h"
#include "ui/editor/summary_status_views.h"
#include "ui/homepage/interrupted_banner.h"
#include "ui/homepage/recording_card.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/header_frost.h"
#include "ui/kit/home_grouping.h"
#include "ui/kit/picture_fade.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/library/library_toolbar.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace home_view_detail {

// A quick-filter chip: title and count in a capsule, brand-filled while selected.
class FilterChip : public QAbstractButton
{
public:
    FilterChip(const QString &label, bool selected, QWidget *parent) : QAbstractButton(parent), m_selected(selected)
    {
        setText(label);
        // One of the chips is the filter shown: told to accessibility as checked, and a click on it keeps it.
        setCheckable(true);
        setAutoExclusive(true);
        setChecked(selected);
        applyAppFont(this, 13, selected ? FontWeight::semibold : FontWeight::medium);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(34);
        repaintOnColorChange(this);
        PressBounce::follow(this);
    }
    QSize sizeHint() const override
    {
        return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 28, 34);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        const ColorTheme &theme = ThemeStore::shared().current();
        painter.fillPath(capsule, m_selected ? dynamicColor(theme.brandL, theme.brandD).color()
                                             : themeSurfaceColor().color());
        if (!m_selected) {
            painter.setPen(QPen(primaryTextColor().withOpacity(0.08).color(), 1));
            painter.drawPath(capsule);
        }
        painter.setPen(m_selected ? QColor(Qt::white) : primaryTextColor().color());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_selected;
};

QLabel *text(const QString &value, qreal size, FontWeight weight, bool secondary, QWidget *parent)
{
    QLabel *label = makePlainTextLabel(value, size, weight, secondary ? secondaryTextColor() : primaryTextColor(), parent);
    label->setWordWrap(true);
    return label;
}

// The day filter and the number of recordings: ease in and out over 0.2 s.
GridMotion easedMotion()
{
    return GridMotion::timed(easeInOutCurve(), Milliseconds(200));
}

// A keystroke of search.
const Spring &searchSpring()
{
    static const Spring spring = Spring::fromResponse(0.38, 0.86);
    return spring;
}

} // namespace home_view_detail

HomeView::HomeView(Sources sources, qreal topInset, QWidget *parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_events(m_sources.events ? m_sources.events : &EventsState::shared())
{
    setObjectName(u"HomeView"_s);
    m_entranceStep = new QTimer(this);
    m_entranceStep->setSingleShot(true);
    m_entranceStep->setInterval(0);
    connect(m_entranceStep, &QTimer::timeout, this, &HomeView::stepEntrance);
    if (!m_sources.scanLibrary)
        m_sources.scanLibrary = [](const QList<MeetingProject *> &list, LibraryStore &context) {
            CourseAutoFile::scanLibrary(list, context);
        };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(kSideMargin, int(std::lround(topInset)) + 6, kSideMargin, 40);
    m_column->setSpacing(0);
    m_column->addWidget(new SyncProgressLine(content));
    m_bannerBox = new QWidget(content);
    m_bannerLayout = new QVBoxLayout(m_bannerBox);
    m_bannerLayout->setContentsMargins(0, 0, 0, 0);
    m_bannerLayout->setSpacing(12);
    m_column->addWidget(m_bannerBox);
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_grid)
            m_grid->materialize();
    });
    // The content scrolls under the toolbar row; the band keeps it from showing through the row's title.
    if (topInset > 0)
        new UnderToolbarEdge(topInset, this);

    const HomeEnvironment &env = m_sources.environment;
    if (env.context) {
        const auto changed = [this] {
            if (const std::optional<GridMotion> waiting = cancelEntrance(); waiting && !m_motion)
                m_motion = waiting;
            m_projectsEdited = true;
            m_listFacts.reset();
            dropRemoved();
            scheduleReload();
        };
        connect(env.context, &LibraryStore::contentsChanged, this, changed);
        connect(env.context, &LibraryStore::recordEdited, this, [changed](StoredRecord *, int) { changed(); });
    }
    if (env.recorder) {
        connect(env.recorder, &RecordingController::projectChanged, this, &HomeView::scheduleReload);
        connect(env.recorder, &RecordingController::phaseChanged, this, &HomeView::scheduleReload);
    }
    connect(m_events, &EventsState::doneChanged, this, &HomeView::scheduleReload);
    for (const auto changed : {&EventsState::doneChanged, &EventsState::manualChanged, &EventsState::hiddenChanged,
                               &EventsState::userIDChanged, &EventsState::zoneChanged})
        connect(m_events, changed, this, [this] { m_todoMemo.reset(); });
    reload();
}

HomeView::~HomeView() = default;

void HomeView::setLibraryFilter(const LibraryFilter &filter)
{
    if (filter == m_libraryFilter)
        return;
    m_libraryFilter = filter;
    rebuild();
}

void HomeView::setFilterDate(const std::optional<Date> &day)
{
    if (day == m_filterDate)
        return;
    m_filterDate = day;
    m_motion = home_view_detail::easedMotion();
    rebuild();
}

void HomeView::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    m_motion = GridMotion::along(home_view_detail::searchSpring());
    rebuild();
    // A new list of results starts at its top; the place scrolled to belonged to the list before.
    m_scroll->verticalScrollBar()->setValue(0);
}

CourseCategory *HomeView::selectedCategory() const
{
    const std::optional<QUuid> id = m_libraryFilter.categoryID();
    if (!id)
        return nullptr;
    for (CourseCategory *category : m_categories)
        if (category->id() == *id)
            return category;
    return nullptr;
}

QString HomeView::libraryTitle() const
{
    if (CourseCategory *category = selectedCategory())
        return category->name();
    return appLocalized(u"所有录音"_s);
}

QList<MeetingProject *> HomeView::interruptedProjects() const
{
    const RecordingController *recorder = m_sources.environment.recorder;
    const MeetingProject *held = recorder ? recorder->project() : nullptr;
    QList<MeetingProject *> result = listFacts().interrupted;
    if (held)
        result.removeIf([held](const MeetingProject *project) { return held->id() == project->id(); });
    return result;
}

void HomeView::ListFacts::readOf(qsizetype from, qsizetype to)
{
    // The raw state compared as it is stored and where it is kept: no state, and no copy of the text, is made of
    // each of many thousands.
    const QString interruptedState = ProjectStatus(ProjectStatus::interrupted).toRaw();
    for (qsizetype at = from; at < to; ++at) {
        MeetingProject *project = projects.at(at);
        const auto *status = std::get_if<QString>(&project->valueInPlace(int(MeetingProject::Property::statusRaw)));
        if (status && *status == interruptedState)
            interrupted.append(project);
        // Whether a folder is named, not which: no id is read out of any of them.
        if (project->isAbsent(int(MeetingProject::Property::categoryID)))
            ++unfiled;
    }
}

const HomeView::ListFacts &HomeView::listFacts() const
{
    if (!m_listFacts || m_listFacts->projects != m_projects) {
        m_listFacts = ListFacts{m_projects, {}, 0};
        m_listFacts->readOf(0, m_projects.size());
    }
    return *m_listFacts;
}

QList<MeetingProject *> HomeView::folderList() const
{
    return projectsInFolder(m_projects, m_libraryFilter);
}

QList<MeetingProject *> HomeView::filteredList() const
{
    return projectsMatching(folderList(), m_filterDate, m_searchQuery);
}

QList<MeetingProject *> HomeView::lastSevenDays(const QList<MeetingProject *> &list, bool newestFirst)
{
    const Date now = Clock::shared().now();
    const Date cutOff = Calendar::current().addingDays(-7, now).value_or(now);
    const auto recent = [&cutOff](const MeetingProject *project) { return project->createdAt() >= cutOff; };
    // Newest first, those of the last seven days are the list's start, found by halving rather than by reading the
    // date of every recording. A list in another order (or with a date missing at one end) is walked.
    const auto dated = [](const MeetingProject *project) { return !std::isnan(project->createdAt().timeIntervalSinceReferenceDate()); };
    const bool halved = newestFirst
                        && (list.size() < 2
                            || (dated(list.constFirst()) && dated(list.constLast())
                                && !(list.constFirst()->createdAt() < list.constLast()->createdAt())));
    if (!halved) {
        QList<MeetingProject *> result;
        std::copy_if(list.cbegin(), list.cend(), std::back_inserter(result), recent);
        return result;
    }
    return list.first(std::partition_point(list.cbegin(), list.cend(), recent) - list.cbegin());
}

QList<MeetingProject *> HomeView::withOpenTodos(const QList<MeetingProject *> &list) const
{
    // Keystrokes that leave the list as it was (and the chip count beside the list itself) ask once; any change
    // of the library or the events forgets the answer.
    const Calendar calendar = Calendar::current();
    const Date today = calendar.startOfDay(Clock::shared().now());
    if (m_todoMemo && m_todoMemo->today == today && m_todoMemo->list == list)
        return m_todoMemo->open;
    m_todoMemo = TodoMemo{list, today, openTodosOf(list)};
    return m_todoMemo->open;
}

QList<MeetingProject *> HomeView::openTodosOf(const QList<MeetingProject *> &list) const
{
    // Only a recording with a summary has to-dos. The store finds those by an index of its own; the list is then
    // walked for them by address, so none of the others (in a first sync, all of them) is read.
    QList<MeetingProject *> summarized;
    if (LibraryStore *context = m_sources.environment.context; context && !list.isEmpty()) {
        const QList<MeetingProject *> withSummary = activeSummarizedOr(*context, {});
        if (!withSummary.isEmpty()) {
            const QSet<MeetingProject *> wanted(withSummary.cbegin(), withSummary.cend());
            for (MeetingProject *project : list)
                if (wanted.contains(project))
                    summarized.append(project);
        }
    } else {
        for (MeetingProject *project : list)
            if (!project->isAbsent(int(MeetingProject::Property::summaryData)))
                summarized.append(project);
    }
    const QSet<QString> &done = m_events->done();
    QSet<QUuid> open;
    for (const StudyEvent &event : m_events->studyEvents(summarized))
        if (event.projectID && !done.contains(event.id))
            open.insert(*event.projectID);
    QList<MeetingProject *> result;
    if (!open.isEmpty()) {
        for (MeetingProject *project : std::as_const(summarized))
            if (open.contains(project->id()))
                result.append(project);
    }
    return result;
}

QList<MeetingProject *> HomeView::shownList() const
{
    const QList<MeetingProject *> filtered = filteredList();
    if (m_gridFilter == 1)
        return lastSevenDays(filtered, !m_projectsEdited);
    if (m_gridFilter == 2)
        return withOpenTodos(filtered);
    return filtered;
}

CourseSuggestionSlot::Counts HomeView::suggestionCounts() const
{
    // Read from the suggestions held in memory: a large library with few suggestions builds no settings key per
    // recording, and one with none (a first sync) walks nothing at all.
    CourseSuggestionSlot::Counts counts;
    const QHash<QUuid, QString> &suggested = CourseAutoFile::suggestedCourses();
    if (suggested.isEmpty())
        return counts;
    for (MeetingProject *project : m_projects) {
        if (project->categoryID())
            continue;
        const QUuid id = project->id();
        const auto course = suggested.constFind(id);
        if (course == suggested.cend() || CourseAutoFile::suggestState(id).dismissed)
            continue;
        counts[*course] += 1;
    }
    return counts;
}

QString HomeView::autoFileKey() const
{
    return QString::number(m_projects.size()) + u'-' + QString::number(listFacts().unfiled);
}

HomeView::Content HomeView::content() const
{
    return contentFor(folderList(), filteredList());
}

HomeView::Content HomeView::contentFor(const QList<MeetingProject *> &folder,
                                       const QList<MeetingProject *> &filtered) const
{
    if (m_projects.isEmpty())
        return Content::emptyLibrary;
    if (selectedCategory() && folder.isEmpty())
        return Content::emptyFolder;
    if (!filtered.isEmpty())
        return Content::grid;
    return Content::noResults;
}

void HomeView::setGridFilter(int filter)
{
    if (filter == m_gridFilter)
        return;
    m_gridFilter = filter;
    rebuild();
}

bool HomeView::nextTwoColumns(bool current, qreal width)
{
    return current ? width >= kTwoColumnsKeep : width >= kTwoColumnsEnter;
}

void HomeView::gridWidthChanged(qreal width)
{
    m_twoColumns = nextTwoColumns(m_twoColumns, width);
    if (m_grid) {
        m_grid->setNewestFirst(!m_projectsEdited);
        m_grid->setContent(m_shown, m_twoColumns, width);
    }
}

void HomeView::scheduleReload()
{
    m_reload.schedule();
}

void HomeView::reload()
{
    reloadLists();
    m_autoFileCheck.cancel();
    scheduleAutoFile();
}

void HomeView::reloadLists()
{
    m_reload.cancel();
    LibraryStore *context = m_sources.environment.context;
    takeLists(context ? context->fetchProjects(activeProjectsQuery()).value_or(QList<MeetingProject *>())
                      : QList<MeetingProject *>());
}

void HomeView::reloadListsInBackground()
{
    m_reload.cancel();
    // A read out answers with the library as it stands when it is back, or reads again.
    if (!m_readingLists)
        runDetached(readListsInBackground());
}

QCoro::Task<> HomeView::readListsInBackground()
{
    const QPointer<HomeView> self(this);
    m_readingLists = true;
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_readingLists = false;
    });
    for (;;) {
        LibraryStore *context = m_sources.environment.context;
        if (!context) {
            reloadLists();
            m_autoFileCheck.schedule();
            co_return;
        }
        auto reading = context->fetchProjectsInBackground(activeProjectsQuery());
        const bool answeredAtOnce = reading.isReady();
        auto whole = co_await std::move(reading);
        if (!self)
            co_return;
        // Finding a hundred thousand records and then making the page of them is more than a frame's work each:
        // the page is made on the next turn, and a change of the library meanwhile has the list read again. An
        // answer given at once took this turn anyway.
        if (!answeredAtOnce) {
            const quint64 asRead = context->changeCount();
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
            if (!self || m_sources.environment.context != context)
                co_return;
            if (context->changeCount() != asRead)
                continue;
        }
        QList<MeetingProject *> list = std::move(whole).value_or(QList<MeetingProject *>());
        // What the page reads of every recording (ListFacts) is a look at each of them, more than a frame's work in
        // a hundred thousand: it is read here in slices, a turn of the event loop between them, before the page
        // takes the list. A change of the library meanwhile has the list read again.
        if (list.size() > kFactsSlice) {
            ListFacts facts{list, {}, 0};
            const quint64 asRead = context->changeCount();
            bool changedMeanwhile = false;
            for (qsizetype from = 0; from < list.size(); from += kFactsSlice) {
                if (from > 0) {
                    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
                    co_await std::move(turn);
                    if (!self || m_sources.environment.context != context)
                        co_return;
                    if (context->changeCount() != asRead) {
                        changedMeanwhile = true;
                        break;
                    }
                }
                facts.readOf(from, std::min(list.size(), from + kFactsSlice));
                ++m_factSlices;
            }
            if (changedMeanwhile)
                continue;
            m_listFacts = std::move(facts);
        }
        takeLists(std::move(list));
        m_autoFileCheck.schedule();
        co_return;
    }
}

void HomeView::dropRemoved()
{
    LibraryStore *context = m_sources.environment.context;
    if (!context || context->removalCount() == m_removalsSeen)
        return;
    m_removalsSeen = context->removalCount();
    const auto gone = [context](const StoredRecord *record) {
        return LibraryStore::holding(*record) != context || context->isRemoved(*record);
    };
    const qsizetype projects = m_projects.removeIf(gone);
    const qsizetype categories = m_categories.removeIf(gone);
    if (!projects && !categories)
        return;
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (gone(it.key()) || !it.value()) {
            delete it.value().data();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    if (categories) {
        for (const QPointer<RecordingCard> &card : std::as_const(m_cards))
            delete card.data();
        m_cards.clear();
        m_categoryIDs.clear();
        for (CourseCategory *category : std::as_const(m_categories))
            m_categoryIDs.append(category->id());
        const std::optional<QUuid> named = m_libraryFilter.categoryID();
        if (named && !m_categoryIDs.contains(*named)) {
            m_libraryFilter = LibraryFilter::all();
            if (m_sources.setLibraryFilter)
                m_sources.setLibraryFilter(m_libraryFilter);
        }
    }
    m_todoMemo.reset();
    m_listFacts.reset();
    if (projects)
        m_motion = home_view_detail::easedMotion();
    rebuild();
}

void HomeView::takeLists(QList<MeetingProject *> projects)
{
    // The lists a grid on its way in was made from are read again: it is made anew from the new ones, by the
    // motion it was to come by.
    if (const std::optional<GridMotion> waiting = cancelEntrance(); waiting && !m_motion)
        m_motion = waiting;
    m_todoMemo.reset();
    LibraryStore *context = m_sources.environment.context;
    const qsizetype before = m_projects.size();
    m_projects = std::move(projects);
    m_categories.clear();
    m_projectsEdited = false;
    if (context) {
        m_removalsSeen = context->removalCount();
        m_categories = context
                           ->fetchCategories(RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}})
                           .value_or(QList<CourseCategory *>());
    }
    QList<QUuid> ids;
    for (CourseCategory *category : m_categories)
        ids.append(category->id());
    // A folder that went away takes the filter naming it with it.
    if (m_loaded && ids != m_categoryIDs) {
        const std::optional<QUuid> named = m_libraryFilter.categoryID();
        if (named && !ids.contains(*named)) {
            m_libraryFilter = LibraryFilter::all();
            if (m_sources.setLibraryFilter)
                m_sources.setLibraryFilter(m_libraryFilter);
        }
    }
    if (ids != m_categoryIDs) {
        // The cards were given the folder list when they were made.
        for (const QPointer<RecordingCard> &card : std::as_const(m_cards))
            delete card.data();
        m_cards.clear();
    }
    if (m_loaded && m_projects.size() != before)
        m_motion = home_view_detail::easedMotion();
    m_categoryIDs = ids;
    m_loaded = true;
    // Cards of recordings that left the list are dropped: the list is walked for the few recordings with cards.
    QSet<MeetingProject *> present;
    if (!m_cards.isEmpty()) {
        for (MeetingProject *project : std::as_const(m_projects))
            if (m_cards.contains(project))
                present.insert(project);
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!present.contains(it.key()) || !it.value()) {
            delete it.value().data();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    rebuild();
}

void HomeView::scheduleAutoFile()
{
    const QString key = autoFileKey();
    if (key == m_lastAutoFileKey || !m_sources.environment.context)
        return;
    m_lastAutoFileKey = key;
    const int generation = ++m_autoFileGeneration;
    QTimer::singleShot(0, this, [this, generation] {
        // A newer key replaced this run before it started.
        if (generation != m_autoFileGeneration || !m_sources.environment.context)
            return;
        m_sources.scanLibrary(m_projects, *m_sources.environment.context);
    });
}

void HomeView::rebuild()
{
    GridMotion motion = std::exchange(m_motion, std::nullopt).value_or(GridMotion());
    if (ReduceMotion::shared().isOn())
        motion = GridMotion();
    rebuildBanners(motion);
    rebuildMain(motion);
}

void HomeView::rebuildBanners(const GridMotion &motion)
{
    const QList<MeetingProject *> interrupted = interruptedProjects();
    QList<MeetingProject *> current;
    for (InterruptedBanner *banner : std::as_const(m_banners))
        current.append(banner->project());
    if (current == interrupted)
        return;
    const auto setUp = [motion](SpringAnimation &animation) { motion.setUp(animation); };
    const bool fades = motion.moves() && isVisible();
    QHash<MeetingProject *, InterruptedBanner *> byProject;
    for (InterruptedBanner *banner : std::as_const(m_banners))
        byProject.insert(banner->project(), banner);
    m_banners.clear();
    for (MeetingProject *project : interrupted)
        m_banners.append(byProject.take(project));
    // A banner that goes leaves a picture of itself fading out in a place of its size, which closes once it is gone.
    for (InterruptedBanner *banner : std::as_const(byProject)) {
        FadingPicture *picture = fades ? fadeOutAsPicture(banner, setUp) : nullptr;
        if (picture) {
            auto *place = new QWidget(m_bannerBox);
            place->setFixedSize(banner->size());
            delete m_bannerLayout->replaceWidget(banner, place);
            place->show();
            picture->raise();
            connect(picture, &QObject::destroyed, place, [this, place] {
                delete place;
                m_bannerLayout->setContentsMargins(0, 0, 0, m_bannerLayout->count() > 0 ? 12 : 0);
            });
        }
        delete banner;
    }
    // Banners that stay keep their place; new ones go in after the one before them, fading in.
    QWidget *previous = nullptr;
    for (qsizetype i = 0; i < m_banners.size(); ++i) {
        if (!m_banners[i]) {
            m_banners[i] = new InterruptedBanner(interrupted[i], m_sources.environment, m_bannerBox);
            m_bannerLayout->insertWidget(previous ? m_bannerLayout->indexOf(previous) + 1 : 0, m_banners[i]);
            if (fades)
                fadeInAsPicture(m_banners[i], setUp);
            else
                m_banners[i]->show(); // at once, not at the layout's next turn
        }
        previous = m_banners[i];
    }
    m_bannerLayout->setContentsMargins(0, 0, 0, m_bannerLayout->count() > 0 ? 12 : 0);
}

ToolbarDateButton *HomeView::makeDateButton(QWidget *parent)
{
    auto *button = new ToolbarDateButton(parent);
    button->setProjects(m_projects);
    button->setLibraryFilter(m_libraryFilter);
    button->setFilterDate(m_filterDate);
    connect(button, &ToolbarDateButton::filterDateRequested, this, [this](std::optional<Date> day) {
        if (m_sources.setFilterDate)
            m_sources.setFilterDate(day);
        else
            setFilterDate(day);
    });
    return button;
}

void HomeView::rebuildMain(const GridMotion &given)
{
    // A redraw starts from what is on show: a grid still on its way in comes again from the lists of now, by the
    // motion it was to come by.
    GridMotion motion = given;
    if (const std::optional<GridMotion> waiting = cancelEntrance(); waiting && !motion.moves())
        motion = *waiting;
    // The folder's list and the filtered one are read once per redraw: a library of thousands is walked twice.
    const QList<MeetingProject *> folder = folderList();
    const QList<MeetingProject *> filtered = projectsMatching(folder, m_filterDate, m_searchQuery);
    const Content now = contentFor(folder, filtered);
    m_suggestionCounts.reset();
    if (m_main && m_grid && now == Content::grid && updateGridBlock(filtered, motion))
        return;
    // Under a motion, a content that replaces another fades in as a picture of the old one, taken while it still
    // holds its cards, fades out where it stood.
    const bool fades = motion.moves() && isVisible();
    if (fades && m_main && now == Content::grid && !m_grid) {
        startEntrance(motion);
        return;
    }
    const auto setUp = [motion](SpringAnimation &animation) { motion.setUp(animation); };
    if (fades && m_main && !(m_grid && now == Content::grid))
        fadeOutAsPicture(m_main, setUp);
    // Cards outlive the block they sat in: a redraw places the same cards again, a rename in progress included.
    for (const QPointer<RecordingCard> &card : std::as_const(m_cards)) {
        if (card && card->parentWidget() != this) {
            card->hide();
            card->setParent(this);
        }
    }
    // A quick filter keeps the grid block and lays out its cards again.
    if (m_main && m_grid && now == Content::grid) {
        QWidget *old = m_main;
        m_main = makeGridBlock(filtered);
        m_column->replaceWidget(old, m_main);
        delete old;
        m_main->show(); // at once, not at the layout's next turn: the same frame shows the new cards
        return;
    }
    if (m_main) {
        m_column->removeWidget(m_main);
        delete m_main;
        m_main = nullptr;
    }
    m_grid = nullptr;
    m_chips.clear();
    m_chipValues.clear();
    m_messages.clear();
    QWidget *content = m_scroll->widget();
    switch (now) {
    case Content::emptyLibrary:
        m_main = makeEmptyLibrary();
        break;
    case Content::emptyFolder:
        m_main = makeEmptyFolder(*selectedCategory());
        break;
    case Content::grid:
        m_main = makeGridBlock(filtered);
        break;
    case Content::noResults:
        m_main = makeNoResults();
        break;
    }
    m_main->setParent(content);
    m_column->insertWidget(2, m_main);
    if (fades)
        fadeInAsPicture(m_main, setUp);
    else
        m_main->show();
}

void HomeView::startEntrance(const GridMotion &motion)
{
    m_entrance = Entrance{motion, {}, {}, {}, false};
    m_entranceStep->start();
}

void HomeView::stepEntrance()
{
    if (!m_entrance)
        return;
    Entrance &entrance = *m_entrance;
    if (!entrance.block) {
        const QList<MeetingProject *> folder = folderList();
        const QList<MeetingProject *> filtered = projectsMatching(folder, m_filterDate, m_searchQuery);
        if (contentFor(folder, filtered) != Content::grid) {
            // Nothing to come in by now: the page is drawn as it is.
            const GridMotion motion = entrance.motion;
            m_entrance.reset();
            rebuildMain(motion);
            return;
        }
        entrance.replaced = {m_chips, m_chipValues, m_chipsSelected, m_dateButton, m_messages, m_grid, m_shown};
        for (const QPointer<RecordingCard> &card : std::as_const(m_cards)) {
            if (card && card->parentWidget() != this) {
                card->hide();
                card->setParent(this);
            }
        }
        QWidget *block = makeGridBlock(filtered);
        block->setParent(m_scroll->widget());
        block->hide();
        // Where it will stand, so that its grid takes its width and makes the cards of its first screen in both
        // columns.
        const QRect at = m_main->geometry();
        block->setGeometry(at.x(), at.y(), at.width(), block->sizeHint().height());
        block->layout()->activate();
        entrance.block = block;
        const int seen = m_scroll->viewport()->height();
        for (RecordingCard *card : m_grid->placedCards())
            if (card->y() < seen)
                entrance.toDraw.append(card);
        m_entranceStep->start();
        return;
    }
    if (!entrance.drawn) {
        // One card at least, then as many as a few milliseconds allow.
        constexpr qint64 kDrawingMs = 4;
        QElapsedTimer drawing;
        drawing.start();
        while (!entrance.toDraw.isEmpty()) {
            if (const QPointer<RecordingCard> card = entrance.toDraw.takeFirst())
                (void)card->grab();
            if (drawing.elapsed() >= kDrawingMs)
                break;
        }
        entrance.drawn = entrance.toDraw.isEmpty();
        m_entranceStep->start();
        return;
    }
    finishEntrance();
}

void HomeView::finishEntrance()
{
    const Entrance entrance = *std::exchange(m_entrance, std::nullopt);
    m_entranceStep->stop();
    QWidget *block = entrance.block;
    const GridMotion motion = entrance.motion;
    if (!block) {
        rebuildMain(motion);
        return;
    }
    const bool fades = motion.moves() && isVisible();
    const auto setUp = [motion](SpringAnimation &animation) { motion.setUp(animation); };
    QWidget *old = m_main;
    if (fades)
        fadeOutAsPicture(old, setUp);
    delete m_column->replaceWidget(old, block);
    delete old;
    m_main = block;
    if (fades)
        fadeInAsPicture(m_main, setUp);
    else
        m_main->show();
}

std::optional<GridMotion> HomeView::cancelEntrance()
{
    if (!m_entrance)
        return std::nullopt;
    const Entrance entrance = *std::exchange(m_entrance, std::nullopt);
    m_entranceStep->stop();
    if (QWidget *block = entrance.block) {
        // Its cards outlive it, as they outlive any block.
        for (const QPointer<RecordingCard> &card : std::as_const(m_cards)) {
            if (card && block->isAncestorOf(card)) {
                card->hide();
                card->setParent(this);
            }
        }
        delete block;
        const ShownBlock &replaced = entrance.replaced;
        m_chips = replaced.chips;
        m_chipValues = replaced.chipValues;
        m_chipsSelected = replaced.chipsSelected;
        m_dateButton = replaced.dateButton;
        m_messages = replaced.messages;
        m_grid = replaced.grid;
        m_shown = replaced.shown;
    }
    return entrance.motion;
}

QWidget *HomeView::makeEmptyLibrary()
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 40, 0, 0);
    column->setSpacing(10);
    m_messages = {appLocalized(u"还没有任何记录"_s),
                  appLocalized(u"点击上方「录音」开始实时录音和转录，或者「上传」已有的录音、视频、课件和字幕。"_s)};
    column->addWidget(home_view_detail::text(m_messages[0], 15, FontWeight::semibold, false, block));
    column->addWidget(home_view_detail::text(m_messages[1], 13, FontWeight::regular, true, block));
    // Signed out, an empty library is not the account's: its recordings are only out of sight until it is back.
    if (m_sources.accountRecordingsHidden && m_sources.accountRecordingsHidden()) {
        m_messages.append(bilingualText(u"退出登录前的录音都还在这台电脑上，重新登录那个账户就会回来。"_s,
                                        u"The recordings of the account you signed out of are still on this "
                                        u"computer and come back when you sign in again."_s));
        column->addWidget(home_view_detail::text(m_messages[2], 13, FontWeight::regular, true, block));
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    auto *record = new StyledButton(std::make_unique<PrimaryButtonStyle>(), appLocalized(u"开始录音"_s), block);
    auto *upload = new StyledButton(std::make_unique<SecondaryButtonStyle>(), appLocalized(u"上传文件"_s), block);
    auto *paste = new StyledButton(std::make_unique<SecondaryButtonStyle>(), appLocalized(u"粘贴文字"_s), block);
    connect(record, &StyledButton::clicked, this, [this] {
        const HomeEnvironment &env = m_sources.environment;
        if (env.recorder && !env.recorder->isActive())
            env.recorder->reset();
        if (env.openWorkspace)
            env.openWorkspace();
    });
    connect(upload, &StyledButton::clicked, this, [this] {
        if (m_sources.environment.openUpload)
            m_sources.environment.openUpload(false);
    });
    connect(paste, &StyledButton::clicked, this, [this] {
        if (m_sources.environment.openUpload)
            m_sources.environment.openUpload(true);
    });
    row->addWidget(record);
    row->addWidget(upload);
    row->addWidget(paste);
    row->addStretch(1);
    column->addLayout(row);
    return block;
}

QWidget *HomeView::makeEmptyFolder(const CourseCategory &folder)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 30, 0, 0);
    column->setSpacing(6);
    m_messages = {appLocalized(CatalogueKey(u"「%@」里还没有录音"_s, {folder.name()})),
                  appLocalized(u"在录音卡片的「…」菜单里选「移到分类」，就能把录音放进这个分类。"_s)};
    column->addWidget(home_view_detail::text(m_messages[0], 14, FontWeight::medium, false, block));
    column->addWidget(home_view_detail::text(m_messages[1], 12, FontWeight::regular, true, block));
    return block;
}

QWidget *HomeView::makeNoResults()
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(makeDateButton(block));
    column->addLayout(row);
    column->addSpacing(30);
    if (!m_searchQuery.isEmpty() || !m_filterDate) {
        m_messages = {appLocalized(CatalogueKey(u"没有找到包含「%@」的记录"_s, {m_searchQuery})),
                      selectedCategory()
                          ? appLocalized(CatalogueKey(u"只在「%@」里查找。点左侧「所有录音」可以搜索全部。"_s,
                                                      {libraryTitle()}))
                          : appLocalized(u"搜索会匹配标题、AI 总结和完整转录。"_s)};
        column->addWidget(home_view_detail::text(m_messages[0], 14, FontWeight::medium, false, block));
        column->addSpacing(6);
        column->addWidget(home_view_detail::text(m_messages[1], 12, FontWeight::regular, true, block));
    } else {
        m_messages = {appLocalized(u"当天没有记录"_s)};
        column->addWidget(home_view_detail::text(m_messages[0], 14, FontWeight::medium, true, block));
    }
    return block;
}

QList<HomeView::ChipState> HomeView::chipStates(const QList<MeetingProject *> &filtered, qsizetype recent,
                                                qsizetype todos) const
{
    QList<ChipState> chips;
    const auto chip = [&](int value, const QString &zh, const QString &en, qsizetype count) {
        chips.append({value, appLocalized(CatalogueKey(u"%@ (%lld)"_s, {bilingualText(zh, en), QString::number(count)}))});
    };
    chip(0, u"全部"_s, u"All"_s, filtered.size());
    if (recent > 0 || m_gridFilter == 1)
        chip(1, u"最近 7 天"_s, u"Last 7 days"_s, recent);
    if (todos > 0 || m_gridFilter == 2)
        chip(2, u"有待办"_s, u"With to-dos"_s, todos);
    return chips;
}

QList<MeetingProject *> HomeView::shownOf(const QList<MeetingProject *> &filtered,
                                          const QList<MeetingProject *> &recent,
                                          const QList<MeetingProject *> &todos) const
{
    return m_gridFilter == 1 ? recent : m_gridFilter == 2 ? todos : filtered;
}

bool HomeView::updateGridBlock(const QList<MeetingProject *> &filtered, const GridMotion &motion)
{
    const QList<MeetingProject *> recent = lastSevenDays(filtered, !m_projectsEdited);
    const QList<MeetingProject *> todos = withOpenTodos(filtered);
    const QList<ChipState> chips = chipStates(filtered, recent.size(), todos.size());
    const QList<MeetingProject *> shown = shownOf(filtered, recent, todos);
    if (shown.isEmpty() || !m_dateButton || chips.size() != m_chips.size() || m_chipsSelected != m_gridFilter)
        return false;
    for (qsizetype i = 0; i < chips.size(); ++i)
        if (chips[i].value != m_chipValues.value(i, -1))
            return false;
    for (qsizetype i = 0; i < chips.size(); ++i) {
        auto *chip = static_cast<QAbstractButton *>(m_chips[i]);
        if (chip->text() != chips[i].label)
            chip->setText(chips[i].label);
    }
    m_dateButton->setProjects(m_projects);
    m_dateButton->setLibraryFilter(m_libraryFilter);
    m_dateButton->setFilterDate(m_filterDate);
    // The chips' new widths now, not at the layout's next turn: the same frame shows them.
    m_main->layout()->activate();
    m_shown = shown;
    m_grid->setNewestFirst(!m_projectsEdited);
    m_grid->setContent(shown, m_twoColumns, gridWidth(), motion);
    // The page's new height and scroll range now, as when the block is made anew: a scroll right after the
    // keystroke reaches the new end.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
    // A block made anew places the cards of its first screens before it shows; so does the kept one.
    m_grid->materializeTop();
    return true;
}

QWidget *HomeView::makeGridBlock(const QList<MeetingProject *> &filtered)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 22, 0, 0);
    column->setSpacing(16);
    m_chips.clear();
    m_chipValues.clear();
    m_messages.clear();

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const QList<MeetingProject *> recent = lastSevenDays(filtered, !m_projectsEdited);
    const QList<MeetingProject *> todos = withOpenTodos(filtered);
    for (const ChipState &chip : chipStates(filtered, recent.size(), todos.size())) {
        auto *button = new home_view_detail::FilterChip(chip.label, m_gridFilter == chip.value, block);
        const int value = chip.value;
        connect(button, &QAbstractButton::clicked, this, [this, value] { setGridFilter(value); });
        row->addWidget(button);
        m_chips.append(button);
        m_chipValues.append(value);
    }
    row->addSpacing(12);
    row->addStretch(1);
    m_chipsSelected = m_gridFilter;
    m_dateButton = makeDateButton(block);
    row->addWidget(m_dateButton);
    column->addLayout(row);

    const QList<MeetingProject *> shown = shownOf(filtered, recent, todos);
    if (shown.isEmpty()) {
        m_messages = {m_gridFilter == 1
                          ? bilingualText(u"最近 7 天没有录音"_s, u"No recordings in the last 7 days"_s)
                          : bilingualText(u"没有带待办的录音"_s, u"No recordings with to-dos"_s)};
        column->addSpacing(4);
        column->addWidget(home_view_detail::text(m_messages[0], 14, FontWeight::medium, true, block));
        m_grid = nullptr;
        m_shown.clear();
        return block;
    }
    m_grid = new HomeGridView(
        m_scroll,
        [this](MeetingProject *project) -> RecordingCard * {
            QPointer<RecordingCard> &card = m_cards[project];
            if (!card) {
                // The folder suggestions' counts are read when a card is first needed after a redraw, not on
                // every keystroke.
                if (!m_suggestionCounts)
                    m_suggestionCounts = suggestionCounts();
                card = new RecordingCard(project, m_searchQuery, m_categories, *m_suggestionCounts,
                                         m_sources.environment);
            }
            card->setHighlight(m_searchQuery);
            return card;
        },
        &m_days, block);
    column->addWidget(m_grid);
    connect(m_grid, &HomeGridView::widthChanged, this, [this](int width) { gridWidthChanged(width); });
    m_shown = shown;
    m_grid->setNewestFirst(!m_projectsEdited);
    m_grid->setContent(shown, m_twoColumns, gridWidth());
    return block;
}

QStringList HomeView::chipLabels() const
{
    QStringList labels;
    for (QWidget *chip : m_chips)
        labels.append(static_cast<QAbstractButton *>(chip)->text());
    return labels;
}

QStringList HomeView::messageTexts() const
{
    return m_messages;
}

QStringList HomeView::dayHeaders() const
{
    return m_grid ? m_grid->headers() : QStringList();
}

QList<RecordingCard *> HomeView::builtCards() const
{
    // A card, or the content holding it, on its way in is on show as a picture of itself.
    QList<RecordingCard *> cards;
    const bool mainEntering = m_main && enteringPicture(m_main);
    for (const QPointer<RecordingCard> &card : m_cards) {
        if (!card)
            continue;
        const bool entering = enteringPicture(card) && card->parentWidget() && card->parentWidget()->isVisibleTo(this);
        if (card->isVisibleTo(this) || entering || (mainEntering && m_main->isAncestorOf(card) && card->isVisibleTo(m_main)))
            cards.append(card);
    }
    return cards;
}

qreal HomeView::gridWidth() const
{
    // The grid on show knows its width; a block still to be laid out guesses it from the page's.
    if (m_grid && m_grid->isVisible())
        return m_grid->width();
    return m_scroll->viewport()->width() - 2 * kSideMargin;
}

// ---- grid

void DayCache::use(const Calendar &calendar)
{
    if (m_calendar != calendar) {
        m_calendar = calendar;
        m_days.clear();
        m_now.reset();
        m_today.reset();
        m_labels.clear();
    }
}

Date DayCache::startOfDay(Date date, const Calendar &calendar)
{
    return day(date, calendar).start;
}

DayCache::Day DayCache::day(Date date, const Calendar &calendar)
{
    use(calendar);
    // The last day starting at or before `date`, if `date` is still in it.
    if (auto after = m_days.upper_bound(date); after != m_days.begin()) {
        const auto kept = std::prev(after);
        if (date < kept->second)
            return {kept->first, kept->second};
    }
    const Date start = calendar.startOfDay(date);
    // A day lasts 23 to 25 hours: a day and a half on lands in the next one, whatever moves the clocks.
    const Date next = calendar.startOfDay(start.addingTimeInterval(36 * 3600.0));
    const Day found{start, next};
    // A calendar that gives no sound day is asked again next time rather than kept.
    if (found.holds(date))
        m_days.insert_or_assign(start, next);
    return found;
}

QString DayCache::label(Date day, Date now, const Calendar &calendar)
{
    use(calendar);
    // "Today", "Yesterday" and the weekdays move with today.
    if (m_now != now) {
        m_now = now;
        m_nowDay = calendar.startOfDay(now);
    }
    const Date today = *m_nowDay;
    if (m_today != today) {
        m_today = today;
        m_labels.clear();
    }
    const double key = day.timeIntervalSinceReferenceDate();
    if (const auto kept = m_labels.constFind(key); kept != m_labels.cend())
        return *kept;
    const QString text = dayLabel(day, now, calendar);
    m_labels.insert(key, text);
    return text;
}

HomeGridView::HomeGridView(QScrollArea *scroll, CardMaker maker, DayCache *days, QWidget *parent)
    : QWidget(parent)
    , m_scroll(scroll)
    , m_maker(std::move(maker))
    , m_days(days)
{
    repaintOnColorChange(this);
    applyAppFont(this, 15, FontWeight::semibold);
    // The other look sets text a point smaller or larger: the cards and headers take new heights.
    connect(&Appearance::shared(), &Appearance::colorSchemeChanged, this, [this] {
        if (const std::optional<LastContent> last = m_laidOut)
            setContent(last->shown, last->columns == 2, last->width);
    });
}

int HomeGridView::cardHeight() const
{
    return RecordingCard::preferredHeight();
}

QList<RecordingCard *> HomeGridView::placedCards() const
{
    QList<RecordingCard *> cards;
    for (const QPointer<RecordingCard> &card : m_placed)
        if (card)
            cards.append(card);
    return cards;
}

void HomeGridView::setContent(const QList<MeetingProject *> &shown, bool twoColumns, qreal width,
                              const GridMotion &motion)
{
    const int columns = twoColumns ? 2 : 1;
    const int headerHeight = int(std::ceil(QFontMetricsF(font()).height()));
    const Calendar calendar = Calendar::current();
    const Date now = Clock::shared().now();
    const int card = cardHeight();
    m_laidOut = LastContent{shown, columns, width};
    {
        // The new height resizes the view, which places nothing: the cards are placed below, by `motion`.
        const QScopedValueRollback layingOut(m_layingOut, true);
        layOut(shown, columns, width, headerHeight, card, calendar, now);
    }
    // Cards that stay near the visible part are moved, not hidden and shown again: showing a card lays out all
    // its rows anew.
    const QList<QPointer<RecordingCard>> previous = std::exchange(m_placed, {});
    m_moves.removeIf([](const auto &entry) { return entry.value().isNull(); });
    update();
    const GridMotion moving = ReduceMotion::shared().isOn() ? GridMotion() : motion;
    materialize(moving);
    // Cards no longer listed go at once; under a motion, a picture of each one in sight fades out where it stood.
    const QRect seen = seenArea();
    for (const QPointer<RecordingCard> &card : previous) {
        if (!card || m_placed.contains(card))
            continue;
        if (moving.moves() && card->parentWidget() == this && card->geometry().intersects(seen))
            fadeOutAsPicture(card, [moving](SpringAnimation &animation) { moving.setUp(animation); });
        settleEntering(card);
        card->hide();
    }
}

void HomeGridView::layOut(const QList<MeetingProject *> &shown, int columns, qreal width, int headerHeight,
                          int card, const Calendar &calendar, Date now)
{
    m_runs.clear();
    m_headers.clear();
    m_items.clear();
    m_columns = columns;
    m_cardWidth = std::max(10, int((width - (columns - 1) * kSpacing) / columns));
    m_card = card;
    const auto createdAt = [](const MeetingProject *p) { return p->createdAt(); };
    const auto dayOf = [&](Date date) -> DayCache::Day {
        if (m_days)
            return m_days->day(date, calendar);
        const Date start = calendar.startOfDay(date);
        return {start, calendar.startOfDay(start.addingTimeInterval(36 * 3600.0))};
    };
    // The days and where each begins in the list. The library lists newest first: a day's recordings are found by
    // halving the rest of the list at the day's start, so a day costs a look at a few of its recordings, not at all of
    // them. A list in another order (or with a date missing at one end) is grouped recording by recording.
    struct Day {
        Date start;
        qsizetype first;
        qsizetype count;
    };
    std::vector<Day> days;
    const auto dated = [](const MeetingProject *p) { return !std::isnan(p->createdAt().timeIntervalSinceReferenceDate()); };
    const bool newestFirst = m_newestFirst
                             && (shown.size() < 2
                                 || (dated(shown.constFirst()) && dated(shown.constLast())
                                     && !(shown.constFirst()->createdAt() < shown.constLast()->createdAt())));
    if (newestFirst) {
        m_items = shown;
        for (qsizetype at = 0; at < shown.size();) {
            const DayCache::Day day = dayOf(createdAt(shown[at]));
            const auto end = std::partition_point(shown.cbegin() + at + 1, shown.cend(),
                                                  [&day](const MeetingProject *p) { return day.start <= p->createdAt(); });
            const qsizetype next = end - shown.cbegin();
            days.push_back({day.start, at, next - at});
            at = next;
        }
    } else {
        const auto groups = HomeGrouping::groupsByDay(shown, createdAt, [&](Date date) { return dayOf(date).start; });
        m_items.reserve(shown.size());
        for (const auto &group : groups) {
            days.push_back({group.day, m_items.size(), group.items.size()});
            m_items.append(group.items);
        }
    }
    int y = -12;
    for (const Day &day : days) {
        y += 24;
        const QString label = m_days ? m_days->label(day.start, now, calendar) : dayLabel(day.start, now, calendar);
        m_headers.append({QRect(0, y, int(width), headerHeight), label});
        y += headerHeight + 12;
        m_runs.push_back({day.first, day.count, y});
        const qsizetype rows = (day.count + columns - 1) / columns;
        y += int(rows) * (card + kSpacing) - kSpacing;
    }
    setFixedHeight(std::max(0, y));
}

int HomeGridView::Run::bottom(int columns, int card) const
{
    const qsizetype rows = (count + columns - 1) / columns;
    return top + int(rows) * (card + kSpacing) - kSpacing - 1;
}

QRect HomeGridView::slotRect(const Run &run, qsizetype index) const
{
    const int col = int(index % m_columns);
    const int row = int(index / m_columns);
    return QRect(col * (m_cardWidth + kSpacing), run.top + row * (m_card + kSpacing), m_cardWidth, m_card);
}

QRect HomeGridView::topArea() const
{
    return QRect(0, -1, std::max(1, width()), std::max(800, m_scroll->viewport()->height()) * 2);
}

void HomeGridView::materialize(const GridMotion &motion)
{
    // The visible part in this view's coordinates, with a screen of room either way.
    QRect visible(QPoint(0, 0), size());
    if (m_scroll && m_scroll->viewport() && isVisible()) {
        const QPoint top = mapFrom(m_scroll->viewport(), QPoint(0, 0));
        const int height = m_scroll->viewport()->height();
        visible = QRect(0, top.y() - height, width(), 3 * height);
    } else if (m_scroll && m_scroll->viewport()) {
        visible = topArea();
    }
    place(visible, motion);
}

void HomeGridView::materializeTop()
{
    if (m_scroll && m_scroll->viewport())
        place(topArea());
}

QRect HomeGridView::seenArea() const
{
    if (!m_scroll || !m_scroll->viewport() || !isVisible())
        return {};
    return QRect(mapFrom(m_scroll->viewport(), QPoint(0, 0)), m_scroll->viewport()->size());
}

void HomeGridView::place(const QRect &visible, const GridMotion &motion)
{
    const QRect seen = motion.moves() ? seenArea() : QRect();
    // The days go down the page, and their rows of cards too: only the rows reaching the visible part are looked
    // at, however many recordings the page holds.
    const auto firstRun = std::partition_point(m_runs.cbegin(), m_runs.cend(), [&](const Run &run) {
        return run.bottom(m_columns, m_card) < visible.top();
    });
    std::vector<Slot> slots;
    for (auto run = firstRun; run != m_runs.cend() && run->top <= visible.bottom(); ++run) {
        const int rowHeight = m_card + kSpacing;
        const qsizetype firstRow = std::max(0, (visible.top() - run->top) / rowHeight);
        for (qsizetype index = firstRow * m_columns; index < run->count; ++index) {
            const QRect rect = slotRect(*run, index);
            if (rect.top() > visible.bottom())
                break;
            if (rect.intersects(visible))
                slots.push_back({rect, m_items[run->first + index]});
        }
    }
    for (const Slot &slot : slots) {
        RecordingCard *card = m_maker(slot.project);
        // A card fading in is on show: only its picture is seen for now.
        const bool entering = card->parentWidget() == this && enteringPicture(card);
        const bool onShow = card->parentWidget() == this && (!card->isHidden() || entering);
        if (card->parentWidget() != this)
            card->setParent(this);
        const QPointer<SpringAnimation> move = m_moves.value(card);
        if (move && move->state() == QAbstractAnimation::Running && move->endValue().toPoint() == slot.rect.topLeft()
            && card->size() == slot.rect.size()) {
            // Already on its way there.
        } else if (motion.moves() && onShow && card->size() == slot.rect.size() && card->pos() != slot.rect.topLeft()) {
            glide(card, slot.rect.topLeft(), motion);
        } else {
            if (move)
                move->stop();
            card->setGeometry(slot.rect);
        }
        if (card->isHidden() && !entering) {
            // Cards that come into sight under a motion fade in; the others, and those out of sight, show at once.
            if (motion.moves() && slot.rect.intersects(seen))
                fadeInAsPicture(card, [motion](SpringAnimation &animation) { motion.setUp(animation); });
            else
                card->show();
        }
        if (!m_placed.contains(card))
            m_placed.append(card);
    }
}

void GridMotion::setUp(SpringAnimation &animation) const
{
    if (spring)
        animation.setSpring(*spring);
    else
        animation.setTimingCurve(curve, duration);
}

void HomeGridView::glide(RecordingCard *card, const QPoint &to, const GridMotion &motion)
{
    QPointer<SpringAnimation> &move = m_moves[card];
    if (!move) {
        move = new SpringAnimation(card);
        connect(move, &QVariantAnimation::valueChanged, card, [card](const QVariant &at) { card->move(at.toPoint()); });
    }
    motion.setUp(*move);
    move->animate(card->pos(), to);
}

QStringList HomeGridView::headers() const
{
    QStringList texts;
    for (const Header &header : m_headers)
        texts.append(header.text);
    return texts;
}

void HomeGridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A scroll bar that comes or goes changes the width the page is laid out in, not the page's own.
    if (event->size().width() != event->oldSize().width())
        Q_EMIT widthChanged(event->size().width());
    if (!m_layingOut)
        materialize();
}

void HomeGridView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    materialize();
}

void HomeGridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(secondaryTextColor().color());
    // Only the headers in the part being painted: a large library has hundreds of days.
    for (const Header &header : std::as_const(m_headers))
        if (header.rect.intersects(event->rect()))
            painter.drawText(header.rect, Qt::AlignLeft | Qt::AlignVCenter, header.text);
}

} // namespace pelko
