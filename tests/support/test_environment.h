#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace pelko::test {

// Points HOME, TMPDIR and every XDG data, config, cache and state folder at a throw-away folder, so tests never
// touch the real home. freshFolders() switches to new, empty folders (the runner calls it before each class).
class TestEnvironment
{
public:
    static TestEnvironment &instance();
    void freshFolders(const QString &label);
    QString root() const;
    QString current() const { return m_current; }

private:
    TestEnvironment();
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_current;
    int m_counter = 0;
};

// The web site every test sees unless it serves one itself: a local port nobody listens on, so the program's own
// update check, which runs on the real clock wherever a test opens the main window, never reaches the real site.
inline constexpr auto kClosedSiteOrigin = "http://127.0.0.1:9";

// Points PELKO_SITE_ORIGIN at `origin` while it lives, then back to what it was.
class SiteOriginOverride
{
public:
    explicit SiteOriginOverride(const QByteArray &origin);
    ~SiteOriginOverride();
    Q_DISABLE_COPY_MOVE(SiteOriginOverride)

private:
    QByteArray m_previous;
};

// The folder where tests leave pictures and other artefacts worth a look after a run.
QString artifactsFolder();

} // namespace pelko::test
