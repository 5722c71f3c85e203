#pragma once
// The desktop shell's search over the index file (GNOME Shell's SearchProvider2 on the session bus), served by the
// small companion program pelko-search-provider, so that a keystroke in the shell's search never starts the whole
// application. It reads the file read-only; a chosen result launches `pelko --search-result=<id>`, which reaches
// the running application.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace pelko {

class SearchProvider : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")
public:
    static constexpr auto kBusName = "app.pelko.SearchProvider";
    static constexpr auto kObjectPath = "/app/pelko/SearchProvider";
    static constexpr auto kResultArgument = "--search-result=";

    // `launch` starts the application with the given arguments; by default `pelko` beside this program, else on
    // the PATH.
    explicit SearchProvider(QString indexFile, std::function<void(const QStringList &)> launch = {},
                            QObject *parent = nullptr);

    // Registers the D-Bus type of the result metas; once per process, before the object is exported.
    static void registerTypes();

public Q_SLOTS:
    QStringList GetInitialResultSet(const QStringList &terms);
    QStringList GetSubsearchResultSet(const QStringList &previousResults, const QStringList &terms);
    QList<QVariantMap> GetResultMetas(const QStringList &identifiers);
    void ActivateResult(const QString &identifier, const QStringList &terms, uint timestamp);
    void LaunchSearch(const QStringList &terms, uint timestamp);

private:
    QString m_indexFile;
    std::function<void(const QStringList &)> m_launch;
};

} // namespace pelko
