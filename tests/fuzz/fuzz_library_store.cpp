// A library file as the store opens it: one left by a crash, a full disk or a damaged disk. Each input is opened,
// read, searched and saved to, as a launch would.
#include "fuzz/fuzz_driver.h"
#include "library/library_store.h"

#include <QFile>
#include <QUuid>
#include <QTemporaryDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::fuzz::library_store_detail {

// A small library of three projects and a folder, as this build writes it.
QByteArray validLibrary()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Pelko.store"_s);
    {
        auto store = LibraryStore::open(path);
        if (!store)
            return {};
        for (int n = 0; n < 3; ++n) {
            auto project = std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(n), SourceKind::text);
            project->setSearchText(u"entropy and enthalpy, part %1\n"_s.arg(n));
            (*store)->insert(std::move(project));
        }
        (*store)->insert(std::make_unique<CourseCategory>(u"Physics"_s, 0));
        if (!(*store)->save())
            return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString openReadAndSave(const QByteArray &input)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Pelko.store"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            return u"not written"_s;
    }
    auto store = LibraryStore::open(path);
    if (!store)
        return u"refused"_s;
    const auto count = [](const auto &fetched) { return fetched ? QString::number(fetched->size()) : u"none"_s; };
    const QString projects = count((*store)->fetchProjects());
    const QString categories = count((*store)->fetchCategories());
    const QString found = count((*store)->fetchProjects({RecordFilter::where(MeetingProject::Property::searchText,
                                                                            RecordFilter::Op::contains, u"enthalpy"_s),
                                                        {}}));
    auto project = std::make_unique<MeetingProject>(u"After"_s, SourceKind::text);
    project->setSearchText(u"written after the damage\n"_s);
    const QUuid made = project->id();
    (*store)->insert(std::move(project));
    const bool saved = bool((*store)->save());
    store->reset();
    // A save the store reported must read back, in a list of the whole library too.
    bool readBack = false;
    if (saved) {
        if (auto reopened = LibraryStore::open(path)) {
            const auto all = (*reopened)->fetchProjects();
            readBack = all && std::any_of(all->begin(), all->end(), [&made](const MeetingProject *p) { return p->id() == made; });
        }
    }
    return u"%1 projects, %2 folders, %3 found, %4"_s.arg(
        projects, categories, found, !saved ? u"not saved"_s : readBack ? u"saved"_s : u"saved but not read back"_s);
}

} // namespace pelko::fuzz::library_store_detail

PELKO_FUZZ_READER(library_store)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {pelko::fuzz::library_store_detail::validLibrary()};
    reader.tokens = {QByteArray(512, '\0'), QByteArray(4096, '\0'), "SQLite format 3", "\x0d\x00\x00\x00",
                     "\x05\x00\x00\x00", "MeetingProjectSearch", "CREATE TABLE"};
    reader.read = &pelko::fuzz::library_store_detail::openReadAndSave;
    // Each input is a file opened and saved to: a hundred keep `make test` at a few seconds.
    reader.inputs = 100;
    // A page SQLite cannot read (of a table or an index) leaves a library made anew of every row that can still be
    // read, which saves; a table whose definition is damaged is refused when the library opens.
    reader.expected = {
        {u"fts-config-page-zeroed.sqlite.gz"_s, u"5 projects, 0 folders, 0 found, saved"_s},
        {u"library-projects-root-page-zeroed.sqlite"_s, u"0 projects, 0 folders, 0 found, saved"_s},
        {u"library-schema-bitflip.sqlite"_s, u"refused"_s},
        {u"midpage-random512.sqlite.gz"_s, u"5 projects, 0 folders, 0 found, saved"_s},
        {u"library-projects-leaf-page40-zeroed.sqlite.gz"_s, u"59 projects, 3 folders, 59 found, saved"_s},
        {u"library-folders-leaf-page78-zeroed.sqlite.gz"_s, u"60 projects, 268 folders, 60 found, saved"_s},
        {u"library-id-index-page3-zeroed.sqlite.gz"_s, u"60 projects, 3 folders, 60 found, saved"_s},
        {u"library-createdAt-index-page14-zeroed.sqlite.gz"_s, u"60 projects, 3 folders, 60 found, saved"_s},
    };
    return reader;
}
