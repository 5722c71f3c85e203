#pragma once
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

// The folder where tests leave pictures and other artefacts worth a look after a run.
QString artifactsFolder();

} // namespace pelko::test
