#include "ui/review/review_ui.h"

#include "core/assign_changed.h"
#include "core/clock.h"
#include "core/space_trim.h"
#include "core/stored_json.h"

#include <memory>

namespace pelko {

ReviewUI::ReviewUI(Clock &clock, RouterLookup router, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_router(std::move(router))
{
}

ReviewUI::~ReviewUI() = default;

void ReviewUI::setCreating(const std::optional<NewSetRequest> &request)
{
    assignChanged(this, m_creating, request, &ReviewUI::creatingChanged);
}

void ReviewUI::setTitles(const QHash<QString, QString> &titles)
{
    assignChanged(this, m_titles, titles, &ReviewUI::titlesChanged);
}

void ReviewUI::present(const QUuid &setID, bool quiz)
{
    Router *router = m_router();
    if (!router)
        return;
    quizFor = quiz ? std::optional<QUuid>(setID) : std::nullopt;
    router->showSet(setID);
}

void ReviewUI::requestNewSet(const QString &categoryFilter)
{
    setCreating(NewSetRequest{QUuid::createUuid(),
                              categoryFilter.isEmpty() ? std::nullopt : std::optional<QString>(categoryFilter)});
}

void ReviewUI::openSource(const QString &recordingID, std::optional<double> atMs, const std::optional<QString> &quote)
{
    const std::optional<QUuid> recording = parseUuid(recordingID);
    if (!recording)
        return;
    const QString trimmed = quote ? trimmedOfSpaces(*quote) : QString();
    // Only whether the item has a time counts: a timed item opens at its moment, so the quote is not searched.
    const bool search = !atMs && !trimmed.isEmpty();
    // The router is asked for again at each step: the window may have gone in between.
    schedule(kOpenSourceDelayMs, [this, id = *recording, trimmed, search] {
        if (Router *router = m_router())
            router->showRecording(id);
        if (!search)
            return;
        schedule(kSourceSearchDelayMs, [this, trimmed] {
            if (Router *router = m_router())
                router->setPageQuery(trimmed);
        });
    });
}

void ReviewUI::presentLater(int delayMs, const QUuid &setID, bool quiz)
{
    schedule(delayMs, [this, setID, quiz] { present(setID, quiz); });
}

void ReviewUI::schedule(int delayMs, std::function<void()> step)
{
    // The handle is found by address when it runs: the vector may move its elements, never the calls themselves.
    auto handle = std::make_shared<ScheduledCall *>(nullptr);
    std::unique_ptr<ScheduledCall> call
        = m_clock.callAfter(Milliseconds(delayMs), this, [this, handle, step = std::move(step)]() mutable {
              const std::function<void()> run = std::move(step);
              std::erase_if(m_pending, [&handle](const auto &pending) { return pending.get() == *handle; });
              run();
          });
    *handle = call.get();
    m_pending.push_back(std::move(call));
}

} // namespace pelko
