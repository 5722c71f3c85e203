#pragma once
// The maker's shared-notes and presence routes as the notes tests need them: a notes copy with its version that
// accepts a save only on the current version (409 "notes_conflict" with the server's copy otherwise), and a little
// presence lock with one holder per recording, a state token and a long poll the test releases.
#include "live/live_relay_fixture.h"
#include "live/notes/live_presence_model.h"
#include "live/notes/notes_edit_state.h"
#include "live/notes_body_format.h"
#include "model/document/summary_document.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QHash>
#include <QUrlQuery>

namespace pelko::test {

// A canonical document of one text block per line.
inline SummaryDocument notesOf(const QStringList &lines)
{
    return *decodeNotesBody(QStringLiteral("text"), lines.join(u'\n'));
}

class FakeNotesServer
{
public:
    qint64 version = 0;
    std::optional<LiveNotesBody> notes;
    QString deviceName = QStringLiteral("Phone");
    // Answers used once each, in order, before the ordinary ones.
    QList<FakeResponse> scriptedGets;
    QList<FakeResponse> scriptedPuts;
    // Every save refused as a conflict, whatever its base.
    bool alwaysConflict = false;

    void install(FakeServer &server, const QString &sessionID)
    {
        m_path = QStringLiteral("/v1/live/sessions/%1/notes").arg(sessionID);
        m_server = &server;
        server.route("GET", m_path, [this](const RecordedRequest &) {
            if (!scriptedGets.isEmpty())
                return scriptedGets.takeFirst();
            return FakeResponse::json(200, current());
        });
        server.route("PUT", m_path, [this](const RecordedRequest &request) {
            if (!scriptedPuts.isEmpty())
                return scriptedPuts.takeFirst();
            const QJsonObject body = request.json().toObject();
            if (alwaysConflict || body.value(u"base_version").toInteger(-1) != version) {
                QJsonObject conflict = current();
                conflict.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QStringLiteral("notes_conflict")}});
                return FakeResponse::json(409, conflict);
            }
            ++version;
            notes = LiveNotesBody::fromJson(body.value(u"notes").toObject());
            return FakeResponse::json(200, QJsonObject{{QStringLiteral("version"), version},
                                                       {QStringLiteral("updated_at"), QStringLiteral("now")}});
        });
    }

    void setDocument(const SummaryDocument &document, qint64 newVersion)
    {
        notes = LiveNotesBody{QStringLiteral("pelko-doc"), SummaryDocument::canonicalJSON(document.blocks)};
        version = newVersion;
    }
    std::optional<SummaryDocument> document() const
    {
        return notes ? decodeNotesBody(notes->format, notes->body) : std::nullopt;
    }

    QList<RecordedRequest> gets() const { return m_server->requests("GET", m_path); }
    QList<RecordedRequest> puts() const { return m_server->requests("PUT", m_path); }
    // The document a save carried.
    static std::optional<SummaryDocument> sent(const RecordedRequest &put)
    {
        const QJsonObject notes = put.json().toObject().value(u"notes").toObject();
        return decodeNotesBody(notes.value(u"format").toString(), notes.value(u"body").toString());
    }

private:
    QJsonObject current() const
    {
        QJsonObject json{{QStringLiteral("version"), version}, {QStringLiteral("device_name"), deviceName}};
        if (notes)
            json.insert(QStringLiteral("notes"), notes->toJson());
        return json;
    }

    QString m_path;
    FakeServer *m_server = nullptr;
};

// A little editing lock: one holder per recording with a state token that moves on every change of holder. A renew
// keeps or takes a free lock, a take-over ("claim") takes it from anyone unless refused, a release frees it.
// The watch long poll is held until the test releases it.
class FakePresenceServer
{
public:
    struct Holder {
        QString deviceID;
        QString deviceName;
        QString platform = QStringLiteral("ios");
    };
    QHash<QString, Holder> holders;
    int stateCounter = 1;
    bool refuseClaims = false;
    // Answers used once each, in order, for the POSTs.
    QList<FakeResponse> scriptedPosts;
    std::shared_ptr<HeldReply> watch;

    void install(LiveRelayFixture &f)
    {
        FakeServer &server = *f.server;
        m_server = &server;
        server.route("POST", QStringLiteral("/v1/live/presence"), [this](const RecordedRequest &request) {
            if (!scriptedPosts.isEmpty())
                return scriptedPosts.takeFirst();
            const QJsonObject body = request.json().toObject();
            const QString recording = body.value(u"recording_id").toString();
            const QString device = body.value(u"device_id").toString();
            const auto held = holders.constFind(recording);
            const bool free = held == holders.cend();
            if (!body.value(u"editing").toBool()) {
                if (!free && held->deviceID == device) {
                    holders.remove(recording);
                    ++stateCounter;
                }
            } else if (free || (body.value(u"claim").toBool() && !refuseClaims)) {
                if (free || held->deviceID != device)
                    ++stateCounter;
                holders.insert(recording, Holder{device, body.value(u"device_name").toString(),
                                                 body.value(u"platform").toString()});
            }
            return FakeResponse::json(200, reply(recording, device));
        });
        watch = f.hold("GET", QStringLiteral("/v1/live/presence"));
    }

    QString state() const { return QStringLiteral("st %1+x").arg(stateCounter); }
    QJsonObject reply(const QString &recording, const QString &device) const
    {
        QJsonObject json{{QStringLiteral("state"), state()}, {QStringLiteral("ttl"), 30}};
        if (const auto held = holders.constFind(recording); held != holders.cend())
            json.insert(QStringLiteral("editor"), editor(*held, held->deviceID == device));
        return json;
    }
    static QJsonObject editor(const Holder &holder, bool thisDevice)
    {
        return QJsonObject{{QStringLiteral("device_name"), holder.deviceName},
                           {QStringLiteral("platform"), holder.platform},
                           {QStringLiteral("this_device"), thisDevice}};
    }

    QList<RecordedRequest> posts() const { return m_server->requests("POST", QStringLiteral("/v1/live/presence")); }
    QList<RecordedRequest> watches() const { return m_server->requests("GET", QStringLiteral("/v1/live/presence")); }

private:
    FakeServer *m_server = nullptr;
};

// Runs a task to its end on the manual clock, letting requests come back between steps of `step`.
template<typename T>
T finishTask(LiveRelayFixture &f, QCoro::Task<T> task, std::chrono::milliseconds step = std::chrono::milliseconds(100))
{
    f.settle();
    for (int i = 0; i < 20000 && !task.isReady(); ++i) {
        f.clock->advance(step);
        f.settle();
    }
    return QCoro::waitFor(std::move(task));
}

} // namespace pelko::test
