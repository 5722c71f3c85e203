// The README names every environment variable the program reads: a variable read anywhere under src/ (by Qt's
// qEnvironmentVariable family, qgetenv or getenv, by name or through a named constant) and missing from the README
// fails, by its name and the file that reads it. Someone who points the program at another server must find every
// address it would still call.
#include "support/test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_readme_environment_detail {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each variable read under `root`, with the file (relative to `root`) that reads it.
QHash<QString, QString> variablesRead(const QString &root)
{
    static const QRegularExpression read(
        uR"re(\b(?:qEnvironmentVariable(?:IsSet|IsEmpty|IntValue)?|qgetenv|(?:std::)?(?:secure_)?getenv)\s*\(\s*(?:"([A-Z][A-Z0-9_]*)"|([A-Za-z_][A-Za-z0-9_:]*))\s*[,)])re"_s);
    static const QRegularExpression constant(uR"re(\b(k[A-Za-z0-9_]*)\s*=\s*"([A-Z][A-Z0-9_]*)")re"_s);
    QHash<QString, QString> constants;
    QHash<QString, QString> sources;
    QDirIterator files(root, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString text = readAll(path);
        sources.insert(path.mid(root.size() + 1), text);
        for (auto match = constant.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            constants.insert(found.captured(1), found.captured(2));
        }
    }
    QHash<QString, QString> variables;
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        for (auto match = read.globalMatch(source.value()); match.hasNext();) {
            const auto found = match.next();
            QString name = found.captured(1);
            if (name.isEmpty()) {
                const QString identifier = found.captured(2).section(u"::"_s, -1);
                name = constants.value(identifier, u"<constant "_s + identifier + u" not found>"_s);
            }
            variables.insert(name, source.key());
        }
    }
    return variables;
}

} // namespace pelko::tst_readme_environment_detail

class ReadmeEnvironmentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readmeNamesEveryVariableTheProgramReads()
    {
        namespace d = pelko::tst_readme_environment_detail;
        const QHash<QString, QString> variables = d::variablesRead(QStringLiteral(PELKO_SOURCE_DIR) + u"/src"_s);
        // The scan itself finds the reads it is meant to find.
        QVERIFY2(variables.contains(u"PELKO_API_BASE_URL"_s), qPrintable(QStringList(variables.keys()).join(u", "_s)));
        const QString readme = d::readAll(QStringLiteral(PELKO_SOURCE_DIR) + u"/README.md"_s);
        QVERIFY(!readme.isEmpty());
        QStringList missing;
        for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable) {
            if (!readme.contains(u'`' + variable.key() + u'`'))
                missing.append(variable.key() + u" (read in "_s + variable.value() + u')');
        }
        QVERIFY2(missing.isEmpty(), qPrintable(u"not in README.md: "_s + missing.join(u", "_s)));
    }
};

PELKO_TEST(ReadmeEnvironmentTest)
#include "tst_readme_environment.moc"
