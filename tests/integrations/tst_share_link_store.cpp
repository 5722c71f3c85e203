/*
 * Runs the shared ShareLinkStore against a local fake server, with the clock, the settings and the
 * key storage replaced by ones held in memory. A test signs in by writing a session, scripts the
 * server's replies, calls the store, and then checks the requests, the snackbar text and the
 * stored values. Two settings keys per account carry most of the state: "shareLinks.<user>" holds
 * the links by recording id, and "shareLinks.pendingRevoke.<user>" holds the tokens still to be
 * revoked. The store and its collaborators are global, so init has to set them up in order before
 * each test and cleanup has to undo that.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "integrations/share_link_store.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_share_link_store_detail {

// An empty string means that no snackbar is showing, which lets a test compare against QString()
// to prove silence.
QString toastText()
{
    const auto &current = SnackbarCenter::shared().current();
    return current ? current->message : QString();
}

// Reads the settings directly and not through the store, so it shows what was really written. A
// missing key and text that isn't a JSON object both give an empty list.
QStringList cachedIDs(const QString &key)
{
    const std::optional<QByteArray> stored = Settings::standard().bytesValue(key);
    return stored ? QJsonDocument::fromJson(*stored).object().keys() : QStringList();
}

std::optional<SummaryDocument> notesOf(const QString &text)
{
    return SummaryDocument::canonical(SummaryDocument::paragraphBlocks(text, DocBlock::Kind::text));
}

} // namespace tst_share_link_store_detail

// The store under test is a singleton that outlives each test. The members below are its
// surroundings, built anew by init; a test that writes settings behind the store's back after it
// has loaded them must call reset() to have them read again.
class ShareLinkStoreTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    // Shared with KeychainStore, which reads the session from here.
    std::shared_ptr<InMemoryKeyStorage> m_keys;
    // Replies are scripted per method and path, and each request is recorded for the checks.
    std::unique_ptr<test::FakeServer> m_server;
    std::unique_ptr<MeetingProject> m_project;
    ShareLinkStore &store() { return ShareLinkStore::shared(); }

    // "%1" is replaced in both places: "U1" gives the user id U1 and the token tok-U1. Calling it
    // again with another user overwrites the session, which is how the tests switch accounts. A
    // QVERIFY that fails in here leaves only this helper, not the test that called it.
    void signIn(const QString &user)
    {
        QVERIFY(KeychainStore::save(u"{\"user\":{\"id\":\"%1\"},\"session_token\":\"tok-%1\"}"_s.arg(user),
                                    KeychainStore::Key::accountSession));
    }
    // Only the session goes; the links and the queue of the account stay in the settings.
    void signOut() { KeychainStore::remove(KeychainStore::Key::accountSession); }
    // The form in which a recording's id appears both as a key of the cached links and as
    // recording_id in the request.
    QString projectKey() const { return uuidText(m_project->id()); }
    void routeLink(const QString &token)
    {
        m_server->route("POST", u"/v1/shares"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"token"_s, token},
                                                                  {u"url"_s, QString(u"https://pelko.app/s/"_s + token)}}));
    }

private Q_SLOTS:
    // The order matters: the server must be listening before its address goes into the
    // environment, and the store is reset only after the settings and the session storage have
    // been replaced, so that it can't carry over links of the test before.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::en);
        m_keys = std::make_shared<InMemoryKeyStorage>();
        KeychainStore::setStorage(m_keys);
        // A new storage alone isn't enough, as KeychainStore also keeps a cache, which could still
        // hold the session of an earlier test.
        KeychainStore::clearCacheForTesting();
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        store().reset();
        const auto &toast = SnackbarCenter::shared().current();
        // A snackbar left by the test before could otherwise pass for the message a later test
        // expects.
        SnackbarCenter::shared().dismiss(toast ? std::optional(toast->id) : std::nullopt);
        m_project = std::make_unique<MeetingProject>(u"Week 3"_s, SourceKind::recording);
        m_project->setNotesDocument(tst_share_link_store_detail::notesOf(u"Bring the lab sheet."_s));
    }
    // Qt Test runs this after a failed test as well, so the global replacements never reach the
    // next test class. The minutes writer is cleared here because just one test sets it and it
    // would stay in force.
    void cleanup()
    {
        ShareLinkStore::setMinutesWriter({});
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
        KeychainStore::setStorage(nullptr);
        KeychainStore::clearCacheForTesting();
        AppLanguage::resetForTesting();
        Clock::setShared(nullptr);
    }

    void publishesOnceAndCachesTheLink()
    {
        // The session comes first, since both the bearer token and the settings key of the cached
        // link derive from it.
        signIn(u"U1"_s);
        routeLink(u"t1"_s);
        // The 200th character is a family of several code points: it goes whole, and nothing after it.
        const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
        // That makes 201 visible characters: 199 accented letters of two code units each, the
        // family of eight, and the "x". The cut counts visible characters, so 398 + 8 = 406 code
        // units are sent. A cut at 200 code units would leave 100 letters, and one by code points
        // could split the family.
        m_project->setTitle(u"e\u0301"_s.repeated(199) + family + u"x"_s);
        const auto link = QCoro::waitFor(store().share(*m_project));
        QCOMPARE(link, std::optional(ShareLinkStore::Link{u"t1"_s, u"https://pelko.app/s/t1"_s}));
        QVERIFY(!store().isBusy(m_project->id()));
        const auto posts = m_server->requests("POST", u"/v1/shares"_s);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].header("Authorization"), QByteArray("Bearer tok-U1"));
        QCOMPARE(posts[0].header("Accept-Language"), QByteArray("en"));
        const QJsonObject body = posts[0].json().toObject();
        QCOMPARE(body.value(u"recording_id"_s).toString(), projectKey());
        QCOMPARE(body.value(u"title"_s).toString(), u"e\u0301"_s.repeated(199) + family);
        QCOMPARE(body.value(u"notes_md"_s).toString(), u"Bring the lab sheet."_s);
        // The project has no summary. An absent field would pass here too, as QJsonValue gives an
        // empty string for it.
        QCOMPARE(body.value(u"summary_md"_s).toString(), QString());
        QVERIFY(QDateTime::fromString(body.value(u"created_at"_s).toString(), Qt::ISODate).isValid());
        // The "Z" marks the time as UTC; a local time without it would still have parsed above.
        QVERIFY(body.value(u"created_at"_s).toString().endsWith(u'Z'));
        // Stored under the account's key, and shared again without asking the server.
        QCOMPARE(tst_share_link_store_detail::cachedIDs(u"shareLinks.U1"_s), QStringList{projectKey()});
        const QList<QByteArray> ours{"x-pelko-platform", "x-pelko-device-model", "x-pelko-plan-codes", "accept",
                                     "accept-language", "authorization", "content-type"};
        // The network stack adds headers of its own, which are taken out here. What is left must
        // be these seven in this order, and a header sent twice would show up as well.
        QList<QByteArray> sent = posts[0].headerNames;
        sent.removeIf([&ours](const QByteArray &name) { return !ours.contains(name); });
        QCOMPARE(sent,
                 (QList<QByteArray>{"x-pelko-platform", "x-pelko-device-model", "x-pelko-plan-codes", "accept",
                                    "accept-language", "authorization", "content-type"}));
        QCOMPARE(posts[0].header("X-Pelko-Platform"), QByteArray("macOS"));
        QCOMPARE(posts[0].header("X-Pelko-Plan-Codes"), QByteArray("2"));
        // The link now comes from the cache: the call succeeds while the number of POSTs stays at
        // one.
        QVERIFY(QCoro::waitFor(store().share(*m_project)));
        QCOMPARE(m_server->requests("POST", u"/v1/shares"_s).size(), 1);
    }

    // Only a first line of one "#" followed by a blank counts as the title. "##" and "#tag" also
    // begin with "#" and must survive. The first row also shows that the line break at the end is
    // trimmed.
    void summaryFromTheMinutesWithoutTheirTitleLine_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("sent");
        QTest::newRow("title line dropped") << u"# Week 3\n## Overview\nHeat\n"_s << u"## Overview\nHeat"_s;
        QTest::newRow("## kept") << u"## Overview\nHeat"_s << u"## Overview\nHeat"_s;
        QTest::newRow("# without blank kept") << u"#tag\nHeat"_s << u"#tag\nHeat"_s;
    }
    void summaryFromTheMinutesWithoutTheirTitleLine()
    {
        QFETCH(QString, minutes);
        QFETCH(QString, sent);
        // The writer is kept in a static place until cleanup, after the locals of this test are
        // gone, so it captures the text by value.
        ShareLinkStore::setMinutesWriter([minutes](const MeetingProject &, const MeetingSummary &) { return minutes; });
        // An empty summary is enough, as the text comes from the writer; without a summary there
        // would be no minutes to send.
        m_project->setSummary(MeetingSummary{});
        // The body is built from the project alone, with no session and no request.
        QCOMPARE(ShareLinkStore::shareBody(*m_project).value(u"summary_md"_s).toString(), sent);
    }

    // The second row has neither a session nor content and expects the sign-in message, which
    // fixes the order of the two checks. Blank notes count as no content.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("message");
        QTest::newRow("signed out, with notes") << false << u"Notes"_s << u"Sign in to your Pelko account to share a link"_s;
        QTest::newRow("signed out, nothing") << false << QString() << u"Sign in to your Pelko account to share a link"_s;
        QTest::newRow("no content") << true << QString() << u"This recording has no summary or notes to share yet"_s;
        QTest::newRow("white space only") << true << u" \n\t"_s << u"This recording has no summary or notes to share yet"_s;
    }
    void refusedBeforeSending()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, notes);
        QFETCH(QString, message);
        if (signedIn)
            signIn(u"U1"_s);
        // A null string stands for no notes document at all, while the white space row does get a
        // document, whose text is blank.
        m_project->setNotesDocument(notes.isNull() ? std::nullopt : tst_share_link_store_detail::notesOf(notes));
        QVERIFY(!QCoro::waitFor(store().share(*m_project)));
        QCOMPARE(tst_share_link_store_detail::toastText(), message);
        // No request of any method may have left, so both refusals happen before the network is
        // touched.
        QVERIFY(m_server->requests().isEmpty());
    }

    // Each row pairs a reply with the message it must lead to. The status decides for 413, 401,
    // 429, 404 and 503, whatever the body holds; for 400 the error code in the body decides; and a
    // 200 counts only with a usable token and a URL that isn't empty.
    void serverRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The code in the body speaks of too many shares, yet the message is the one about size:
        // 413 wins over the code.
        QTest::newRow("413 whatever the code") << 413 << QByteArray("{\"error\":{\"code\":\"too_many_shares\"}}")
                                               << u"The summary or notes are too long to share (about 200 KB each at most)"_s;
        QTest::newRow("too_large") << 400 << QByteArray("{\"error\":{\"code\":\"too_large\"}}")
                                   << u"The summary or notes are too long to share (about 200 KB each at most)"_s;
        QTest::newRow("too_many_shares") << 400 << QByteArray("{\"error\":{\"code\":\"too_many_shares\"}}")
                                         << u"You’ve reached the limit of 500 shared links. Stop sharing some older ones and try again"_s;
        QTest::newRow("401") << 401 << QByteArray("{}") << u"Your sign-in has expired. Sign in again to share"_s;
        QTest::newRow("429") << 429 << QByteArray("not json") << u"Too many requests. Try again in a moment"_s;
        // For a POST, 404 means that the service isn't there. For the DELETE in
        // stoppingAndUpdating the same status counts as success.
        QTest::newRow("404 to POST") << 404 << QByteArray() << u"Sharing links isn’t available right now. Try again later"_s;
        QTest::newRow("200, empty url") << 200 << QByteArray("{\"token\":\"t\",\"url\":\"\"}")
                                        << u"Couldn’t finish sharing. Try again later"_s;
        QTest::newRow("200, no token") << 200 << QByteArray("{\"url\":\"https://x\"}")
                                       << u"Couldn’t finish sharing. Try again later"_s;
        QTest::newRow("200, not JSON") << 200 << QByteArray("<html>") << u"Couldn’t finish sharing. Try again later"_s;
        // The token is pasted into a later path: one that would climb out of it is no answer.
        QTest::newRow("200, token ../me") << 200 << QByteArray("{\"token\":\"../me\",\"url\":\"https://x\"}")
                                          << u"Couldn’t finish sharing. Try again later"_s;
        QTest::newRow("200, token a?b") << 200 << QByteArray("{\"token\":\"a?b\",\"url\":\"https://x\"}")
                                        << u"Couldn’t finish sharing. Try again later"_s;
        QTest::newRow("503") << 503 << QByteArray("[1]") << u"Sharing links isn’t available right now. Try again later"_s;
        // A status below zero isn't sent; the test turns it into a dropped connection.
        QTest::newRow("dropped connection") << -1 << QByteArray() << u"You’re offline. Try again later"_s;
    }
    void serverRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        signIn(u"U1"_s);
        // An earlier link of another recording stays whatever happens to this one.
        const QString earlier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // Written before the store is first asked for a link, so the store loads it as if a former
        // run had left it.
        Settings::standard().setBytes(u"shareLinks.U1"_s,
                                      "{\"" + earlier.toLatin1() + "\":{\"token\":\"t0\",\"url\":\"https://x/t0\"}}");
        m_server->route("POST", u"/v1/shares"_s,
                        status < 0 ? test::FakeResponse::dropped()
                                   : test::FakeResponse::text(status, body, "application/json"));
        // publish is called directly, without going through share.
        QVERIFY(!QCoro::waitFor(store().publish(*m_project)));
        QCOMPARE(tst_share_link_store_detail::toastText(), message);
        // A refused publish must leave no trace: no link for this recording, no change to the
        // other one's entry, and no recording marked as busy.
        QVERIFY(!store().link(m_project->id()));
        QCOMPARE(tst_share_link_store_detail::cachedIDs(u"shareLinks.U1"_s), QStringList{earlier});
        QVERIFY(store().busy().isEmpty());
    }

    void stoppingAndUpdating()
    {
        // Covers the life of one link: no link at all, shared, updated, a failed stop and then a
        // stop that works.
        signIn(u"U1"_s);
        // Nothing cached: neither call sends or says anything.
        QCoro::waitFor(store().updateSharedPage(*m_project));
        QCoro::waitFor(store().stopSharing(*m_project));
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(tst_share_link_store_detail::toastText(), QString());

        routeLink(u"t-1_A"_s);
        QVERIFY(QCoro::waitFor(store().share(*m_project)));
        QCoro::waitFor(store().updateSharedPage(*m_project));
        QCOMPARE(tst_share_link_store_detail::toastText(), u"Shared page updated"_s);

        // A failure keeps the link; a page already gone counts as stopped. The token stays one path segment.
        m_server->routeSequence("DELETE", u"/v1/shares/t-1_A"_s,
                                {test::FakeResponse::text(500, {}), test::FakeResponse::text(404, {})});
        QCoro::waitFor(store().stopSharing(*m_project));
        // One request only: a 500 isn't tried again by itself, and the second reply of the
        // sequence waits for the next call.
        QCOMPARE(m_server->requests("DELETE", u"/v1/shares/t-1_A"_s).size(), 1);
        QCOMPARE(tst_share_link_store_detail::toastText(), u"Sharing links isn’t available right now. Try again later"_s);
        // Keeping the link lets the user try again; had it been dropped, the page would stay
        // online with nothing left to stop it by.
        QVERIFY(store().link(m_project->id()));
        QCoro::waitFor(store().stopSharing(*m_project));
        QCOMPARE(tst_share_link_store_detail::toastText(), u"Stopped sharing. The link no longer works"_s);
        QVERIFY(!store().link(m_project->id()));
        // The entry is gone from the settings too, so the link doesn't come back when the store
        // loads again.
        QVERIFY(tst_share_link_store_detail::cachedIDs(u"shareLinks.U1"_s).isEmpty());
        QVERIFY(!store().isBusy(m_project->id()));
    }

    // Follows the queue of tokens through a failed sweep, the 300 s wait, a signed-out spell and a
    // sweep that works. The clock is moved by hand, so the waits take no real time.
    void revokeQueueAndRetries()
    {
        signIn(u"U1"_s);
        const QUuid other = QUuid::createUuid();
        // None of the ids has a link: nothing is written and nothing sent.
        store().revokeLinks({other});
        // The key must be absent, not hold an empty list.
        QVERIFY(!Settings::standard().stringListValue(u"shareLinks.pendingRevoke.U1"_s));

        // Offline: every token is tried and kept.
        Settings::standard().setBytes(u"shareLinks.U1"_s,
                                      "{\"" + projectKey().toLatin1() + "\":{\"token\":\"t1\",\"url\":\"u\"}}");
        // The queue already holds t1, the token of this recording's link. Revoking appends it once
        // more without looking for duplicates, which gives t1, t0, t1.
        Settings::standard().setStringList(u"shareLinks.pendingRevoke.U1"_s, {u"t1"_s, u"t0"_s});
        // The store must forget what it has loaded, or it would miss the link just written to the
        // settings.
        store().reset();
        // Nothing is expected to listen on port 1 of the local machine, so each connection is
        // refused at once.
        qputenv(kAPIBaseURLVariable, "http://127.0.0.1:1");
        store().revokeLinks({m_project->id()});
        // The link disappears before any reply; from here on the token lives only in the queue.
        QVERIFY(!store().link(m_project->id()));
        QCOMPARE(Settings::standard().stringListValue(u"shareLinks.pendingRevoke.U1"_s),
                 std::optional(QStringList{u"t1"_s, u"t0"_s, u"t1"_s}));
        QVERIFY(store().revoking());
        QTRY_VERIFY_WITH_TIMEOUT(!store().revoking(), test::kHangLimitMs); // every refused connection came back
        // A refused connection proves nothing about the page, so all three entries stay for a
        // later sweep.
        QCOMPARE(Settings::standard().stringListValue(u"shareLinks.pendingRevoke.U1"_s)->size(), 3);
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        // 299 s later nothing is tried again: no sweep starts.
        m_clock->advance(std::chrono::seconds(299));
        store().retryPendingRevokes();
        QVERIFY(!store().revoking());
        QVERIFY(m_server->requests().isEmpty());

        // Signed out the queue stays; signed in again after the wait, a 404 and a success empty it, the token
        // queued twice going with its one request.
        signOut();
        // 299 s and 301 s make 600 s since the failed sweep, well past the wait. That leaves the
        // missing session as the reason why no sweep starts.
        m_clock->advance(std::chrono::seconds(301));
        store().retryPendingRevokes();
        QVERIFY(!store().revoking());
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(Settings::standard().stringListValue(u"shareLinks.pendingRevoke.U1"_s)->size(), 3);
        signIn(u"U1"_s);
        m_server->route("DELETE", u"/v1/shares/t0"_s, test::FakeResponse::text(204, {}));
        // Moved on once more, so the wait is over even if it were counted from the signed-out call
        // just made.
        m_clock->advance(std::chrono::seconds(301));
        store().retryPendingRevokes();
        QVERIFY(m_server->waitForRequests(3));
        QTRY_VERIFY(!Settings::standard().stringListValue(u"shareLinks.pendingRevoke.U1"_s));
    }

    void cacheFollowsTheAccount()
    {
        signIn(u"U1"_s);
        routeLink(u"t1"_s);
        QVERIFY(QCoro::waitFor(store().share(*m_project)));
        // Nothing is told to the store: it notices the other account by itself on the next call to
        // link, and finds the first account's links again after the switch back.
        signIn(u"U2"_s);
        QVERIFY(!store().link(m_project->id()));
        signIn(u"U1"_s);
        QVERIFY(store().link(m_project->id()));

        // A reply that arrives after the account changed goes into the cache of the account that asked.
        MeetingProject second(u"Week 4"_s, SourceKind::recording);
        second.setNotesDocument(tst_share_link_store_detail::notesOf(u"Notes"_s));
        // The handler signs in as U2 while the request of U1 is still open, so the reply meets
        // another account than the one that asked.
        m_server->route("POST", u"/v1/shares"_s, [this](const test::RecordedRequest &) {
            signIn(u"U2"_s);
            return test::FakeResponse::json(200, QJsonObject{{u"token"_s, u"t2"_s}, {u"url"_s, u"https://x/t2"_s}});
        });
        // The caller still gets its link, though the account now signed in doesn't see it.
        QVERIFY(QCoro::waitFor(store().share(second)));
        QVERIFY(!store().link(second.id()));
        QVERIFY(tst_share_link_store_detail::cachedIDs(u"shareLinks.U1"_s).contains(uuidText(second.id())));
        // U2 must have no entry at all, not even an empty one.
        QVERIFY(!Settings::standard().bytesValue(u"shareLinks.U2"_s));
        signIn(u"U1"_s);
        QVERIFY(store().link(second.id()));
    }

    // A deletion during a sweep queues its token; the sweep takes out only what it revoked, and a deletion lifts
    // the 300 s wait, so the next one starts a sweep at once.
    void tokenQueuedDuringASweepSurvives()
    {
        signIn(u"U1"_s);
        // The held reply keeps the first sweep open until the test releases it, which leaves room
        // for a deletion in between.
        auto held = std::make_shared<test::HeldReply>();
        m_server->route("DELETE", u"/v1/shares/t1"_s, test::FakeResponse::heldBy(held));
        m_server->route("DELETE", u"/v1/shares/t2"_s, test::FakeResponse::text(200, {}));
        const QUuid second = QUuid::createUuid();
        // Two recordings with a token each, so that each deletion queues a token of its own.
        Settings::standard().setBytes(u"shareLinks.U1"_s, "{\"" + projectKey().toLatin1()
                                                              + "\":{\"token\":\"t1\",\"url\":\"u1\"},\""
                                                              + uuidText(second).toLatin1()
                                                              + "\":{\"token\":\"t2\",\"url\":\"u2\"}}");
        store().revokeLinks({m_project->id()});
        // Once the request for t1 has arrived, the sweep is surely under way and the next deletion
        // can't be part of it.
        QVERIFY(m_server->waitForRequests(1));
        store().revokeLinks({second}); // a sweep is under way: queued only
        QCOMPARE(Settings::standard().stringListValue(u"shareLinks.pendingRevoke.U1"_s),
                 std::optional(QStringList{u"t1"_s, u"t2"_s}));
        held->release(test::FakeResponse::text(200, {}));
        QTRY_VERIFY_WITH_TIMEOUT(!store().revoking(), test::kHangLimitMs);
        // If the sweep wrote back an empty queue at its end, t2 would be lost and its page would
        // stay online.
        QCOMPARE(Settings::standard().stringListValue(u"shareLinks.pendingRevoke.U1"_s),
                 std::optional(QStringList{u"t2"_s}));
        // The sweep doesn't pick up t2 on its own after t1; that takes another call.
        QCOMPARE(m_server->requests().size(), 1);
        // The wait was lifted by the deletion, so the shell's next call sweeps at once.
        store().retryPendingRevokes();
        // The clock hasn't moved in this test, so this sweep could not start if the 300 s wait
        // were in force.
        QVERIFY(store().revoking());
        QTRY_VERIFY_WITH_TIMEOUT(!store().revoking(), test::kHangLimitMs);
        QVERIFY(!Settings::standard().contains(u"shareLinks.pendingRevoke.U1"_s));
    }

    // Tokens from the stored queue name a path too: one of another form leaves the queue unsent, and nothing
    // reaches any other path of the server.
    void queuedTokensOfAnotherFormAreDropped()
    {
        // As part of a path, "../me" would turn /v1/shares/../me into /v1/me, and "a?b" would end
        // the path at "a" and make "b" a query. Only ok_1 may lead to a request.
        signIn(u"U1"_s);
        Settings::standard().setStringList(u"shareLinks.pendingRevoke.U1"_s, {u"../me"_s, u"a?b"_s, u"ok_1"_s});
        m_server->route("DELETE", u"/v1/shares/ok_1"_s, test::FakeResponse::text(204, {}));
        store().retryPendingRevokes();
        QVERIFY(m_server->waitForRequests(1));
        QTRY_VERIFY(!store().revoking());
        QCOMPARE(m_server->requests().size(), 1);
        // The raw target is compared, so a path bent on its way would show.
        QCOMPARE(m_server->requests()[0].target, QByteArray("/v1/shares/ok_1"));
        // The key is gone altogether: the two odd tokens weren't kept for another try.
        QVERIFY(!Settings::standard().contains(u"shareLinks.pendingRevoke.U1"_s));

        // A cached link whose token was changed on the disk is not stopped through a path it would bend.
        Settings::standard().setBytes(u"shareLinks.U1"_s,
                                      "{\"" + projectKey().toLatin1() + "\":{\"token\":\"../me\",\"url\":\"u\"}}");
        store().reset();
        QCoro::waitFor(store().stopSharing(*m_project));
        // Still the one request from the sweep, so stopping sent nothing.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(tst_share_link_store_detail::toastText(), u"Couldn’t finish sharing. Try again later"_s);
        // The link stays, since its page was not stopped.
        QVERIFY(store().link(m_project->id()));
    }

    // Damaged settings count as empty ones: each row must load as no links, without a crash or a
    // message to the user.
    void storedValuesOfAnotherShape_data()
    {
        QTest::addColumn<QByteArray>("cache");
        QTest::newRow("not JSON") << QByteArray("{{");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("a link without url") << QByteArray("{\"A\":{\"token\":\"t\"}}");
    }
    void storedValuesOfAnotherShape()
    {
        QFETCH(QByteArray, cache);
        signIn(u"U1"_s);
        Settings::standard().setBytes(u"shareLinks.U1"_s, cache);
        // A number among the strings makes this no list of strings, so there is no queue to sweep.
        Settings::standard().setList(u"shareLinks.pendingRevoke.U1"_s, {1, u"t"_s});
        // The spy has to exist before the first call to link, as that is the call that loads the
        // cache and emits the signal.
        QSignalSpy loaded(&store(), &ShareLinkStore::loadedKeyChanged);
        QVERIFY(!store().link(m_project->id()));
        QVERIFY(store().links().isEmpty());
        // The key is taken as loaded even though its value was unusable; otherwise each further
        // call would parse it again.
        QCOMPARE(store().loadedKey(), u"shareLinks.U1"_s);
        QCOMPARE(loaded.size(), 1);
        store().retryPendingRevokes();
        QVERIFY(!store().revoking());
        // Asking again for the same account loads nothing again.
        QVERIFY(!store().link(m_project->id()));
        // Still one signal after the second call to link.
        QCOMPARE(loaded.size(), 1);
    }

    // The 20 s time-out runs on the app's clock and gives the reply up.
    void timesOutOnTheClock()
    {
        signIn(u"U1"_s);
        auto held = std::make_shared<test::HeldReply>();
        m_server->route("POST", u"/v1/shares"_s, test::FakeResponse::heldBy(held));
        // A QCoro task starts running when it is called, so the request goes out now and the test
        // can act while the reply is pending.
        QCoro::Task<std::optional<ShareLinkStore::Link>> publishing = store().publish(*m_project);
        // Without this wait the clock could be moved before the request is even on its way.
        QVERIFY(m_server->waitForRequests(1));
        QVERIFY(store().isBusy(m_project->id()));
        // One step of the manual clock covers the whole time-out. The held reply is never
        // released, so only the clock can end the call.
        m_clock->advance(std::chrono::seconds(20));
        QVERIFY(!QCoro::waitFor(std::move(publishing)));
        // A recording left busy after a time-out would look as if it were being shared for good.
        QVERIFY(!store().isBusy(m_project->id()));
        // The message is the one for an unavailable service, not the offline one that a dropped
        // connection gives.
        QCOMPARE(tst_share_link_store_detail::toastText(), u"Sharing links isn’t available right now. Try again later"_s);
    }

    // The caller passes in the function that writes to the clipboard, so the test can catch the
    // text in a variable and leave the system's clipboard alone. That function runs before
    // copyLink returns, as the check follows directly.
    void copiesThroughTheGivenClipboard()
    {
        QString copied;
        store().copyLink(u"https://x/t1"_s, [&copied](const QString &text) { copied = text; });
        QCOMPARE(copied, u"https://x/t1"_s);
        QCOMPARE(tst_share_link_store_detail::toastText(), u"Link copied"_s);
    }
};

PELKO_TEST(ShareLinkStoreTest)
#include "tst_share_link_store.moc"
