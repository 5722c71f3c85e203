// The licence notices name every library that the program links or loads: each library in the dynamic sections of
// the program, the search provider, the modules and the modules' programs belongs to a notice of Settings › Data &
// Privacy › Third-Party Licenses, every notice's library is linked by one of them, and a notice's version is the
// one of the distribution's package that holds its libraries. The page is read in the main window as a user opens
// it.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/dialog_center.h"
#include "core/module_loader.h"
#include "core/settings.h"
#include "platform/keychain_store.h"
#include "support/elf_needed.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/settings/mac_privacy_data_sections.h"
#include "ui/settings/sheet_parts.h"
#include "ui/settings/third_party_licenses_view.h"
#include "window_roads.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_third_party_notices_detail {

// "libQt6Core.so.6" → "libQt6Core", "ld-linux-x86-64.so.2" → "ld-linux-x86-64".
QString libraryName(const QString &soname)
{
    return soname.left(soname.indexOf(u".so"_s));
}

// What the program is made of: the program, the search provider, every module and the modules' programs.
QStringList programFiles()
{
    QStringList files{QStringLiteral(PELKO_BINARY), QStringLiteral(PELKO_SEARCH_PROVIDER)};
    const QDir modules(ModuleLoader::folder());
    for (const QFileInfo &file : modules.entryInfoList(QDir::Files, QDir::Name))
        files.append(file.filePath());
    return files;
}

// The distribution's version of the package that holds each library, by library name ("libavformat" →
// "7:5.1.9-0+deb12u1"), asked of the dynamic linker's cache and the package database for the file of each soname.
QHash<QString, QString> packageVersions(const QSet<QString> &sonames)
{
    QProcess cache;
    cache.start(u"/sbin/ldconfig"_s, {u"-p"_s});
    cache.waitForFinished(int(test::kHangLimitMs));
    QHash<QString, QString> versions;
    static const QRegularExpression line(uR"(^\s*(\S+) \(libc6,x86-64[^)]*\) => (\S+)$)"_s);
    for (const QString &entry : QString::fromLocal8Bit(cache.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(entry);
        if (!match.hasMatch() || !sonames.contains(match.captured(1)))
            continue;
        // The package database names a file as the package installed it: the link, or the file it leads to in
        // the same folder, or that file on the system's merged /usr.
        const QFileInfo file(match.captured(2));
        QProcess owner;
        owner.start(u"dpkg-query"_s, {u"--search"_s, file.filePath(), file.symLinkTarget(), file.canonicalFilePath()});
        owner.waitForFinished(int(test::kHangLimitMs));
        const QString package = QString::fromLocal8Bit(owner.readAllStandardOutput()).section(u':', 0, 0).trimmed();
        if (package.isEmpty())
            continue;
        QProcess query;
        query.start(u"dpkg-query"_s, {u"--show"_s, u"--showformat=${Version}"_s, package});
        query.waitForFinished(int(test::kHangLimitMs));
        versions.insert(libraryName(match.captured(1)), QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed());
    }
    return versions;
}

// Whether the notice's version is of the release series of the package's: "5.1.9" of "7:5.1.9-0+deb12u1" or of
// "7:5.1.11-0+deb12u1" and "1.2.13" of "1:1.2.13.dfsg-1", but not "5.1.9" of "7:6.0-1" or "5.1" of "5.10.2". A
// fresh machine installs the distribution's latest point update (a security fix moves OpenSSL's or FFmpeg's last
// number) while a new release of the distribution moves the series, which is what the notices must follow.
bool sameVersion(const QString &shown, const QString &package)
{
    const QString upstream = package.contains(u':') ? package.section(u':', 1) : package;
    static const QRegularExpression series(u"^(\\d+)\\.(\\d+)"_s);
    const QRegularExpressionMatch a = series.match(shown);
    const QRegularExpressionMatch b = series.match(upstream);
    if (!a.hasMatch() || !b.hasMatch())
        return !shown.isEmpty() && upstream.startsWith(shown);
    return a.captured(1) == b.captured(1) && a.captured(2) == b.captured(2);
}

} // namespace pelko::tst_third_party_notices_detail

class ThirdPartyNoticesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { pelko::Settings::setStandard(std::make_shared<pelko::Settings>()); }
    void cleanup() { pelko::DialogCenter::shared().dismiss(); }

    void everyLinkedLibraryHasItsNotice()
    {
        using namespace pelko;
        namespace detail = tst_third_party_notices_detail;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QDialog *subpage = test::openSettingsSubpage(app.router(), window, u"privacy"_s);
        QVERIFY(subpage);
        auto *privacy = subpage->findChild<MacPrivacyDataSections *>();
        QVERIFY(privacy);
        using Sheet = MacPrivacyDataSections::Sheet;
        QAbstractButton *open = privacy->linkButton(Sheet::licenses);
        privacy->window()->activateWindow();
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(privacy->sheet(Sheet::licenses) && privacy->sheet(Sheet::licenses)->isVisible(),
                                 test::kHangLimitMs);
        auto *page = privacy->sheet(Sheet::licenses)->findChild<ThirdPartyLicensesView *>();
        QVERIFY(page);

        // The notices on the page, by the libraries they name.
        QHash<QString, QString> noticeOf;
        for (const ThirdPartyLicensesView::Entry &entry : ThirdPartyLicensesView::entries()) {
            QWidget *shown = page->findChild<QWidget *>(u"entry-"_s + entry.name);
            QVERIFY2(shown, qPrintable(entry.name));
            auto *text = shown->findChild<QPlainTextEdit *>(u"licenseText"_s);
            QVERIFY(text);
            QVERIFY2(entry.license.size() > 200, qPrintable(entry.name));
            QCOMPARE(text->toPlainText(), entry.license);
            for (const QString &library : entry.libraries)
                noticeOf.insert(library, entry.name);
        }

        QSet<QString> linked;
        QSet<QString> sonames;
        for (const QString &file : detail::programFiles()) {
            const std::optional<QStringList> needed = test::neededLibraries(file);
            if (!needed)
                continue; // not a program or library (a module's helper script)
            for (const QString &soname : *needed) {
                const QString name = detail::libraryName(soname);
                linked.insert(name);
                sonames.insert(soname);
                QVERIFY2(noticeOf.contains(name),
                         qPrintable(u"%1 links %2, which no notice names"_s.arg(QFileInfo(file).fileName(), soname)));
            }
        }
        // The reader found the modules' libraries too.
        QVERIFY(linked.contains(u"libavformat"_s) && linked.contains(u"libtesseract"_s));
        for (auto it = noticeOf.cbegin(); it != noticeOf.cend(); ++it) {
            QVERIFY2(linked.contains(it.key()),
                     qPrintable(u"%1 names %2, which nothing links"_s.arg(it.value(), it.key())));
        }

        const QHash<QString, QString> versions = detail::packageVersions(sonames);
        for (const ThirdPartyLicensesView::Entry &entry : ThirdPartyLicensesView::entries()) {
            for (const QString &library : entry.libraries) {
                QVERIFY2(versions.contains(library), qPrintable(library));
                QVERIFY2(detail::sameVersion(entry.version, versions.value(library)),
                         qPrintable(u"%1 shows %2, its package %3 is %4"_s.arg(entry.name, entry.version, library,
                                                                            versions.value(library))));
            }
        }
        window->close();
    }
};

PELKO_TEST(ThirdPartyNoticesTest)

#include "tst_third_party_notices.moc"
