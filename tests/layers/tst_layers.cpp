// Holds the layering of src/: every quoted include goes to the file's own layer or a lower one, the shared UI kit
// reaches no service, and the service folders never include one another in a circle. A failure names the file,
// the include and the rule it breaks.
#include "support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::layers_test {

struct Layer {
    int rank = 0;
    QString name;   // "core", "services", "ui/kit", ...
    QString folder; // the folder the file sits in: "core", "sync", "ui/kit", "ui/recording", ...
};

const QStringList &serviceFolders()
{
    static const QStringList folders{u"account"_s, u"sync"_s,      u"live"_s,         u"notes"_s,   u"recording"_s,
                                     u"audio"_s,   u"transcription"_s, u"processing"_s, u"ai"_s,      u"review"_s,
                                     u"courses"_s, u"timetable"_s, u"events"_s,       u"import"_s,  u"export"_s,
                                     u"integrations"_s, u"notices"_s, u"onboarding"_s};
    return folders;
}

// The layer of a path relative to src/, or nothing for a folder that has no place yet.
std::optional<Layer> layerOf(const QString &relativePath)
{
    const QStringList parts = relativePath.split(u'/');
    if (parts.size() < 2)
        return std::nullopt;
    const QString top = parts.first();
    if (top == u"core")
        return Layer{1, top, top};
    if (top == u"platform")
        return Layer{2, top, top};
    if (top == u"model")
        return Layer{3, top, top};
    if (top == u"library")
        return Layer{4, top, top};
    // A service's sub-folder is a folder of its own for the circle rule: the timetable import builds on the
    // events, which read the timetable records.
    if (serviceFolders().contains(top))
        return Layer{5, u"services"_s, parts.size() > 2 ? top + u'/' + parts.at(1) : top};
    if (top == u"ui") {
        // Files directly in ui/ (the precompiled header) sit with the kit.
        if (parts.size() == 2 || parts.at(1) == u"kit")
            return Layer{6, u"ui/kit"_s, u"ui/kit"_s};
        return Layer{7, u"ui/<area>"_s, u"ui/"_s + parts.at(1)};
    }
    if (top == u"app")
        return Layer{8, top, top};
    return std::nullopt;
}

QString allowedText(const Layer &layer)
{
    static const QStringList below{u"core"_s, u"platform"_s, u"model"_s, u"library"_s, u"services"_s,
                                   u"ui/kit"_s, u"ui/<area>"_s, u"app"_s};
    if (layer.name == u"ui/kit")
        return u"core, platform, model, library and ui/kit (the kit includes no service)"_s;
    return below.mid(0, layer.rank).join(u", "_s);
}

bool mayInclude(const Layer &from, const Layer &to)
{
    if (from.name == u"ui/kit" && to.name == u"services")
        return false;
    return to.rank <= from.rank;
}

struct Include {
    QString file;   // relative to src/
    QString target; // relative to src/
    int line = 0;
};

QString sourceRoot()
{
    return QStringLiteral(PELKO_SOURCE_DIR) + u"/src"_s;
}

// Every quoted include under `root` that names a file of the tree, resolved from src/ or from the including
// file's folder. Generated files (".moc", moc_*.cpp) are not part of the tree and are passed over.
QList<Include> quotedIncludes(const QString &root)
{
    static const QRegularExpression pattern(uR"re(^\s*#\s*include\s*"([^"]+)")re"_s);
    QList<Include> includes;
    const QDir rootDir(root);
    QDirIterator it(root, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QString relative = rootDir.relativeFilePath(path);
        int lineNumber = 0;
        while (!file.atEnd()) {
            ++lineNumber;
            const QString line = QString::fromUtf8(file.readLine());
            const auto match = pattern.match(line);
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(1);
            QString target;
            if (QFileInfo::exists(root + u'/' + name))
                target = QDir::cleanPath(name);
            else if (const QString sibling = QFileInfo(path).dir().filePath(name); QFileInfo::exists(sibling))
                target = rootDir.relativeFilePath(QDir::cleanPath(sibling));
            else
                continue;
            includes.append({relative, target, lineNumber});
        }
    }
    return includes;
}

QStringList layerViolations(const QString &root)
{
    QStringList failures;
    QSet<QString> unplaced;
    for (const Include &include : quotedIncludes(root)) {
        const auto from = layerOf(include.file);
        const auto to = layerOf(include.target);
        if (!from) {
            unplaced.insert(include.file.section(u'/', 0, 0));
            continue;
        }
        if (!to) {
            unplaced.insert(include.target.section(u'/', 0, 0));
            continue;
        }
        if (!mayInclude(*from, *to))
            failures.append(u"%1:%2 includes \"%3\": %4 (layer %5) may include only %6"_s.arg(
                include.file, QString::number(include.line), include.target, from->name,
                QString::number(from->rank), allowedText(*from)));
    }
    for (const QString &folder : std::as_const(unplaced))
        failures.append(u"src/%1 has no layer: place it in the layer table (ARCHITECTURE.md) and here"_s.arg(folder));
    failures.sort();
    return failures;
}

// Cycles between service folders, each reported once as "a -> b -> a" with one include that closes it.
QStringList serviceCycles(const QString &root)
{
    QHash<QString, QHash<QString, Include>> edges; // folder -> folder -> one include that makes the edge
    for (const Include &include : quotedIncludes(root)) {
        const auto from = layerOf(include.file);
        const auto to = layerOf(include.target);
        if (from && to && from->name == u"services" && to->name == u"services" && from->folder != to->folder)
            edges[from->folder].insert(to->folder, include);
    }
    QStringList failures;
    QSet<QString> reported;
    // Depth-first search from each folder; folders are few, so the simple walk is enough.
    for (auto start = edges.cbegin(); start != edges.cend(); ++start) {
        QList<QStringList> stack{{start.key()}};
        while (!stack.isEmpty()) {
            const QStringList route = stack.takeLast();
            for (auto next = edges.value(route.last()).cbegin(); next != edges.value(route.last()).cend(); ++next) {
                if (next.key() == start.key()) {
                    // A folder and its own sub-folders may lean on one another.
                    const QString top = route.first().section(u'/', 0, 0);
                    if (std::all_of(route.cbegin(), route.cend(),
                                    [&top](const QString &folder) { return folder.section(u'/', 0, 0) == top; }))
                        continue;
                    QStringList cycle = route;
                    QStringList sorted = cycle;
                    sorted.sort();
                    if (reported.contains(sorted.join(u',')))
                        continue;
                    reported.insert(sorted.join(u','));
                    cycle.append(start.key());
                    failures.append(u"service folders include one another in a circle: %1 (e.g. %2 includes \"%3\")"_s
                                        .arg(cycle.join(u" -> "_s), next.value().file, next.value().target));
                } else if (!route.contains(next.key())) {
                    stack.append(route + QStringList{next.key()});
                }
            }
        }
    }
    failures.sort();
    return failures;
}

// A small tree written to a temporary folder, so the rule itself is shown to catch what it should.
void writeTree(const QString &root, const QHash<QString, QString> &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = root + u'/' + it.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value().toUtf8());
    }
}

} // namespace pelko::layers_test

class LayersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sourceTreeKeepsItsLayers()
    {
        const QStringList failures = pelko::layers_test::layerViolations(pelko::layers_test::sourceRoot());
        if (!failures.isEmpty())
            QFAIL(qPrintable(u"\n"_s + failures.join(u'\n')));
    }

    void serviceFoldersFormNoCircle()
    {
        const QStringList failures = pelko::layers_test::serviceCycles(pelko::layers_test::sourceRoot());
        if (!failures.isEmpty())
            QFAIL(qPrintable(u"\n"_s + failures.join(u'\n')));
    }

    void rulesCatchWhatTheyShould_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("model reaches into a service") << u"model/a.cpp"_s << u"recording/r.h"_s << false;
        QTest::newRow("core reaches into the model") << u"core/a.h"_s << u"model/m.h"_s << false;
        QTest::newRow("library reaches into sync") << u"library/a.cpp"_s << u"sync/s.h"_s << false;
        QTest::newRow("kit reaches into a service") << u"ui/kit/a.cpp"_s << u"account/s.h"_s << false;
        QTest::newRow("kit reaches into a view area") << u"ui/kit/a.cpp"_s << u"ui/chat/v.h"_s << false;
        QTest::newRow("service reaches into the kit") << u"sync/a.cpp"_s << u"ui/kit/k.h"_s << false;
        QTest::newRow("view area uses a service") << u"ui/chat/a.cpp"_s << u"account/s.h"_s << true;
        QTest::newRow("view area uses another area") << u"ui/chat/a.cpp"_s << u"ui/notes/n.h"_s << true;
        QTest::newRow("service uses the library") << u"notes/a.cpp"_s << u"library/l.h"_s << true;
        QTest::newRow("sibling services") << u"notes/a.cpp"_s << u"recording/r.h"_s << true;
        QTest::newRow("app uses everything") << u"app/a.cpp"_s << u"ui/kit/k.h"_s << true;
        QTest::newRow("unplaced folder") << u"gadgets/a.cpp"_s << u"core/c.h"_s << false;
    }

    void rulesCatchWhatTheyShould()
    {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(bool, allowed);
        QTemporaryDir root;
        pelko::layers_test::writeTree(root.path(), {{file, u"#include \"%1\"\n"_s.arg(include)}, {include, {}}});
        const QStringList failures = pelko::layers_test::layerViolations(root.path());
        QCOMPARE(failures.isEmpty(), allowed);
        if (!allowed)
            QVERIFY2(failures.first().contains(file) || failures.first().contains(file.section(u'/', 0, 0)),
                     qPrintable(failures.first()));
    }

    void circleBetweenServicesIsNamed()
    {
        QTemporaryDir root;
        pelko::layers_test::writeTree(root.path(), {{u"notes/a.cpp"_s, u"#include \"sync/b.h\"\n"_s},
                                                    {u"sync/b.h"_s, u"#include \"account/c.h\"\n"_s},
                                                    {u"account/c.h"_s, u"#include \"notes/d.h\"\n"_s},
                                                    {u"notes/d.h"_s, {}}});
        const QStringList failures = pelko::layers_test::serviceCycles(root.path());
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains(u"account") && failures.first().contains(u"notes")
                     && failures.first().contains(u"sync"),
                 qPrintable(failures.first()));
    }

    void subFolderOfAServiceIsItsOwnFolder()
    {
        QTemporaryDir root;
        pelko::layers_test::writeTree(root.path(), {{u"timetable/import/a.cpp"_s, u"#include \"events/b.h\"\n"_s},
                                                    {u"events/b.h"_s, u"#include \"timetable/c.h\"\n"_s},
                                                    {u"timetable/c.h"_s, {}}});
        QCOMPARE(pelko::layers_test::serviceCycles(root.path()), QStringList());
        pelko::layers_test::writeTree(root.path(), {{u"events/b.h"_s, u"#include \"timetable/import/d.h\"\n"_s},
                                                    {u"timetable/import/d.h"_s, {}}});
        QCOMPARE(pelko::layers_test::serviceCycles(root.path()).size(), 1);
    }
};

PELKO_TEST(LayersTest)

#include "tst_layers.moc"
