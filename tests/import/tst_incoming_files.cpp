// Files handed to the application: what kind each is, the private copy it is published as (after the
// onboarding), the refusal toast, which folders discarding a copy may delete, and classes or exams.
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "import/incoming_files.h"
#include "library/file_store.h"
#include "onboarding/onboarding_state.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_incoming_files_detail {

QUrl makeFile(const QString &relative, const QByteArray &bytes = "BEGIN:VCALENDAR\r\n")
{
    const QString path = test::TestEnvironment::instance().current() + u'/' + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return QUrl::fromLocalFile(path);
}

bool toastShown()
{
    return SnackbarCenter::shared().current().has_value();
}

QStringList copyFolders()
{
    return QDir(IncomingFiles::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace pelko::tst_incoming_files_detail

class IncomingFilesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        if (const auto &item = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(item->id);
        QDir(IncomingFiles::folder()).removeRecursively();
    }
    void cleanup() { pelko::Clock::setShared(nullptr); }

    void classify_data()
    {
        using Kind = pelko::IncomingFiles::FileKind;
        QTest::addColumn<QString>("name");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("ics, upper case") << u"Lecture.ICS"_s << Kind::calendar;
        QTest::newRow("ical") << u"EXAMS.ical"_s << Kind::calendar;
        QTest::newRow("icalendar") << u"a.icalendar"_s << Kind::calendar;
        QTest::newRow("audio") << u"lecture.m4a"_s << Kind::media;
        QTest::newRow("video") << u"talk.MOV"_s << Kind::media;
        QTest::newRow("subtitles") << u"a.srt"_s << Kind::media;
        QTest::newRow("Word") << u"notes.docx"_s << Kind::media;
        QTest::newRow("Pages") << u"notes.pages"_s << Kind::unsupported;
        QTest::newRow("no extension") << u"README"_s << Kind::unsupported;
    }
    void classify()
    {
        QFETCH(QString, name);
        QFETCH(pelko::IncomingFiles::FileKind, kind);
        QCOMPARE(pelko::IncomingFiles::classify(QUrl::fromLocalFile(u"/somewhere/"_s + name)), kind);
    }

    // A calendar file is copied in and published, the copy readable by its user alone; the original stays where
    // it was, even in a folder named like the system's hand-over folder. A newer media file replaces the one
    // waiting and the older copy's folder goes.
    void filesAreCopiedInAndPublished()
    {
        using namespace pelko;
        IncomingFiles files;
        QSignalSpy calendars(&files, &IncomingFiles::calendarFilesChanged);
        const QUrl calendar = tst_incoming_files_detail::makeFile(u"Documents/Inbox/Lecture.ICS"_s);
        QVERIFY(files.receive(calendar));
        QTRY_COMPARE_WITH_TIMEOUT(calendars.count(), 1, test::kHangLimitMs);
        QCOMPARE(calendars.first(), (QVariantList{qsizetype(0), qsizetype(1)}));
        const QString copy = files.calendarFiles().first().toLocalFile();
        QVERIFY(copy.startsWith(FileStore::tempFolder() + u"/Incoming/"_s));
        QVERIFY(copy.endsWith(u"/Lecture.ICS"_s));
        QVERIFY(QFile::exists(calendar.toLocalFile()));
        const auto userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup
            | QFileDevice::ExeOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        for (const QString &path : {IncomingFiles::folder(), QFileInfo(copy).path(), copy}) {
            const QFileDevice::Permissions permissions = QFile::permissions(path);
            QVERIFY2(!(permissions & others), qPrintable(path));
            QVERIFY(permissions & QFileDevice::ReadOwner);
            if (path != copy)
                QCOMPARE(permissions & userOnly, userOnly);
        }

        QVERIFY(files.receive(tst_incoming_files_detail::makeFile(u"in/one.wav"_s, "one")));
        QTRY_VERIFY_WITH_TIMEOUT(files.mediaFile().has_value(), test::kHangLimitMs);
        const QString first = files.mediaFile()->toLocalFile();
        QVERIFY(files.receive(tst_incoming_files_detail::makeFile(u"in/two.wav"_s, "two")));
        QTRY_VERIFY_WITH_TIMEOUT(files.mediaFile()->toLocalFile().endsWith(u"/two.wav"_s), test::kHangLimitMs);
        QVERIFY(!QFileInfo::exists(QFileInfo(first).path()));
        QCOMPARE(tst_incoming_files_detail::copyFolders().size(), 2); // the calendar and the second file
        QVERIFY(!tst_incoming_files_detail::toastShown());
    }

    // A kind that cannot be imported is refused at once and copies nothing; a file that cannot be copied is
    // refused after the attempt, leaving nothing behind; a URL that is not a file is not taken at all.
    void refusals()
    {
        using namespace pelko;
        IncomingFiles files;
        QVERIFY(!files.receive(QUrl(u"https://example.com/a.ics"_s)));
        QVERIFY(!tst_incoming_files_detail::toastShown());
        QVERIFY(files.receive(tst_incoming_files_detail::makeFile(u"in/notes.pages"_s)));
        QVERIFY(tst_incoming_files_detail::toastShown());
        QVERIFY(tst_incoming_files_detail::copyFolders().isEmpty());
        m_clock->advance(std::chrono::milliseconds(3999));
        QVERIFY(tst_incoming_files_detail::toastShown());
        m_clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!tst_incoming_files_detail::toastShown());

        QVERIFY(files.receive(QUrl::fromLocalFile(test::TestEnvironment::instance().current() + u"/gone.ics"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(tst_incoming_files_detail::toastShown(), test::kHangLimitMs);
        QVERIFY(tst_incoming_files_detail::copyFolders().isEmpty());
        QVERIFY(files.calendarFiles().isEmpty());
        QVERIFY(!files.mediaFile());
    }

    // A copy folder that cannot be made fails the copy cleanly: here a file sits where the incoming folder goes.
    void copyFolderCannotBeMade()
    {
        using namespace pelko;
        const QUrl source = tst_incoming_files_detail::makeFile(u"in/a.wav"_s);
        QFile blocker(IncomingFiles::folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!IncomingFiles::copyToIncoming(source));
        QVERIFY(QFileInfo(IncomingFiles::folder()).isFile());
        QVERIFY(blocker.remove());
        QCOMPARE(IncomingFiles::copyToIncoming(source, u"b.wav"_s)->fileName(), u"b.wav"_s);
    }

    // While the onboarding is due a file waits, copied, and is published within a second of its end; a launch
    // that skips the onboarding publishes at once.
    void filesWaitForTheOnboarding()
    {
        using namespace pelko;
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), true);
        OnboardingState onboarding{QStringList()};
        IncomingFiles files(&onboarding);
        files.handleCopied(*IncomingFiles::copyToIncoming(tst_incoming_files_detail::makeFile(u"in/week.ics"_s)));
        m_clock->advance(std::chrono::seconds(30));
        QVERIFY(files.calendarFiles().isEmpty());
        onboarding.markFinishedThisLaunch();
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(files.calendarFiles().size(), 1);

        OnboardingState skipped{QStringList{QString::fromLatin1(kSkipOnboardingArgument)}};
        IncomingFiles direct(&skipped);
        QVERIFY(direct.receive(tst_incoming_files_detail::makeFile(u"in/term.ics"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(direct.calendarFiles().size(), 1, test::kHangLimitMs);
    }

    // Discarding deletes the folder of one of our copies, never a folder that merely looks like one.
    void discardingTouchesOnlyOurCopies()
    {
        using namespace pelko;
        const QUrl ours = *IncomingFiles::copyToIncoming(tst_incoming_files_detail::makeFile(u"in/a.m4a"_s));
        const QUrl lookalike = tst_incoming_files_detail::makeFile(u"x/Incoming/y/z"_s);
        const QUrl users = tst_incoming_files_detail::makeFile(u"home/Incoming/Lectures/b.m4a"_s);
        const QUrl loose = tst_incoming_files_detail::makeFile(u"c.m4a"_s);
        QFile::copy(loose.toLocalFile(), IncomingFiles::folder() + u"/c.m4a"_s);
        // A link inside our folder that points at a user's folder.
        const QString outside = test::TestEnvironment::instance().current() + u"/keep"_s;
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, IncomingFiles::folder() + u"/link"_s));
        tst_incoming_files_detail::makeFile(u"keep/file"_s);

        IncomingFiles::discardCopy(lookalike);
        IncomingFiles::discardCopy(users);
        IncomingFiles::discardCopy(QUrl::fromLocalFile(IncomingFiles::folder() + u"/c.m4a"_s));
        IncomingFiles::discardCopy(QUrl::fromLocalFile(IncomingFiles::folder() + u"/link/file"_s));
        IncomingFiles::discardCopy(ours);
        QVERIFY(QFile::exists(lookalike.toLocalFile()));
        QVERIFY(QFile::exists(users.toLocalFile()));
        QVERIFY(QFile::exists(IncomingFiles::folder() + u"/c.m4a"_s));
        QVERIFY(QFile::exists(outside + u"/file"_s));
        QVERIFY(!QFileInfo::exists(QFileInfo(ours.toLocalFile()).path()));
        QVERIFY(QFileInfo::exists(IncomingFiles::folder()));
    }

    void importKind_data()
    {
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QString>("kind");
        const QByteArray weekly = "BEGIN:VEVENT\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n";
        const QByteArray once = "BEGIN:VEVENT\r\nDTSTART:20270110T090000\r\nEND:VEVENT\r\n";
        QTest::newRow("recurring") << QList<QByteArray>{once, weekly} << u"classes"_s;
        QTest::newRow("one-off") << QList<QByteArray>{once} << u"exams"_s;
        // Classes only for a weekly rule in a file that reads; exams for everything else.
        QTest::newRow("none") << QList<QByteArray>{} << u"exams"_s;
        QTest::newRow("not UTF-8 is skipped") << QList<QByteArray>{weekly + "\xFF\xFE"} << u"exams"_s;
        QTest::newRow("not UTF-8 beside one-off") << QList<QByteArray>{weekly + "\xFF\xFE", once} << u"exams"_s;
        QTest::newRow("not UTF-8 beside recurring") << QList<QByteArray>{"\xFF\xFE", weekly} << u"classes"_s;
        QTest::newRow("no event at all") << QList<QByteArray>{QByteArray("not a calendar at all")} << u"exams"_s;
        QTest::newRow("no event beside one-off") << QList<QByteArray>{QByteArray("junk"), once} << u"exams"_s;
    }
    void importKind()
    {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QString, kind);
        QList<QUrl> urls;
        for (qsizetype i = 0; i < files.size(); ++i)
            urls.append(pelko::tst_incoming_files_detail::makeFile(u"cal/%1.ics"_s.arg(i), files.at(i)));
        QCOMPARE(pelko::IncomingFiles::importKind(urls).toRaw(), kind);
    }

private:
    std::shared_ptr<pelko::ManualClock> m_clock;
};

PELKO_TEST(IncomingFilesTest)

#include "tst_incoming_files.moc"
