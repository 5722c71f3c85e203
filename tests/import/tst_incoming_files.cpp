// Files handed to the application: what kind each is, the copy it is published as (after the onboarding), the
// refusal toast, and which folders discarding a copy may delete.
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "import/incoming_files.h"
#include "onboarding/onboarding_state.h"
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
    }
    void cleanup() { pelko::Clock::setShared(nullptr); }

    void classify_data()
    {
        using Kind = pelko::IncomingFiles::FileKind;
        QTest::addColumn<QString>("name");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("ics") << u"timetable.ics"_s << Kind::calendar;
        QTest::newRow("ical, upper case") << u"EXAMS.ICAL"_s << Kind::calendar;
        QTest::newRow("icalendar") << u"a.icalendar"_s << Kind::calendar;
        QTest::newRow("audio") << u"lecture.m4a"_s << Kind::media;
        QTest::newRow("video") << u"talk.MOV"_s << Kind::media;
        QTest::newRow("pdf") << u"slides.pdf"_s << Kind::media;
        QTest::newRow("archive") << u"notes.zip"_s << Kind::unsupported;
        QTest::newRow("no extension") << u"README"_s << Kind::unsupported;
    }
    void classify()
    {
        QFETCH(QString, name);
        QFETCH(pelko::IncomingFiles::FileKind, kind);
        QCOMPARE(pelko::IncomingFiles::classify(QUrl::fromLocalFile(u"/somewhere/"_s + name)), kind);
    }

    // A calendar file is copied in and published; the original stays. Another media file replaces the one waiting
    // and its copy goes.
    void filesAreCopiedInAndPublished()
    {
        using namespace pelko;
        IncomingFiles files;
        QSignalSpy calendars(&files, &IncomingFiles::calendarFilesChanged);
        const QUrl calendar = tst_incoming_files_detail::makeFile(u"in/timetable.ics"_s);
        QVERIFY(files.receive(calendar));
        QCOMPARE(calendars.count(), 1);
        QCOMPARE(calendars.first(), (QVariantList{qsizetype(0), qsizetype(1)}));
        const QString copy = files.calendarFiles().first().toLocalFile();
        QVERIFY(copy.startsWith(IncomingFiles::folder() + u'/'));
        QVERIFY(copy.endsWith(u"/timetable.ics"_s));
        QVERIFY(QFile::exists(copy));
        QVERIFY(QFile::exists(calendar.toLocalFile()));

        QVERIFY(files.receive(tst_incoming_files_detail::makeFile(u"in/one.m4a"_s, "one")));
        const QString first = files.mediaFile()->toLocalFile();
        QVERIFY(files.receive(tst_incoming_files_detail::makeFile(u"in/two.m4a"_s, "two")));
        QVERIFY(files.mediaFile()->toLocalFile().endsWith(u"/two.m4a"_s));
        QVERIFY(!QFileInfo::exists(QFileInfo(first).path()));
        QVERIFY(!tst_incoming_files_detail::toastShown());
    }

    // A kind that cannot be imported, or a file that cannot be copied, gets the refusal toast and publishes
    // nothing; a URL that is not a file is not taken at all.
    void refusals()
    {
        using namespace pelko;
        IncomingFiles files;
        QVERIFY(!files.receive(QUrl(u"https://example.com/a.ics"_s)));
        QVERIFY(!tst_incoming_files_detail::toastShown());
        QVERIFY(files.receive(tst_incoming_files_detail::makeFile(u"in/notes.zip"_s)));
        QVERIFY(tst_incoming_files_detail::toastShown());
        m_clock->advance(std::chrono::milliseconds(4000));
        QVERIFY(!tst_incoming_files_detail::toastShown());
        QVERIFY(files.receive(QUrl::fromLocalFile(test::TestEnvironment::instance().current() + u"/gone.ics"_s)));
        QVERIFY(tst_incoming_files_detail::toastShown());
        QVERIFY(files.calendarFiles().isEmpty());
        QVERIFY(!files.mediaFile());
    }

    // During the first-run onboarding a file waits, copied, and is published within a second of its end.
    void filesWaitForTheOnboarding()
    {
        using namespace pelko;
        IncomingFiles files;
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), true);
        QVERIFY(files.receive(tst_incoming_files_detail::makeFile(u"in/week.ics"_s)));
        m_clock->advance(std::chrono::seconds(30));
        QVERIFY(files.calendarFiles().isEmpty());
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), false);
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(files.calendarFiles().size(), 1);
    }

    // Discarding deletes the folder of one of our copies, never a user's folder that happens to be named alike.
    void discardingTouchesOnlyOurCopies()
    {
        using namespace pelko;
        const QUrl ours = *IncomingFiles::copyToIncoming(tst_incoming_files_detail::makeFile(u"in/a.m4a"_s));
        const QUrl users = tst_incoming_files_detail::makeFile(u"home/Incoming/Lectures/b.m4a"_s);
        const QUrl loose = tst_incoming_files_detail::makeFile(u"c.m4a"_s);
        QFile::copy(loose.toLocalFile(), IncomingFiles::folder() + u"/c.m4a"_s);
        IncomingFiles::discardCopy(users);
        IncomingFiles::discardCopy(QUrl::fromLocalFile(IncomingFiles::folder() + u"/c.m4a"_s));
        IncomingFiles::discardCopy(ours);
        QVERIFY(QFile::exists(users.toLocalFile()));
        QVERIFY(QFile::exists(IncomingFiles::folder() + u"/c.m4a"_s));
        QVERIFY(!QFileInfo::exists(QFileInfo(ours.toLocalFile()).path()));
        QVERIFY(QFileInfo::exists(IncomingFiles::folder()));
    }

private:
    std::shared_ptr<pelko::ManualClock> m_clock;
};

PELKO_TEST(IncomingFilesTest)

#include "tst_incoming_files.moc"
