#include "library/library_maintenance.h"
#include "library/library_search_index.h"
#include "library/library_store.h"
#include "model/decode_cache.h"
#include "support/hang_limit.h"
#include "support/private_disk.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <algorithm>
#include <cmath>


using namespace pelko;
using namespace Qt::StringLiterals;
using P = MeetingProject::Property;
using C = CourseCategory::Property;
using Op = RecordFilter::Op;

namespace tst_library_store_detail {

constexpr const char *kCrashChildVariable = "PELKO_TEST_STORE_WRITE_LOOP";

std::unique_ptr<LibraryStore> openStore(const QString &path)
{
    auto store = LibraryStore::open(path);
    if (!store)
        qWarning() << "open failed:" << store.error().detail;
    return store ? std::move(*store) : nullptr;
}

// A value of the property's type that is nowhere near its default: extremes, fractions, empty-but-present
// texts and bytes, quotes and SQL in texts.
StoredValue sampleValue(const PropertyInfo &info, int index)
{
    switch (info.type) {
    case StoredType::boolean:
        return !std::get<bool>(info.defaultValue);
    case StoredType::integer:
        return index % 2 ? std::numeric_limits<qint64>::max() - index : std::numeric_limits<qint64>::min() + index;
    case StoredType::real:
        return std::nextafter(double(index) + 0.1, 1e9);
    case StoredType::text:
        if (info.optional && index % 3 == 0)
            return QString::fromLatin1(""); // present, and empty
        return QStringLiteral("värde %1 😀 '); DROP TABLE \"MeetingProject\"; --").arg(index);
    case StoredType::bytes:
        if (index % 4 == 0)
            return QByteArray("");
        return QByteArray("\0\xff[1,2]", 7) + QByteArray::number(index);
    case StoredType::uuid:
        return QUuid::createUuid();
    case StoredType::date:
        return Date::fromReferenceSeconds(-1e9 + index + 0.123456789);
    }
    return {};
}

bool sameValue(const StoredValue &a, const StoredValue &b)
{
    const auto *x = std::get_if<double>(&a);
    const auto *y = std::get_if<double>(&b);
    if (x && y && std::isnan(*x))
        return std::isnan(*y);
    const auto *d = std::get_if<Date>(&a);
    const auto *e = std::get_if<Date>(&b);
    if (d && e && std::isnan(d->timeIntervalSinceReferenceDate()))
        return std::isnan(e->timeIntervalSinceReferenceDate());
    return a == b;
}

TranscriptSegment segmentLine(qint64 id, const QString &text)
{
    TranscriptSegment segment;
    segment.id = id;
    segment.text = text;
    return segment;
}

QStringList titles(const QList<MeetingProject *> &projects)
{
    QStringList result;
    for (const MeetingProject *project : projects)
        result << project->title();
    return result;
}

// Every file below `path` (or the file itself) with a digest of its bytes.
QMap<QString, QByteArray> snapshot(const QString &path)
{
    QMap<QString, QByteArray> files;
    const auto add = [&](const QString &file) {
        QFile f(file);
        files.insert(file, f.open(QIODevice::ReadOnly)
                               ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                               : QByteArray("dir"));
    };
    if (QFileInfo(path).isDir()) {
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            add(it.next());
        files.insert(path, "dir");
    } else if (QFileInfo::exists(path)) {
        add(path);
    }
    return files;
}

QSqlDatabase rawConnection(const QString &name, const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.open();
    return db;
}

void execRaw(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
}

} // namespace

class LibraryStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("Pelko.store"));
        DecodeCache::shared().clear();
    }

    void reopeningReadsEveryFieldBack()
    {
        std::vector<StoredValue> written;
        QUuid plainID;
        QUuid categoryID;
        {
            auto store = tst_library_store_detail::openStore(m_path);
            QVERIFY(store);
            auto project = std::make_unique<MeetingProject>(QString(), SourceKind::audio);
            const RecordSchema &schema = MeetingProject::storeSchema();
            for (int p = 0; p < MeetingProject::kPropertyCount; ++p) {
                written.push_back(tst_library_store_detail::sampleValue(schema.properties[size_t(p)], p));
                QVERIFY(project->setValue(p, written.back()));
            }
            store->insert(std::move(project));
            // Defaults and absent values make the trip too, and a NaN (kept by SQLite as NULL) comes back NaN.
            auto plain = std::make_unique<MeetingProject>(QStringLiteral("plain"), SourceKind::pasted);
            plain->setProgress(qQNaN());
            plainID = plain->id();
            store->insert(std::move(plain));
            auto category = std::make_unique<CourseCategory>(QStringLiteral("Physics '\"--"), -7);
            category->setColorIndex(std::numeric_limits<qint64>::max());
            category->setCreatedAt(Date::fromReferenceSeconds(0.1 + 0.2));
            categoryID = category->id();
            store->insert(std::move(category));
            store->insert(std::make_unique<CourseCategory>(QStringLiteral("No colour"), 2));
            QVERIFY(store->save());
        }
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        const auto projects = store->fetchProjects();
        QVERIFY(projects);
        QCOMPARE(projects->size(), 2);
        const MeetingProject *full = store->project(std::get<QUuid>(written[0]));
        QVERIFY(full);
        QVERIFY(!full->isAbsent(int(P::transcriptData))); // known to be there before it is read
        for (int p = 0; p < MeetingProject::kPropertyCount; ++p) {
            QVERIFY2(tst_library_store_detail::sameValue(full->value(p), written[size_t(p)]),
                     MeetingProject::storeSchema().properties[size_t(p)].name.data());
        }
        const MeetingProject *plain = store->project(plainID);
        QVERIFY(plain && std::isnan(plain->progress()));
        const MeetingProject fresh(QStringLiteral("plain"), SourceKind::pasted);
        for (int p : {int(P::statusRaw), int(P::summaryCostUSD), int(P::termsCount), int(P::transcriptData),
                      int(P::categoryID), int(P::translationLanguageRaw), int(P::searchText)})
            QVERIFY(tst_library_store_detail::sameValue(plain->value(p), fresh.value(p)));

        const auto categories =
            store->fetchCategories({RecordFilter(), {SortOrder::by(C::sortIndex)}});
        QVERIFY(categories);
        QCOMPARE(categories->size(), 2);
        const CourseCategory *physics = categories->first();
        QCOMPARE(physics->id(), categoryID);
        QCOMPARE(physics->name(), QStringLiteral("Physics '\"--"));
        QCOMPARE(physics->sortIndex(), -7);
        QCOMPARE(physics->colorIndex(), std::optional(std::numeric_limits<qint64>::max()));
        QCOMPARE(physics->createdAt(), Date::fromReferenceSeconds(0.1 + 0.2));
        QCOMPARE(categories->last()->colorIndex(), std::nullopt);
    }

    void rowsOfOlderWritersReadTheDefaults()
    {
        QVERIFY(tst_library_store_detail::openStore(m_path));
        const QUuid id = QUuid::createUuid();
        {
            QSqlDatabase db = tst_library_store_detail::rawConnection(u"older"_qs, m_path);
            // The table holds exactly the schema's properties.
            QSqlQuery columns(db);
            QVERIFY(columns.exec(QStringLiteral("PRAGMA table_info(\"MeetingProject\")")));
            QSet<QString> names;
            while (columns.next())
                names.insert(columns.value(1).toString());
            QSet<QString> expected{QStringLiteral("pk")};
            for (const PropertyInfo &info : MeetingProject::storeSchema().properties)
                expected.insert(QString(info.name));
            QCOMPARE(names, expected);

            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO \"MeetingProject\" (\"id\", \"createdAt\", \"updatedAt\") "
                                          "VALUES (?, ?, ?)"));
            insert.addBindValue(uuidText(id));
            insert.addBindValue(5.0);
            insert.addBindValue(6.0);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QSqlDatabase::removeDatabase(u"older"_qs);
        // A row written behind the store's back is missing from the search index, which is made anew.
        QTest::ignoreMessage(QtWarningMsg, "the search index is damaged; rebuilding it");
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store->isSearchIndexed());
        MeetingProject *project = store->project(id);
        QVERIFY(project);
        QCOMPARE(project->sourceKindRaw(), QStringLiteral("pasted"));
        QCOMPARE(project->sourceKind().toRaw(), QStringLiteral("pasted"));
        QCOMPARE(project->statusRaw(), QStringLiteral("imported"));
        QCOMPARE(project->summaryCostUSD(), -1.0);
        QCOMPARE(project->termsCount(), -1);
        QCOMPARE(project->askedCount(), -1);
        QCOMPARE(project->translationLanguageRaw(), QStringLiteral("zh-Hans"));
        QCOMPARE(project->title(), QString());
        QCOMPARE(project->createdAt(), Date::fromReferenceSeconds(5.0));
        QVERIFY(project->transcript().isEmpty());
    }

    void editsStayInTheContextUntilSaved()
    {
        auto store = tst_library_store_detail::openStore(m_path);
        MeetingProject *a = store->insert(std::make_unique<MeetingProject>(u"a"_qs, SourceKind::text));
        MeetingProject *b = store->insert(std::make_unique<MeetingProject>(u"b"_qs, SourceKind::text));
        QVERIFY(store->save());
        QVERIFY(!store->hasChanges());

        // One row, one object.
        QCOMPARE(store->project(a->id()), a);
        QCOMPARE(store->fetchProjects()->first(), a);

        a->setTitle(u"a2"_qs);
        store->remove(b);
        QPointer<MeetingProject> c = store->insert(std::make_unique<MeetingProject>(u"c"_qs, SourceKind::text));
        const RecordFilter startsAfterA = RecordFilter::where(P::title, Op::greater, u"a"_qs);
        QCOMPARE(tst_library_store_detail::titles(store->fetchProjects({startsAfterA, {}}).value()), QStringList({u"a2"_qs, u"c"_qs}));
        QVERIFY(store->hasChanges());

        QSignalSpy titleChanges(a, &StoredRecord::changed);
        store->rollback();
        QCOMPARE(a->title(), QStringLiteral("a"));
        QCOMPARE(titleChanges.count(), 1); // views hear that the title went back
        QCOMPARE(tst_library_store_detail::titles(store->fetchProjects().value()), QStringList({u"a"_qs, u"b"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(c.isNull(), pelko::test::kHangLimitMs); // a dropped new record is deleted
        QVERIFY(!store->hasChanges());

        // A removal that is saved takes the row and the object away.
        QPointer<MeetingProject> gone = b;
        store->remove(b);
        QVERIFY(store->save());
        QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), pelko::test::kHangLimitMs);
        store.reset();
        QCOMPARE(tst_library_store_detail::titles(tst_library_store_detail::openStore(m_path)->fetchProjects().value()), QStringList{u"a"_qs});
    }

    // A lookup of many ids made at once answers what project() answers for each of them: saved, edited and new
    // records, ids asked twice, ids nobody has, and ids it was not made for, before and after the store changes.
    void aLookupOfManyIdsAnswersAsTheStoreDoesThroughItsChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("none") << u"none"_s;
        QTest::newRow("a record of an unknown id inserted") << u"insertUnknown"_s;
        QTest::newRow("a second record of a saved id inserted") << u"insertSecond"_s;
        QTest::newRow("a saved record removed") << u"removeSaved"_s;
        QTest::newRow("a new record removed") << u"removeNew"_s;
        QTest::newRow("a removed record's id inserted again and saved") << u"removeInsertSave"_s;
        QTest::newRow("a record given an unknown id") << u"writeID"_s;
        QTest::newRow("the changes rolled back") << u"rollback"_s;
        QTest::newRow("the store retired") << u"retire"_s;
    }
    void aLookupOfManyIdsAnswersAsTheStoreDoesThroughItsChanges()
    {
        QFETCH(QString, change);
        auto store = tst_library_store_detail::openStore(m_path);
        const auto make = [&store](const QString &title, std::optional<QUuid> id = std::nullopt) {
            auto made = std::make_unique<MeetingProject>(title, SourceKind::text);
            if (id)
                made->setId(*id);
            return store->insert(std::move(made));
        };
        MeetingProject *savedA = make(u"saved a"_s);
        MeetingProject *savedB = make(u"saved b"_s);
        MeetingProject *edited = make(u"edited"_s);
        QVERIFY(store->save());
        edited->setTitle(u"edited here"_s);
        MeetingProject *fresh = make(u"new"_s);
        const QUuid unknown = QUuid::createUuid();
        const QUuid notAsked = QUuid::createUuid();
        const QList<QUuid> ids{savedA->id(), savedB->id(), edited->id(), fresh->id(), unknown, notAsked};
        LibraryStore::ProjectLookup lookup(*store, {ids[0], ids[1], ids[2], ids[3], ids[4], ids[0], QUuid()});
        const auto sameAnswers = [&] {
            for (const QUuid &id : ids) {
                if (lookup.project(id) != store->project(id))
                    return false;
            }
            return true;
        };
        QVERIFY(sameAnswers());
        QCOMPARE(lookup.project(ids[0]), savedA);
        QCOMPARE(lookup.project(ids[3]), fresh);
        QCOMPARE(lookup.project(unknown), nullptr);

        if (change == u"insertUnknown"_s) {
            make(u"arrived"_s, unknown);
        } else if (change == u"insertSecond"_s) {
            make(u"twin"_s, ids[0]);
        } else if (change == u"removeSaved"_s) {
            store->remove(savedA);
        } else if (change == u"removeNew"_s) {
            store->remove(fresh);
        } else if (change == u"removeInsertSave"_s) {
            store->remove(savedB);
            make(u"back"_s, ids[1]);
            QVERIFY(store->save());
        } else if (change == u"writeID"_s) {
            savedB->setId(unknown);
        } else if (change == u"rollback"_s) {
            make(u"arrived"_s, unknown);
            store->rollback();
        } else if (change == u"retire"_s) {
            store->retire();
        }
        QVERIFY(sameAnswers());
    }

    // Writes under a hold are gathered into one announcement, given when the batch around them ends (or the hold,
    // without one); a write outside a hold, while a batch waits, is announced at once, as the user's edits are.
    void heldWritesAreAnnouncedOnceWhenTheBatchEnds()
    {
        using Identity = pelko::RecordIdentity;
        auto store = tst_library_store_detail::openStore(m_path);
        MeetingProject *mine = store->insert(std::make_unique<MeetingProject>(u"mine"_qs, SourceKind::text));
        QVERIFY(store->save());
        QSignalSpy contents(store.get(), &LibraryStore::contentsChanged);
        QSignalSpy edits(store.get(), &LibraryStore::recordEdited);
        QSet<Identity> written;
        {
            const LibraryStore::ChangeBatch batch(*store);
            for (int at = 0; at < 3; ++at) {
                const LibraryStore::HeldWrites held(*store);
                MeetingProject *pulled = store->insert(std::make_unique<MeetingProject>(u"pulled"_qs, SourceKind::text));
                pulled->setTitle(u"pulled %1"_qs.arg(at));
                pulled->setDurationSeconds(at);
                written.unite(held.records());
                QCOMPARE(held.records(), (QSet<Identity>{{Identity::Kind::project, pulled->id()}}));
            }
            QCOMPARE(contents.count(), 0);
            QCOMPARE(edits.count(), 0);
            mine->setTitle(u"mine, renamed"_qs);
            QCOMPARE(edits.count(), 1);
        }
        QCOMPARE(written.size(), 3);
        QCOMPARE(contents.count(), 1);
        QCOMPARE(edits.count(), 1);
        {
            const LibraryStore::HeldWrites held(*store);
            mine->setTitle(u"mine, again"_qs);
        }
        QCOMPARE(contents.count(), 2);
        QCOMPARE(edits.count(), 1);
        QCOMPARE(store->fetchProjects()->size(), 4);
    }

    void onlyEditedColumnsAreWritten()
    {
        const QByteArray transcript = encodeStoredList(QList<TranscriptSegment>{tst_library_store_detail::segmentLine(0, u"x"_qs)}).value();
        QUuid id;
        {
            auto store = tst_library_store_detail::openStore(m_path);
            auto project = std::make_unique<MeetingProject>(u"t"_qs, SourceKind::recording);
            project->setTranscriptData(transcript);
            id = project->id();
            store->insert(std::move(project));
            QVERIFY(store->save());
        }
        {
            auto store = tst_library_store_detail::openStore(m_path);
            MeetingProject *project = store->project(id);
            project->setTitle(u"renamed"_qs); // the transcript was never read
            QVERIFY(store->save());
        }
        auto store = tst_library_store_detail::openStore(m_path);
        QCOMPARE(store->project(id)->title(), QStringLiteral("renamed"));
        QCOMPARE(store->project(id)->transcriptData(), std::optional(transcript));
    }

    void filtersMeanTheSameInSqlAndInMemory_data()
    {
        QTest::addColumn<RecordFilter>("filter");
        QTest::addColumn<QStringList>("expected");
        const QUuid physics = m_physics;
        QTest::newRow("everything") << RecordFilter()
                                    << QStringList{u"ångström"_qs, u"beta"_qs, u"gamma"_qs, u"Δ"_qs};
        QTest::newRow("in a folder") << RecordFilter::where(P::categoryID, Op::equal, physics)
                                     << QStringList{u"ångström"_qs, u"gamma"_qs};
        QTest::newRow("not filed") << RecordFilter::where(P::categoryID, Op::equal, StoredValue())
                                   << QStringList{u"beta"_qs};
        QTest::newRow("not in the folder") << RecordFilter::where(P::categoryID, Op::notEqual, physics)
                                           << QStringList{u"beta"_qs, u"Δ"_qs};
        QTest::newRow("backfill") << (RecordFilter::where(P::termsCount, Op::less, qint64(0))
                                      || RecordFilter::where(P::askedCount, Op::less, qint64(0)))
                                  << QStringList{u"ångström"_qs, u"Δ"_qs};
        QTest::newRow("search") << RecordFilter::where(P::searchText, Op::contains, u"entropy"_qs)
                                << QStringList{u"beta"_qs, u"Δ"_qs};
        QTest::newRow("search with quotes and wildcards")
            << RecordFilter::where(P::searchText, Op::contains, u"it's 100%_"_qs) << QStringList{u"gamma"_qs};
        QTest::newRow("search is case-sensitive")
            << RecordFilter::where(P::searchText, Op::contains, u"ENTROPY"_qs) << QStringList{};
        QTest::newRow("in the bin") << RecordFilter::where(P::deletedAt, Op::isPresent) << QStringList{u"gamma"_qs};
        QTest::newRow("no transcript") << RecordFilter::where(P::transcriptData, Op::isAbsent)
                                       << QStringList{u"beta"_qs, u"gamma"_qs, u"Δ"_qs};
        QTest::newRow("titles by code point") << RecordFilter::where(P::title, Op::greater, u"z"_qs)
                                              << QStringList{u"ångström"_qs, u"Δ"_qs};
        QTest::newRow("long and live") << (RecordFilter::where(P::durationSeconds, Op::greaterOrEqual, 60.0)
                                           && RecordFilter::where(P::deletedAt, Op::isAbsent))
                                       << QStringList{u"ångström"_qs};
        QTest::newRow("dates") << RecordFilter::where(P::createdAt, Op::lessOrEqual, Date::fromReferenceSeconds(2))
                               << QStringList{u"ångström"_qs, u"beta"_qs};
    }
    void filtersMeanTheSameInSqlAndInMemory()
    {
        QFETCH(RecordFilter, filter);
        QFETCH(QStringList, expected);
        auto store = tst_library_store_detail::openStore(m_path);
        const auto add = [&](const QString &title, double created, std::optional<QUuid> category, qint64 terms,
                             const QString &search) {
            auto project = std::make_unique<MeetingProject>(title, SourceKind::audio);
            project->setCreatedAt(Date::fromReferenceSeconds(created));
            project->setCategoryID(category);
            project->setTermsCount(terms);
            project->setAskedCount(0);
            project->setSearchText(search);
            return store->insert(std::move(project));
        };
        add(u"ångström"_qs, 1, m_physics, -1, u"light\n"_qs)->setDurationSeconds(90);
        add(u"beta"_qs, 2, std::nullopt, 3, u"entropy\n"_qs);
        MeetingProject *gamma = add(u"gamma"_qs, 3, m_physics, 0, u"it's 100%_ sure"_qs);
        gamma->setDeletedAt(Date::fromReferenceSeconds(10));
        gamma->setDurationSeconds(120);
        MeetingProject *delta = add(u"Δ"_qs, 4, QUuid::createUuid(), 2, u"more entropy"_qs);
        delta->setAskedCount(-1);
        store->fetchProjects().value().first()->setTranscript({});
        const QStringList withTranscript = tst_library_store_detail::titles(
            store->fetchProjects({RecordFilter::where(P::transcriptData, Op::isPresent), {}}).value());
        QCOMPARE(withTranscript, QStringList{u"ångström"_qs});

        // Unsaved: every record is matched in memory.
        QCOMPARE(tst_library_store_detail::titles(store->fetchProjects({filter, {}}).value()), expected);
        QVERIFY(store->save());
        // Saved: the database matches them.
        QCOMPARE(tst_library_store_detail::titles(store->fetchProjects({filter, {}}).value()), expected);
        // Edited again (to the same values): back in memory.
        const QList<MeetingProject *> all = store->fetchProjects().value();
        for (MeetingProject *project : all)
            project->setTitle(project->title());
        QCOMPARE(tst_library_store_detail::titles(store->fetchProjects({filter, {}}).value()), expected);
    }

    void sortOrders()
    {
        auto store = tst_library_store_detail::openStore(m_path);
        for (const auto &[title, category] : {std::pair{u"b"_qs, 1}, {u"a"_qs, 2}, {u"c"_qs, 1}, {u"d"_qs, 0}}) {
            auto project = std::make_unique<MeetingProject>(title, SourceKind::text);
            project->setSummaryInputTokens(category);
            store->insert(std::move(project));
        }
        QVERIFY(store->save());
        const RecordQuery query{RecordFilter(), {SortOrder::by(P::summaryInputTokens, false), SortOrder::by(P::title)}};
        QCOMPARE(tst_library_store_detail::titles(store->fetchProjects(query).value()), QStringList({u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}));
        // Ties keep the row order.
        const RecordQuery byCategory{RecordFilter(), {SortOrder::by(P::summaryInputTokens)}};
        QCOMPARE(tst_library_store_detail::titles(store->fetchProjects(byCategory).value()), QStringList({u"d"_qs, u"b"_qs, u"c"_qs, u"a"_qs}));
    }

    // Rows as any writer may have left them: each column comes back as the Qt driver's reading of it has always
    // given, whatever the column holds (texts that are not UTF-8 as written, values of another storage class).
    void columnsReadAsTheDriverReadsThem_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("bound");
        const auto raw = [](const char *name, const char *column, const char *expression) {
            QTest::newRow(name) << QString::fromLatin1(column) << QString::fromLatin1(expression) << QVariant();
        };
        raw("text ascii", "title", "'plain'");
        raw("text empty", "title", "''");
        raw("optional text empty", "summaryModel", "''");
        raw("optional text null", "summaryModel", "NULL");
        raw("text chinese and emoji", "title", "CAST(x'E4B8ADE69687F09F9880' AS TEXT)");
        raw("text with nul", "title", "CAST(x'61006200' AS TEXT)");
        raw("text stray continuation", "title", "CAST(x'6180BF62' AS TEXT)");
        raw("text encoded surrogate", "title", "CAST(x'EDA080EDB080' AS TEXT)");
        raw("text U+FFFE U+FFFF", "title", "CAST(x'EFBFBE41EFBFBF' AS TEXT)");
        raw("text U+FFFD", "title", "CAST(x'EFBFBD' AS TEXT)");
        raw("text overlong", "title", "CAST(x'C0AFE080AF' AS TEXT)");
        raw("text past U+10FFFF", "title", "CAST(x'F4908080F8888080' AS TEXT)");
        raw("text truncated", "title", "CAST(x'41E4B8' AS TEXT)");
        raw("text truncated four", "title", "CAST(x'F09F98' AS TEXT)");
        raw("text as bytes", "title", "x'E4B8AD80'");
        raw("text number", "searchText", "12");
        raw("uuid upper", "categoryID", "'6F9619FF-8B86-D011-B42D-00C04FC964FF'");
        raw("uuid lower", "categoryID", "'6f9619ff-8b86-d011-b42d-00c04fc964ff'");
        raw("uuid braces", "categoryID", "'{6F9619FF-8B86-D011-B42D-00C04FC964FF}'");
        raw("uuid not one", "categoryID", "'not a uuid'");
        raw("uuid bytes", "categoryID", "x'6F9619FF8B86D011B42D00C04FC964FF'");
        raw("uuid null", "categoryID", "NULL");
        raw("integer", "sourceFileSize", "-9223372036854775808");
        raw("integer real", "sourceFileSize", "2.5");
        raw("integer text", "sourceFileSize", "'twelve'");
        raw("integer bytes", "sourceFileSize", "x'01'");
        raw("boolean two", "isAutoTitle", "2");
        raw("boolean real", "isAutoTitle", "0.6");
        raw("boolean text", "isAutoTitle", "'yes'");
        raw("real", "progress", "0.1");
        raw("real null is nan", "progress", "NULL");
        raw("real text", "progress", "'half'");
        raw("real huge integer", "progress", "9223372036854775807");
        raw("date", "createdAt", "-978307200.5");
        raw("date null is nan", "createdAt", "NULL");
        raw("date text", "createdAt", "'yesterday'");
        raw("optional date null", "deletedAt", "NULL");
        raw("optional date", "deletedAt", "1e300");
        raw("bytes", "recordingPartsData", "x'00FF5B5D'");
        raw("bytes empty", "recordingPartsData", "x''");
        raw("bytes text", "recordingPartsData", "'[1,2]'");
        raw("bytes number", "recordingPartsData", "7");
        raw("bytes null", "recordingPartsData", "NULL");
        raw("external null", "transcriptData", "NULL");
        raw("external empty", "transcriptData", "x''");
        raw("external text", "transcriptData", "'null'");
        raw("external bytes", "transcriptData", "x'5B5D'");
        // Texts that are not valid UTF-16 are handed to SQLite as UTF-16 (sqlValueToWrite), which converts them its
        // own way.
        const auto bound = [](const char *name, QString text) {
            QTest::newRow(name) << u"title"_qs << u"?"_qs << QVariant(text);
        };
        bound("utf-16 lone high surrogate at end", u"a"_qs + QChar(0xD800));
        bound("utf-16 lone high surrogate inside", u"a"_qs + QChar(0xD83D) + u"b"_qs);
        bound("utf-16 lone low surrogate", QString(QChar(0xDC00)) + u"b"_qs);
        bound("utf-16 reversed pair", QString(QChar(0xDE00)) + QChar(0xD83D) + u"x"_qs);
        bound("utf-16 U+FFFF", u"x"_qs + QChar(0xFFFF));
    }

    void columnsReadAsTheDriverReadsThem()
    {
        QFETCH(QString, column);
        QFETCH(QString, expression);
        QFETCH(QVariant, bound);
        const QUuid id = QUuid::createUuid();
        QVERIFY(tst_library_store_detail::openStore(m_path));
        const RecordSchema &schema = MeetingProject::storeSchema();
        const int property = schema.indexOf(column);
        QVERIFY(property >= 0);
        const PropertyInfo &info = schema.properties[size_t(property)];
        StoredValue expected;
        bool expectedPresent = false;
        {
            QSqlDatabase db = tst_library_store_detail::rawConnection(u"writer"_qs, m_path);
            QSqlQuery insert(db);
            QVERIFY(insert.prepare(u"INSERT INTO \"MeetingProject\" (\"id\", \"" + column + u"\") VALUES (?, "
                                   + expression + u')'));
            insert.addBindValue(uuidText(id));
            if (bound.isValid())
                insert.addBindValue(bound);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
            // What the driver reads of the column.
            QSqlQuery read(db);
            QVERIFY(read.prepare(u"SELECT \"" + column + u"\", typeof(\"" + column
                                 + u"\") FROM \"MeetingProject\" WHERE \"id\" = ?"));
            read.addBindValue(uuidText(id));
            QVERIFY(read.exec() && read.next());
            expected = storedValueFromSql(read.value(0), read.isNull(0), info);
            expectedPresent = read.value(1).toString() != u"null";
        }
        QSqlDatabase::removeDatabase(u"writer"_qs);
        QTest::ignoreMessage(QtWarningMsg, "the search index is damaged; rebuilding it");
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        // The first read of the table, then a record read by its key alone.
        for (const bool byKey : {false, true}) {
            if (byKey) {
                store = nullptr;
                store = tst_library_store_detail::openStore(m_path);
                auto other = std::make_unique<MeetingProject>(u"other"_qs, SourceKind::text);
                store->insert(std::move(other));
                QVERIFY(store->save());
            }
            const auto projects = store->fetchProjects();
            QVERIFY(projects);
            const auto found = std::find_if(projects->begin(), projects->end(),
                                            [&id](const MeetingProject *project) { return project->id() == id; });
            QVERIFY(found != projects->end());
            if (info.external) {
                QCOMPARE(!(*found)->isAbsent(property), expectedPresent);
                continue;
            }
            const StoredValue value = (*found)->valueInPlace(property);
            QVERIFY2(tst_library_store_detail::sameValue(value, expected), byKey ? "by key" : "first read");
            // Null and empty texts are told apart as the driver tells them.
            if (const auto *text = std::get_if<QString>(&expected))
                QCOMPARE(std::get<QString>(value).isNull(), text->isNull());
        }
    }

    // Sorts answer as comparing the values one by one does, over every kind of value a property holds: absent,
    // NaN, equal values (ties keep the row order), and unsaved new records after the saved ones.
    void sortsOrderAsTheValuesCompare_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<bool>("ascending");
        for (const bool ascending : {true, false}) {
            const char *way = ascending ? "ascending" : "descending";
            QTest::addRow("date %s", way) << int(P::createdAt) << ascending;
            QTest::addRow("optional date %s", way) << int(P::deletedAt) << ascending;
            QTest::addRow("real %s", way) << int(P::progress) << ascending;
            QTest::addRow("integer %s", way) << int(P::summaryInputTokens) << ascending;
            QTest::addRow("boolean %s", way) << int(P::isAutoTitle) << ascending;
            QTest::addRow("text %s", way) << int(P::title) << ascending;
            QTest::addRow("optional uuid %s", way) << int(P::categoryID) << ascending;
        }
    }

    void sortsOrderAsTheValuesCompare()
    {
        QFETCH(int, property);
        QFETCH(bool, ascending);
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        store->setAutosaveEnabled(false);
        const QUuid folder = QUuid::createUuid();
        const QList<QString> titles{u"b"_qs, u"a"_qs, u"é"_qs, u"😀"_qs, u"\uFF0C"_qs, u"a"_qs, QString(), u"B"_qs};
        const auto add = [&](int n) {
            auto project = std::make_unique<MeetingProject>(titles[n % titles.size()], SourceKind::text);
            project->setCreatedAt(n % 5 == 0 ? Date::fromReferenceSeconds(qQNaN()) : Date::fromReferenceSeconds(n % 3));
            if (n % 4)
                project->setDeletedAt(Date::fromReferenceSeconds(n % 4 == 1 ? qQNaN() : n % 2));
            project->setProgress(n % 6 == 0 ? qQNaN() : n % 6 == 1 ? -0.0 : 0.5 * (n % 3));
            project->setSummaryInputTokens(n % 3 - 1);
            project->setIsAutoTitle(n % 2);
            if (n % 3)
                project->setCategoryID(n % 3 == 1 ? folder : QUuid::createUuid());
            store->insert(std::move(project));
        };
        for (int n = 0; n < 40; ++n)
            add(n);
        QVERIFY(store->save());
        for (int n = 40; n < 46; ++n)
            add(n);
        // Rows in the order the store keeps them (new records last), then the reference sort.
        QList<MeetingProject *> expected = store->fetchProjects().value();
        QCOMPARE(expected.size(), 46);
        std::stable_sort(expected.begin(), expected.end(), [&](const MeetingProject *a, const MeetingProject *b) {
            const std::weak_ordering order = compareStoredValues(a->value(property), b->value(property));
            return ascending ? std::is_lt(order) : std::is_gt(order);
        });
        const QList<MeetingProject *> sorted = store->fetchProjects({RecordFilter(), {{property, ascending}}}).value();
        QCOMPARE(sorted, expected);
    }

    // A fetch of the first few, read while most of the library is still on the disk, answers what the whole fetch
    // cut there answers, unsaved edits, removals and new records included; the count agrees with the whole fetch.
    void aLimitedFetchIsTheWholeFetchCut_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("activeOnly");
        for (const bool ascending : {true, false}) {
            const char *way = ascending ? "ascending" : "descending";
            QTest::addRow("date %s", way) << int(P::createdAt) << ascending << 7 << true;
            QTest::addRow("optional date %s", way) << int(P::deletedAt) << ascending << 7 << false;
            QTest::addRow("real %s", way) << int(P::progress) << ascending << 7 << false;
            // Past the rows without a value, into those whose text or bytes read as zero.
            QTest::addRow("date %s, fifteen", way) << int(P::createdAt) << ascending << 15 << false;
            QTest::addRow("real %s, fifteen", way) << int(P::progress) << ascending << 15 << false;
            QTest::addRow("integer %s", way) << int(P::termsCount) << ascending << 7 << false;
            QTest::addRow("text %s", way) << int(P::title) << ascending << 7 << true;
            QTest::addRow("optional uuid %s", way) << int(P::categoryID) << ascending << 7 << false;
        }
        QTest::addRow("no sort") << -1 << true << 7 << false;
        QTest::addRow("none") << int(P::createdAt) << false << 0 << true;
        QTest::addRow("more than there are") << int(P::createdAt) << false << 100 << true;
        QTest::addRow("external sort") << int(P::summaryData) << true << 7 << false;
    }

    void aLimitedFetchIsTheWholeFetchCut()
    {
        QFETCH(int, property);
        QFETCH(bool, ascending);
        QFETCH(int, limit);
        QFETCH(bool, activeOnly);
        const QUuid folder = QUuid::createUuid();
        const QList<QString> titles{u"b"_qs, u"a"_qs, u"é"_qs, u"😀"_qs, u"\uFF0C"_qs, u"a"_qs, QString(), u"B"_qs};
        QList<QUuid> ids;
        {
            auto store = tst_library_store_detail::openStore(m_path);
            QVERIFY(store);
            for (int n = 0; n < 40; ++n) {
                auto project = std::make_unique<MeetingProject>(titles[n % titles.size()], SourceKind::text);
                project->setCreatedAt(n % 5 == 0 ? Date::fromReferenceSeconds(qQNaN())
                                                 : Date::fromReferenceSeconds(n % 3));
                if (n % 4 == 1)
                    project->setDeletedAt(Date::fromReferenceSeconds(n % 2));
                project->setProgress(n % 6 == 0 ? qQNaN() : 0.5 * (n % 3));
                if (n % 3)
                    project->setCategoryID(n % 3 == 1 ? folder : QUuid::createUuid());
                if (n % 7 == 0)
                    project->setSummaryData(QByteArray("{}"));
                ids << project->id();
                store->insert(std::move(project));
            }
            QVERIFY(store->save());
        }
        {
            // Values an older or damaged writer left in number and date columns: text and bytes, which SQLite orders
            // after every number, and reals in an integer column.
            QSqlDatabase db = tst_library_store_detail::rawConnection(u"odd"_qs, m_path);
            for (const char *update : {R"(UPDATE "MeetingProject" SET "createdAt" = 'soon', "progress" = x'00' WHERE "pk" IN (14, 21))",
                                       R"(UPDATE "MeetingProject" SET "createdAt" = x'01', "deletedAt" = 'never' WHERE "pk" = 33)",
                                       R"(UPDATE "MeetingProject" SET "progress" = 'half' WHERE "pk" = 38)",
                                       // Read as 2: later rows that tie with the earlier ones holding 2.
                                       R"(UPDATE "MeetingProject" SET "termsCount" = 2 WHERE "pk" <= 10)",
                                       R"(UPDATE "MeetingProject" SET "termsCount" = 2.4 WHERE "pk" >= 31)",
                                       R"(UPDATE "MeetingProject" SET "termsCount" = 'many' WHERE "pk" = 20)"})
                tst_library_store_detail::execRaw(db, QString::fromLatin1(update));
        }
        QSqlDatabase::removeDatabase(u"odd"_qs);
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        store->setAutosaveEnabled(false);
        // A few records in memory, edited to the top or the bottom of every sort or out of the filter; one removed;
        // new records; the rest of the rows not read yet.
        for (int n : {3, 11, 26}) {
            MeetingProject *edited = store->project(ids[n]);
            QVERIFY(edited);
            const bool first = n != 11;
            edited->setCreatedAt(Date::fromReferenceSeconds(first ? 9000 : -9000));
            edited->setTitle(first ? u"0"_qs : u"zz"_qs);
            edited->setProgress(first ? 9 : -9);
            edited->setCategoryID(folder);
            if (n == 26)
                edited->setDeletedAt(Date::fromReferenceSeconds(1));
        }
        QVERIFY(store->project(ids[8]));
        store->remove(store->project(ids[30]));
        for (int n = 40; n < 43; ++n) {
            auto project = std::make_unique<MeetingProject>(titles[n % titles.size()], SourceKind::text);
            project->setCreatedAt(Date::fromReferenceSeconds(n % 3));
            store->insert(std::move(project));
        }
        const RecordFilter filter = activeOnly ? RecordFilter::where(P::deletedAt, Op::isAbsent) : RecordFilter();
        std::vector<SortOrder> sort;
        if (property >= 0)
            sort.push_back({property, ascending});
        const QList<MeetingProject *> first = store->fetchProjects({filter, sort, limit}).value();
        const QList<MeetingProject *> whole = store->fetchProjects({filter, sort}).value();
        QCOMPARE(first, whole.first(std::min<qsizetype>(limit, whole.size())));
        QCOMPARE(store->countProjects(filter).value(), whole.size());
        // Asked again, it is answered again the same way.
        QCOMPARE(store->fetchProjects({filter, sort, limit}).value(), first);
    }

    // A whole fetch of a saved library by a date or a real number, which the database orders, answers as comparing
    // the values one by one does: runs of equal values in row order (in either direction), no value below every
    // number, records removed since the save left out, rows not read yet read; a value an older writer left as text
    // is still ordered by its value's own rules.
    void aWholeFetchByADateIsOrderedAsTheValuesCompare_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<bool>("activeOnly");
        QTest::addColumn<bool>("oddRow");
        for (const bool ascending : {true, false}) {
            const char *way = ascending ? "ascending" : "descending";
            QTest::addRow("date %s, not in the bin", way) << int(P::createdAt) << ascending << true << false;
            QTest::addRow("date %s, every row", way) << int(P::createdAt) << ascending << false << false;
            QTest::addRow("optional date %s", way) << int(P::deletedAt) << ascending << false << false;
            QTest::addRow("real %s", way) << int(P::progress) << ascending << false << false;
            QTest::addRow("date %s, a row of text", way) << int(P::createdAt) << ascending << true << true;
        }
    }

    void aWholeFetchByADateIsOrderedAsTheValuesCompare()
    {
        QFETCH(int, property);
        QFETCH(bool, ascending);
        QFETCH(bool, activeOnly);
        QFETCH(bool, oddRow);
        QList<QUuid> ids;
        {
            auto store = tst_library_store_detail::openStore(m_path);
            QVERIFY(store);
            for (int n = 0; n < 60; ++n) {
                auto project = std::make_unique<MeetingProject>(QString::number(n), SourceKind::text);
                // Long runs of one date, and dates missing.
                project->setCreatedAt(n % 7 == 0 ? Date::fromReferenceSeconds(qQNaN())
                                                 : Date::fromReferenceSeconds(100.0 * (n % 4)));
                if (n % 5 == 2)
                    project->setDeletedAt(Date::fromReferenceSeconds(n % 2));
                project->setProgress(n % 6 == 0 ? qQNaN() : n % 6 == 1 ? -0.0 : 0.25 * (n % 3));
                ids << project->id();
                store->insert(std::move(project));
            }
            QVERIFY(store->save());
        }
        if (oddRow) {
            QSqlDatabase db = tst_library_store_detail::rawConnection(u"odd"_qs, m_path);
            tst_library_store_detail::execRaw(db, uR"(UPDATE "MeetingProject" SET "createdAt" = 'soon' WHERE "pk" = 9)"_qs);
        }
        QSqlDatabase::removeDatabase(u"odd"_qs);
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        store->setAutosaveEnabled(false);
        // A few records read already, the rest still on the disk; one removed and not saved yet.
        for (int n : {4, 17, 33, 58})
            QVERIFY(store->project(ids[n]));
        store->remove(store->project(ids[33]));
        const RecordFilter filter = activeOnly ? RecordFilter::where(P::deletedAt, Op::isAbsent) : RecordFilter();
        const QList<MeetingProject *> sorted = store->fetchProjects({filter, {{property, ascending}}}).value();
        // The reference: the rows in the store's order, sorted by comparing their values.
        QList<MeetingProject *> expected = store->fetchProjects({filter, {}}).value();
        QCOMPARE(expected.size(), activeOnly ? 47 : 59);
        std::stable_sort(expected.begin(), expected.end(), [&](const MeetingProject *a, const MeetingProject *b) {
            const std::weak_ordering order = compareStoredValues(a->value(property), b->value(property));
            return ascending ? std::is_lt(order) : std::is_gt(order);
        });
        QCOMPARE(tst_library_store_detail::titles(sorted), tst_library_store_detail::titles(expected));
        // Asked again, from what is in memory now, the same; and with the rows read on the pool.
        QCOMPARE(store->fetchProjects({filter, {{property, ascending}}}).value(), sorted);
        QCOMPARE(QCoro::waitFor(store->fetchProjectsInBackground({filter, {{property, ascending}}})).value(), sorted);
    }

    // A whole fetch read on the pool answers with the library as it stands when the read is back: a change made
    // while the rows are read, saved or not, shows in the answer as in a fetch made then.
    void aFetchReadOnThePoolFollowsAChangeMadeMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"none", "binned", "binnedAndSaved", "madeNewestAndSaved", "inserted",
                                   "insertedAndSaved", "removed", "removedAndSaved", "renamedAndSaved"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void aFetchReadOnThePoolFollowsAChangeMadeMeanwhile()
    {
        QFETCH(QString, change);
        constexpr int kProjects = 400;
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        store->setAutosaveEnabled(false);
        QList<MeetingProject *> projects;
        for (int i = 0; i < kProjects; ++i) {
            auto project = std::make_unique<MeetingProject>(u"Lecture %1"_qs.arg(i), SourceKind::audio);
            // Runs of three on one date, and a few in the bin.
            project->setCreatedAt(Date::fromReferenceSeconds(1000 + i / 3));
            if (i % 10 == 4)
                project->setDeletedAt(Date::fromReferenceSeconds(5000));
            projects << store->insert(std::move(project));
        }
        QVERIFY(store->save());
        const RecordQuery active{RecordFilter::where(P::deletedAt, Op::isAbsent), {SortOrder::by(P::createdAt, false)}};
        QPointer<MeetingProject> gone = projects[8];

        auto fetching = store->fetchProjectsInBackground(active);
        // Nothing of it is answered here before the rows come back from the pool.
        QVERIFY(!fetching.isReady());
        if (change.startsWith(u"binned")) {
            projects[5]->setDeletedAt(Date::fromReferenceSeconds(5000));
        } else if (change == u"madeNewestAndSaved") {
            projects[0]->setCreatedAt(Date::fromReferenceSeconds(9000));
        } else if (change.startsWith(u"inserted")) {
            auto project = std::make_unique<MeetingProject>(u"New"_qs, SourceKind::audio);
            project->setCreatedAt(Date::fromReferenceSeconds(1000 + 133));
            store->insert(std::move(project));
        } else if (change.startsWith(u"removed")) {
            store->remove(projects[8]);
        } else if (change == u"renamedAndSaved") {
            projects[2]->setTitle(u"Renamed"_qs);
        }
        // A save after the rows were read: the pool's read is given time to end first (the answer waits for this
        // thread either way), so that the rows it brings are those from before the save.
        if (change.endsWith(u"Saved")) {
            QTest::qSleep(100);
            QVERIFY(store->save());
        }
        const QList<MeetingProject *> found = QCoro::waitFor(std::move(fetching)).value();
        if (change == u"removedAndSaved")
            QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), pelko::test::kHangLimitMs);
        // The reference: what is in the store now in its own order (a query of its own), sorted by comparing the
        // dates, ties kept in that order.
        QList<MeetingProject *> now = store->fetchProjects({active.filter, {}}).value();
        std::stable_sort(now.begin(), now.end(), [](const MeetingProject *a, const MeetingProject *b) {
            return a->createdAt().timeIntervalSinceReferenceDate() > b->createdAt().timeIntervalSinceReferenceDate();
        });
        QCOMPARE(tst_library_store_detail::titles(found), tst_library_store_detail::titles(now));
        QCOMPARE(found, now);
        QCOMPARE(store->fetchProjects(active).value(), now);
        const qsizetype inBin = kProjects / 10;
        const qsizetype grown = change.startsWith(u"inserted") ? 1 : change.startsWith(u"binned") || change.startsWith(u"removed") ? -1 : 0;
        QCOMPARE(found.size(), kProjects - inBin + grown);
    }

    // The start counts the recordings outside the bin, reads the newest and the summarised: a library made before
    // the indexes of the dates and of the summarised gets them when it next opens, and these reads are answered
    // from them.
    void aLibraryWithoutTheStartIndexesGetsThem()
    {
        {
            auto store = tst_library_store_detail::openStore(m_path);
            QVERIFY(store);
            for (int n = 0; n < 3; ++n)
                store->insert(std::make_unique<MeetingProject>(u"lecture %1"_qs.arg(n), SourceKind::text));
            QVERIFY(store->save());
        }
        const auto plans = [this](const QString &statement) {
            QStringList steps;
            QSqlDatabase db = tst_library_store_detail::rawConnection(u"plans"_qs, m_path);
            {
                QSqlQuery query(db);
                if (query.exec(u"EXPLAIN QUERY PLAN "_qs + statement)) {
                    while (query.next())
                        steps << query.value(3).toString();
                }
            }
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"plans"_qs);
            return steps.join(u"; "_qs);
        };
        {
            QSqlDatabase db = tst_library_store_detail::rawConnection(u"older"_qs, m_path);
            tst_library_store_detail::execRaw(db, u"DROP INDEX \"MeetingProject_createdAt\""_qs);
            tst_library_store_detail::execRaw(db, u"DROP INDEX \"MeetingProject_summarized\""_qs);
        }
        QSqlDatabase::removeDatabase(u"older"_qs);
        const QString count = uR"(SELECT count(*) FROM "MeetingProject" WHERE "deletedAt" IS NULL)"_qs;
        const QString newest = uR"(SELECT "pk" FROM "MeetingProject" WHERE "deletedAt" IS NULL ORDER BY "createdAt" DESC LIMIT 3)"_qs;
        QVERIFY2(!plans(count).contains(u"MeetingProject_createdAt"_qs), qPrintable(plans(count)));
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        QCOMPARE(store->countProjects(RecordFilter::where(P::deletedAt, Op::isAbsent)).value(), 3);
        QVERIFY2(plans(count).contains(u"COVERING INDEX MeetingProject_createdAt"_qs), qPrintable(plans(count)));
        QVERIFY2(plans(newest).contains(u"INDEX MeetingProject_createdAt"_qs), qPrintable(plans(newest)));
        QVERIFY2(!plans(newest).contains(u"TEMP B-TREE"_qs), qPrintable(plans(newest)));
        // And the summarised ones, whose events the first page shows, without reading the rest.
        const QString summarized =
            uR"(SELECT "pk" FROM "MeetingProject" WHERE ("deletedAt" IS NULL) AND ("summaryData" IS NOT NULL))"_qs;
        QVERIFY2(plans(summarized).contains(u"INDEX MeetingProject_summarized"_qs), qPrintable(plans(summarized)));
    }

    // A file of a build before the index of the recordings without a search text: it opens as it was, gets the
    // index with its first save, and from then on the reads of whole rows here leave the texts (the whole
    // transcript each) unread, read when asked for or by the read ahead, while every other value is read whole,
    // the empty texts are known as such, and a search still finds what the texts hold.
    void aLibraryOfAnOlderLayoutIsReadWithoutItsSearchTexts()
    {
        // Long enough to need pages of its own. The odd ones hold the needle; the even ones each of its letter
        // triples, so that the search index takes them for candidates that only the text itself can turn down.
        const auto text = [](int n) -> QString {
            if (n == 4)
                return QString();
            return u"lecture %1 entropy "_qs.arg(n).repeated(400) + (n % 2 ? u"needle"_qs : u"needl eedle"_qs);
        };
        const QUuid folder = QUuid::createUuid();
        QList<QUuid> ids;
        {
            auto store = tst_library_store_detail::openStore(m_path);
            QVERIFY(store);
            for (int n = 0; n < 6; ++n) {
                auto project = std::make_unique<MeetingProject>(u"Lecture %1"_qs.arg(n), SourceKind::text);
                project->setCreatedAt(Date::fromReferenceSeconds(n));
                // Number 4 is from before search texts were kept.
                project->setSearchText(text(n));
                project->setCardSummary(u"card %1"_qs.arg(n));
                project->setAskedCount(n);
                if (n % 2)
                    project->setCategoryID(folder);
                if (n == 5)
                    project->setDeletedAt(Date::fromReferenceSeconds(100));
                ids << project->id();
                store->insert(std::move(project));
            }
            QVERIFY(store->save());
        }
        const auto hasIndex = [this] {
            QSqlDatabase db = tst_library_store_detail::rawConnection(u"layout"_qs, m_path);
            bool found = false;
            {
                QSqlQuery query(db);
                found = query.exec(uR"(SELECT 1 FROM sqlite_master WHERE name = 'MeetingProject_untexted')"_qs)
                        && query.next();
            }
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"layout"_qs);
            return found;
        };
        QVERIFY(hasIndex());
        {
            QSqlDatabase db = tst_library_store_detail::rawConnection(u"older"_qs, m_path);
            tst_library_store_detail::execRaw(db, u"DROP INDEX \"MeetingProject_untexted\""_qs);
        }
        QSqlDatabase::removeDatabase(u"older"_qs);

        const auto checkWhole = [&](const QList<MeetingProject *> &projects) {
            QCOMPARE(projects.size(), 6);
            for (int n = 0; n < 6; ++n) {
                const MeetingProject *project = projects[n];
                QCOMPARE(project->id(), ids[n]);
                QCOMPARE(project->title(), u"Lecture %1"_qs.arg(n));
                QCOMPARE(project->cardSummary(), u"card %1"_qs.arg(n));
                QCOMPARE(project->askedCount(), n);
                QCOMPARE(project->categoryID(), n % 2 ? std::optional<QUuid>(folder) : std::nullopt);
                QCOMPARE(bool(project->deletedAt()), n == 5);
                QCOMPARE(project->hasSearchText(), n != 4);
            }
        };
        const RecordQuery byDate{{}, {SortOrder::by(P::createdAt)}};
        {
            // An open writes nothing into the file: until the index is made the texts are read with the rows.
            auto store = tst_library_store_detail::openStore(m_path);
            QVERIFY(store);
            QVERIFY(!hasIndex());
            const auto all = store->fetchProjects(byDate);
            QVERIFY(all);
            checkWhole(*all);
            QVERIFY(!all->at(0)->isUnread(int(P::searchText)));
            all->at(0)->setAskedCount(10);
            QVERIFY(store->save());
            QVERIFY(hasIndex());
            all->at(0)->setAskedCount(0);
            QVERIFY(store->save());
        }
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        const auto all = store->fetchProjects(byDate);
        QVERIFY(all);
        checkWhole(*all);
        for (int n = 0; n < 6; ++n)
            QCOMPARE(all->at(n)->isUnread(int(P::searchText)), n != 4);

        // The search answers from the texts in the file, and leaves those of the records it does not answer with
        // unread.
        const auto found = store->fetchProjects(RecordQuery{RecordFilter::where(P::searchText, Op::contains,
                                                                                u"needle"_qs),
                                                            {SortOrder::by(P::createdAt)}});
        QVERIFY(found);
        QCOMPARE(tst_library_store_detail::titles(*found), QStringList({u"Lecture 1"_qs, u"Lecture 3"_qs,
                                                                        u"Lecture 5"_qs}));
        for (int n : {0, 2})
            QVERIFY(all->at(n)->isUnread(int(P::searchText)));
        // Asked for, a text is read whole.
        QCOMPARE(all->at(2)->searchText(), text(2));
        QVERIFY(!all->at(2)->isUnread(int(P::searchText)));
        // The read ahead brings the rest.
        QSignalSpy over(store.get(), &LibraryStore::projectsReadAhead);
        store->readProjectsAhead();
        QVERIFY(over.wait());
        for (int n = 0; n < 6; ++n) {
            QVERIFY(!all->at(n)->isUnread(int(P::searchText)));
            QCOMPARE(all->at(n)->searchText(), text(n));
        }
        checkWhole(*all);
    }

    // What the read ahead brings is taken in a part per turn of the event loop: a turn sees some of the library's
    // summaries taken and the rest still to come, and in the end every one is as stored.
    void theReadAheadIsTakenInAPartPerTurn()
    {
        constexpr int kProjects = 2500;
        {
            auto store = tst_library_store_detail::openStore(m_path);
            for (int i = 0; i < kProjects; ++i) {
                auto *project =
                    store->insert(std::make_unique<MeetingProject>(u"Lecture %1"_qs.arg(i), SourceKind::audio));
                project->setSummaryData(u"{\"overview\":\"%1\"}"_qs.arg(i).toUtf8());
            }
            QVERIFY(store->save());
        }
        auto store = tst_library_store_detail::openStore(m_path);
        const QList<MeetingProject *> all = store->fetchProjects().value();
        QCOMPARE(all.size(), kProjects);
        const auto taken = [&all] {
            return std::count_if(all.begin(), all.end(), [](const MeetingProject *project) {
                return !project->isUnread(int(P::summaryData));
            });
        };
        QCOMPARE(taken(), 0);
        QList<qsizetype> seen;
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, this, [&] {
            if (const qsizetype now = taken(); seen.isEmpty() || seen.last() != now)
                seen << now;
        });
        turns.start();
        QSignalSpy over(store.get(), &LibraryStore::projectsReadAhead);
        store->readProjectsAhead();
        QVERIFY(over.wait());
        turns.stop();
        QCOMPARE(taken(), kProjects);
        QVERIFY2(std::any_of(seen.begin(), seen.end(), [](qsizetype n) { return n > 0 && n < kProjects; }),
                 "the whole read was taken in one turn");
        for (int i : {0, kProjects / 2, kProjects - 1})
            QCOMPARE(all[i]->summaryData(), u"{\"overview\":\"%1\"}"_qs.arg(all[i]->title().mid(8)).toUtf8());
    }

    // What waits for the read ahead runs once it is back, each piece on a turn of the event loop of its own (the
    // window paints between two of them), in the order asked, and not when its context went meanwhile; asked once
    // the read is over, it runs at once.
    void workAfterTheReadAheadTakesATurnEach()
    {
        {
            auto store = tst_library_store_detail::openStore(m_path);
            for (int i = 0; i < 3; ++i)
                store->insert(std::make_unique<MeetingProject>(u"Lecture %1"_qs.arg(i), SourceKind::audio));
            QVERIFY(store->save());
        }
        auto store = tst_library_store_detail::openStore(m_path);
        store->readProjectsAhead();
        QVERIFY(store->isReadingAhead());
        QStringList ran;
        // Set by a zero timer that each piece starts: a turn of the event loop came between it and the next.
        bool turned = true;
        QObject context;
        auto gone = std::make_unique<QObject>();
        const auto piece = [&](const QString &name) {
            return [&ran, &turned, &context, name] {
                ran << (turned ? name : name + u" in the same turn"_qs);
                turned = false;
                QTimer::singleShot(0, &context, [&turned] { turned = true; });
            };
        };
        store->afterProjectsReadAhead(&context, piece(u"first"_qs));
        store->afterProjectsReadAhead(gone.get(), piece(u"gone"_qs));
        store->afterProjectsReadAhead(&context, piece(u"second"_qs));
        store->afterProjectsReadAhead(&context, piece(u"third"_qs));
        gone.reset();
        QVERIFY(ran.isEmpty());
        QTRY_COMPARE(ran, (QStringList{u"first"_qs, u"second"_qs, u"third"_qs}));
        QVERIFY(!store->isReadingAhead());
        store->afterProjectsReadAhead(&context, [&ran] { ran << u"later"_qs; });
        QCOMPARE(ran.last(), u"later"_qs);
    }

    // A fetch of many rows is answered again from memory while nothing changed: every kind of change shows in the
    // next answer.
    void aRepeatedFetchFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"binned", "madeNewest", "inserted", "removed", "removalSaved", "removalRolledBack",
                                   "insertRolledBack"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void aRepeatedFetchFollowsEveryChange()
    {
        QFETCH(QString, change);
        constexpr int kProjects = 300;
        auto store = tst_library_store_detail::openStore(m_path);
        QList<MeetingProject *> projects;
        for (int i = 0; i < kProjects; ++i) {
            auto project = std::make_unique<MeetingProject>(u"Lecture %1"_qs.arg(i), SourceKind::audio);
            project->setCreatedAt(Date::fromReferenceSeconds(1000 + i));
            projects << store->insert(std::move(project));
        }
        QVERIFY(store->save());
        const RecordQuery active{RecordFilter::where(P::deletedAt, Op::isAbsent), {SortOrder::by(P::createdAt, false)}};
        QStringList expected;
        for (int i = kProjects - 1; i >= 0; --i)
            expected << u"Lecture %1"_qs.arg(i);
        QCOMPARE(tst_library_store_detail::titles(store->fetchProjects(active).value()), expected);
        QCOMPARE(tst_library_store_detail::titles(store->fetchProjects(active).value()), expected);

        if (change == u"binned") {
            projects[5]->setDeletedAt(Date::fromReferenceSeconds(5000));
            expected.removeOne(u"Lecture 5"_qs);
        } else if (change == u"madeNewest") {
            projects[0]->setCreatedAt(Date::fromReferenceSeconds(9000));
            expected.move(expected.indexOf(u"Lecture 0"_qs), 0);
        } else if (change == u"inserted" || change == u"insertRolledBack") {
            auto project = std::make_unique<MeetingProject>(u"New"_qs, SourceKind::audio);
            project->setCreatedAt(Date::fromReferenceSeconds(9000));
            store->insert(std::move(project));
            QCOMPARE(tst_library_store_detail::titles(store->fetchProjects(active).value()), QStringList{u"New"_qs} + expected);
            if (change == u"inserted")
                expected.prepend(u"New"_qs);
            else
                store->rollback();
        } else if (change == u"removed" || change == u"removalSaved" || change == u"removalRolledBack") {
            QPointer<MeetingProject> gone = projects[7];
            store->remove(projects[7]);
            QStringList without = expected;
            without.removeOne(u"Lecture 7"_qs);
            QCOMPARE(tst_library_store_detail::titles(store->fetchProjects(active).value()), without);
            if (change == u"removalSaved") {
                QVERIFY(store->save());
                QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), pelko::test::kHangLimitMs);
            } else if (change == u"removalRolledBack") {
                store->rollback();
            }
            if (change != u"removalRolledBack")
                expected = without;
        }
        QCOMPARE(tst_library_store_detail::titles(store->fetchProjects(active).value()), expected);
        // As the file says too.
        store.reset();
        QCOMPARE(tst_library_store_detail::titles(tst_library_store_detail::openStore(m_path)->fetchProjects(active).value()),
                 expected);
    }

    void oneFolderPerID()
    {
        auto store = tst_library_store_detail::openStore(m_path);
        auto first = std::make_unique<CourseCategory>(u"Old name"_qs, 1);
        const QUuid id = first->id();
        CourseCategory *kept = store->insert(std::move(first));
        QVERIFY(store->save());
        auto again = std::make_unique<CourseCategory>(u"New name"_qs, 5);
        again->setId(id);
        again->setColorIndex(3);
        QCOMPARE(store->insert(std::move(again)), kept);
        QCOMPARE(kept->name(), QStringLiteral("New name"));
        QCOMPARE(kept->colorIndex(), std::optional<qint64>(3));
        QVERIFY(store->save());
        QCOMPARE(store->fetchCategories()->size(), 1);
    }

    // A failed save writes nothing at all and keeps every change for the next try.
    void aFailedSaveWritesNothing()
    {
        auto store = tst_library_store_detail::openStore(m_path);
        CourseCategory *first = store->insert(std::make_unique<CourseCategory>(u"one"_qs, 1));
        QVERIFY(store->save());
        store->insert(std::make_unique<MeetingProject>(u"new project"_qs, SourceKind::text));
        CourseCategory *second = store->insert(std::make_unique<CourseCategory>(u"two"_qs, 2));
        second->setId(first->id()); // collides with the saved folder
        const auto saved = store->save();
        QVERIFY(!saved);
        QCOMPARE(saved.error().kind, LibraryStoreError::Kind::writeFailed);
        QVERIFY(store->hasChanges());
        QCOMPARE(tst_library_store_detail::openStore(m_path)->fetchProjects()->size(), 0);

        second->setId(QUuid::createUuid());
        QVERIFY(store->save());
        QCOMPARE(tst_library_store_detail::openStore(m_path)->fetchProjects()->size(), 1);
    }

    void autosaveOnTheNextTurn()
    {
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store->autosaveEnabled());
        QSignalSpy saved(store.get(), &LibraryStore::saved);
        MeetingProject *project = store->insert(std::make_unique<MeetingProject>(u"auto"_qs, SourceKind::text));
        project->setTitle(u"auto 2"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, pelko::test::kHangLimitMs);
        QCOMPARE(tst_library_store_detail::openStore(m_path)->fetchProjects()->first()->title(), QStringLiteral("auto 2"));

        store->setAutosaveEnabled(false);
        project->setTitle(u"manual"_qs);
        QCoreApplication::processEvents();
        QCOMPARE(saved.count(), 1);
        QVERIFY(store->hasChanges());
    }

    void retiredStoreIsOutOfService()
    {
        {
            auto store = tst_library_store_detail::openStore(m_path);
            auto project = std::make_unique<MeetingProject>(u"kept"_qs, SourceKind::text);
            project->setTranscriptData(QByteArray("[]"));
            store->insert(std::move(project));
            QVERIFY(store->save());
        }
        auto store = tst_library_store_detail::openStore(m_path);
        MeetingProject *project = store->fetchProjects()->first();
        store->retire();
        // What was read stays; a blob never read cannot be read any more, and reads as absent, never as garbage.
        QCOMPARE(project->transcriptData(), std::nullopt);
        QVERIFY(!store->autosaveEnabled());
        QCOMPARE(project->title(), QStringLiteral("kept"));
        QCOMPARE(store->fetchProjects().error().kind, LibraryStoreError::Kind::outOfService);
        project->setTitle(u"not saved"_qs);
        QVERIFY(!store->save());
    }

    // A save that leaves its sync to the disk for later is still a save: read back after any of the ways the
    // library ends or syncs, and reported unsynced until one of them.
    void deferredSavesAreKeptAndSynced_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("synced on the pool") << u"pool"_qs;
        QTest::newRow("synced here") << u"here"_qs;
        QTest::newRow("an ordinary save after it") << u"save"_qs;
        QTest::newRow("the store closed") << u"close"_qs;
        QTest::newRow("the store retired") << u"retire"_qs;
    }
    void deferredSavesAreKeptAndSynced()
    {
        QFETCH(QString, then);
        QList<QUuid> ids;
        {
            auto store = tst_library_store_detail::openStore(m_path);
            QVERIFY(store);
            for (const QString &title : {u"first"_qs, u"second"_qs}) {
                ids.append(store->insert(std::make_unique<MeetingProject>(title, SourceKind::text))->id());
                QVERIFY(store->save(LibraryStore::DiskSync::deferred));
            }
            QVERIFY(store->hasUnsyncedSaves());
            if (then == u"pool") {
                QFuture<bool> syncing = store->syncSavesToDisk();
                QTRY_VERIFY_WITH_TIMEOUT(syncing.isFinished(), pelko::test::kHangLimitMs);
                QVERIFY(syncing.result());
            } else if (then == u"here") {
                QVERIFY(store->syncSavesToDiskNow());
            } else if (then == u"save") {
                ids.append(store->insert(std::make_unique<MeetingProject>(u"third"_qs, SourceKind::text))->id());
                QVERIFY(store->save());
            } else if (then == u"retire") {
                store->retire();
            }
            if (then != u"close")
                QVERIFY(!store->hasUnsyncedSaves());
        }
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        QCOMPARE(store->fetchProjects()->size(), ids.size());
        for (const QUuid &id : std::as_const(ids))
            QVERIFY(store->project(id));
    }

    void aStoreInMemoryHasNoSavesToSync()
    {
        auto store = std::move(*LibraryStore::openInMemory());
        store->insert(std::make_unique<MeetingProject>(u"kept"_qs, SourceKind::text));
        QVERIFY(store->save(LibraryStore::DiskSync::deferred));
        QVERIFY(!store->hasUnsyncedSaves());
        QVERIFY(store->syncSavesToDiskNow());
    }

    // A library whose folder is gone (an external disk not connected) is not made anew elsewhere, and says why.
    void aMissingFolderIsNamed()
    {
        const auto opened = LibraryStore::open(m_path + u".gone/Pelko.store"_qs);
        QVERIFY(!opened);
        QCOMPARE(opened.error().kind, LibraryStoreError::Kind::folderMissing);
        QVERIFY(!QFileInfo::exists(m_path + u".gone"_qs));
        QVERIFY(opened.error().description() != (LibraryStoreError{LibraryStoreError::Kind::cannotOpen, {}}.description()));
    }

    // A full disk during a save says so (and that freeing space lets saving go on); the changes are kept, and the
    // save goes through once there is room again. The disk is made full by capping the file's pages.
    void aFullDiskIsNamedAndSavingGoesOnAfterwards()
    {
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store->save());
        QSqlDatabase connection;
        for (const QString &name : QSqlDatabase::connectionNames()) {
            if (name.startsWith(u"pelko.library."_qs) && !name.endsWith(u".maintenance"_qs)
                && QSqlDatabase::database(name, false).databaseName() == m_path)
                connection = QSqlDatabase::database(name, false);
        }
        QVERIFY(connection.isOpen());
        QSqlQuery cap(connection);
        QVERIFY(cap.exec(u"PRAGMA page_count"_qs) && cap.next());
        const int pages = cap.value(0).toInt();
        cap.finish();
        QVERIFY(cap.exec(u"PRAGMA max_page_count = %1"_qs.arg(pages + 1)));
        cap.finish();
        auto project = std::make_unique<MeetingProject>(u"long lecture"_qs, SourceKind::text);
        project->setSearchText(QString(200000, u'x'));
        store->insert(std::move(project));
        const auto saved = store->save();
        QVERIFY(!saved);
        QCOMPARE(saved.error().kind, LibraryStoreError::Kind::diskFull);
        QVERIFY(saved.error().description().contains(u"space"_qs) || saved.error().description().contains(u"空间"_qs));
        QVERIFY(store->hasChanges());
        QVERIFY(cap.exec(u"PRAGMA max_page_count = 1073741823"_qs));
        cap.finish();
        QVERIFY(store->save());
        QCOMPARE(tst_library_store_detail::openStore(m_path)->fetchProjects()->size(), 1);
    }

    void unusableFilesAreLeftUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("directory") << u"directory"_qs << int(LibraryStoreError::Kind::isDirectory);
        QTest::newRow("garbage") << u"garbage"_qs << int(LibraryStoreError::Kind::notALibrary);
        QTest::newRow("newer version") << u"newer"_qs << int(LibraryStoreError::Kind::newerVersion);
        QTest::newRow("another program") << u"foreign"_qs << int(LibraryStoreError::Kind::notALibrary);
        QTest::newRow("locked") << u"locked"_qs << int(LibraryStoreError::Kind::locked);
    }
    void unusableFilesAreLeftUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(int, error);
        std::optional<QSqlDatabase> locker;
        if (kind == u"directory") {
            QDir().mkpath(m_path);
            QFile note(m_path + u"/keep.txt");
            QVERIFY(note.open(QIODevice::WriteOnly));
            note.write("precious");
        } else if (kind == u"garbage") {
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, '\x5a'));
        } else {
            QSqlDatabase db = tst_library_store_detail::rawConnection(kind, m_path);
            if (kind == u"newer")
                tst_library_store_detail::execRaw(db, QStringLiteral("PRAGMA user_version = 99"));
            tst_library_store_detail::execRaw(db, QStringLiteral("CREATE TABLE notes (text TEXT)"));
            tst_library_store_detail::execRaw(db, QStringLiteral("INSERT INTO notes VALUES ('mine')"));
            if (kind == u"locked") {
                tst_library_store_detail::execRaw(db, QStringLiteral("PRAGMA user_version = 1"));
                tst_library_store_detail::execRaw(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
                tst_library_store_detail::execRaw(db, QStringLiteral("BEGIN EXCLUSIVE"));
                tst_library_store_detail::execRaw(db, QStringLiteral("INSERT INTO notes VALUES ('being written')"));
                locker = db;
            } else {
                db.close();
            }
        }
        const auto before = tst_library_store_detail::snapshot(m_path);
        const auto opened = LibraryStore::open(m_path);
        QVERIFY(!opened);
        QCOMPARE(int(opened.error().kind), error);
        QVERIFY(!opened.error().description().isEmpty());
        QCOMPARE(tst_library_store_detail::snapshot(m_path), before);
        QVERIFY(!QFileInfo::exists(m_path + u"-wal"));
        if (locker) {
            tst_library_store_detail::execRaw(*locker, QStringLiteral("ROLLBACK"));
            locker->close();
            locker.reset();
        }
        QSqlDatabase::removeDatabase(kind);
    }

    // A library damaged where SQLite's own check does not look (one flipped bit in the table's stored definition, so
    // that a column has another name) is refused when it opens, as damaged, and left as it was; opened, it failed
    // every save from then on without a word. So is a damaged page met by a store that may not write (a page SQLite
    // cannot read is mended by a writable store instead: LibraryDamageTest).
    void damagedTablesAreRefusedAtOpen_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("readWriteToo");
        QTest::newRow("projects table's first page zeroed, opened for reading")
            << u"library-projects-root-page-zeroed.sqlite"_qs << false;
        QTest::newRow("a bit flipped in the table's definition") << u"library-schema-bitflip.sqlite"_qs << true;
    }
    void damagedTablesAreRefusedAtOpen()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, readWriteToo);
        QVERIFY(QFile::copy(QStringLiteral(PELKO_SOURCE_DIR) + u"/tests/fuzz/cases/library-store/"_qs + fixture, m_path));
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const auto before = tst_library_store_detail::snapshot(m_path);
        for (const LibraryStore::Access access : {LibraryStore::Access::readWrite, LibraryStore::Access::readOnly}) {
            if (access == LibraryStore::Access::readWrite && !readWriteToo)
                continue;
            const auto opened = LibraryStore::open(m_path, access);
            QVERIFY2(!opened, "a damaged library opened");
            QCOMPARE(opened.error().kind, LibraryStoreError::Kind::notALibrary);
        }
        const LibraryStoreError damaged{LibraryStoreError::Kind::notALibrary, {}};
        QCOMPARE(damaged.description(), u"The library file is damaged, or isn’t a Pelko library. Pelko has left it as it was."_qs);
        QCOMPARE(tst_library_store_detail::snapshot(m_path), before);
        QCOMPARE(QDir(m_dir->path()).entryList({u"*damaged*"_qs}, QDir::Files), QStringList());
    }

    // A library on a read-only disk opens read-only, whether it was closed normally (no log beside it, where SQLite
    // cannot make the reader's shared-memory file) or left with its log; its projects read, and a save says the disk
    // cannot be written to rather than that the save failed.
    // Opened for reading only (the earlier library, read once to be copied into an account's), the same.
    void aReadOnlyDiskOpensTheLibraryReadOnly_data()
    {
        QTest::addColumn<bool>("withLog");
        QTest::addColumn<bool>("readOnlyAccess");
        QTest::newRow("closed normally") << false << false;
        QTest::newRow("left with its log") << true << false;
        QTest::newRow("closed normally, opened for reading") << false << true;
        QTest::newRow("left with its log, opened for reading") << true << true;
    }
    void aReadOnlyDiskOpensTheLibraryReadOnly()
    {
        QFETCH(bool, withLog);
        QFETCH(bool, readOnlyAccess);
        if (!test::onPrivateDisk(40))
            return;
        const QString copy = m_dir->filePath(u"copy/Pelko.store"_qs);
        QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));
        {
            auto store = tst_library_store_detail::openStore(m_path);
            QVERIFY(store);
            for (const QString &title : {u"Thermodynamics"_qs, u"Optics"_qs})
                store->insert(std::make_unique<MeetingProject>(title, SourceKind::text));
            QVERIFY(store->save());
            if (withLog) {
                // The files as a crash or a pulled disk leaves them: the log and its index beside the library.
                for (const QString &suffix : {QString(), u"-wal"_qs, u"-shm"_qs})
                    QVERIFY2(QFile::copy(m_path + suffix, copy + suffix), qPrintable(suffix));
            }
        }
        const QString path = withLog ? copy : m_path;
        QCOMPARE(QFileInfo::exists(path + u"-wal"_qs), withLog);
        QVERIFY(test::remountPrivateDiskReadOnly());

        if (!readOnlyAccess)
            QTest::ignoreMessage(QtWarningMsg, "the library is on a read-only disk; it opens read-only");
        auto opened = LibraryStore::open(path, readOnlyAccess ? LibraryStore::Access::readOnly
                                                              : LibraryStore::Access::readWrite);
        QVERIFY2(opened, opened ? "" : qPrintable(opened.error().detail));
        LibraryStore &store = **opened;
        QVERIFY(store.isReadOnly());
        const auto projects = store.fetchProjects();
        QVERIFY(projects);
        QCOMPARE(projects->size(), 2);
        store.insert(std::make_unique<MeetingProject>(u"New"_qs, SourceKind::text));
        const auto saved = store.save();
        QVERIFY(!saved);
        QCOMPARE(saved.error().kind, LibraryStoreError::Kind::readOnly);
    }

    // The store is killed (SIGKILL) while it writes, merges its index and checkpoints its log: every save it reported
    // comes back whole, and the search index agrees with the rows as they are.
    void killedMidWriteKeepsEveryCommittedProject()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1StringView(tst_library_store_detail::kCrashChildVariable), m_path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-class"), QStringLiteral("LibraryStoreTest"), QStringLiteral("writeLoop")});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        // Past a few checkpoints and index merges of the library's maintenance; then the kill is aimed at the
        // checkpoint that follows the child's next pause.
        const auto due = [&output] {
            return output.count("committed ") >= 40 && output.count("checkpointed") >= 2 && output.contains("merged");
        };
        while (!due() && waited.elapsed() < pelko::test::kHangLimitMs) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        const qsizetype pauses = output.count("quiet");
        while (output.count("quiet") == pauses && waited.elapsed() < pelko::test::kHangLimitMs) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        QTest::qSleep(int(LibraryMaintenance::kQuietTime.count()));
        child.kill(); // SIGKILL: no destructor, no final save
        QVERIFY(child.waitForFinished());
        output += child.readAllStandardOutput();

        QSet<int> reported;
        QSet<int> removed;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("committed "))
                reported.insert(line.mid(10).toInt());
            else if (line.startsWith("removed "))
                removed.insert(line.mid(8).toInt());
        }
        QVERIFY2(reported.size() >= 40 && output.contains("checkpointed"), output.right(2000).constData());

        // Checked before a store opens the file: a store would rebuild an index that disagrees.
        QStringList firstLines;
        {
            QSqlDatabase db = tst_library_store_detail::rawConnection(u"after-kill"_qs, m_path);
            QVERIFY(LibrarySearchIndex::isIntact(db));
            QSqlQuery lines(db);
            QVERIFY(lines.exec(QStringLiteral(R"(SELECT substr("searchText", 1, instr("searchText", char(10))) FROM "MeetingProject")")));
            while (lines.next())
                firstLines << lines.value(0).toString();
            db.close();
        }
        QSqlDatabase::removeDatabase(u"after-kill"_qs);

        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        const auto projects = store->fetchProjects();
        QVERIFY(projects);
        QVERIFY(store->isSearchIndexed());
        QCOMPARE(firstLines.size(), projects->size());
        for (const QString &line : std::as_const(firstLines)) {
            // Each project's first line is its own; the index finds it where the scan does.
            const RecordQuery search{RecordFilter::where(P::searchText, Op::contains, line), {}};
            const QList<MeetingProject *> matches = store->fetchProjects(search).value();
            QCOMPARE(matches.size(), 1);
            QVERIFY(line.startsWith(matches.first()->title() + u'\n') || line.startsWith(matches.first()->title() + u" edited"));
        }
        QSet<int> found;
        for (MeetingProject *project : *projects) {
            const int n = project->title().section(u' ', 1).toInt();
            found.insert(n);
            // Whatever is there is whole: every field of a save arrived together.
            QCOMPARE(project->transcript().size(), 200);
            QCOMPARE(project->transcript().last().text, QStringLiteral("line 199 of %1").arg(n));
            QCOMPARE(project->durationSeconds(), double(n));
        }
        QVERIFY(found.contains(reported - removed));
        QVERIFY(!found.intersects(removed));
    }

    // Run only as the child of the test above.
    void writeLoop()
    {
        const QByteArray path = qgetenv(tst_library_store_detail::kCrashChildVariable);
        if (path.isEmpty())
            QSKIP("runs only as the child of killedMidWriteKeepsEveryCommittedProject");
        auto store = tst_library_store_detail::openStore(QString::fromLocal8Bit(path));
        QVERIFY(store && store->maintenance());
        store->setAutosaveEnabled(false);
        const auto print = [](const char *line) {
            std::printf("%s\n", line);
            std::fflush(stdout);
        };
        connect(store->maintenance(), &LibraryMaintenance::merged, this, [print] { print("merged"); });
        connect(store->maintenance(), &LibraryMaintenance::checkpointFinished, this, [print](bool whole) {
            print(whole ? "checkpointed" : "checkpoint cut short");
        });
        for (int n = 0; n < 100000; ++n) {
            // Now and then a pause long enough for the quiet checkpoint.
            if (n % 20 == 19) {
                print("quiet");
                QTest::qWait(int(LibraryMaintenance::kQuietTime.count()) + 200);
            }
            auto project = std::make_unique<MeetingProject>(QStringLiteral("project %1").arg(n), SourceKind::recording);
            QList<TranscriptSegment> transcript;
            for (int i = 0; i < 200; ++i)
                transcript << tst_library_store_detail::segmentLine(i, QStringLiteral("line %1 of %2").arg(i).arg(n));
            project->setTranscript(transcript);
            project->setDurationSeconds(n);
            project->setSearchText(QStringLiteral("project %1\n").arg(n) + QString(4000, QChar(char16_t(u'a' + n % 26))));
            store->insert(std::move(project));
            QVERIFY(store->save());
            // Edits and removals of earlier rows are part of the load as well, and change the search text.
            const QList<MeetingProject *> projects = store->fetchProjects().value();
            if (n > 0)
                projects.first()->setSearchText(QStringLiteral("project 0 edited %1\n").arg(n) + QString(n * 10, u'x'));
            const bool removing = n % 10 == 9;
            if (removing)
                store->remove(projects.last());
            QVERIFY(store->save());
            if (removing)
                std::printf("removed %d\n", n);
            std::printf("committed %d\n", n);
            std::fflush(stdout);
        }
    }

    // The rows read on the pool become the records of the rows not in memory yet, their summaries read with them,
    // and read back as the store reads them itself; a record in memory keeps what it holds. A save made while the
    // read was under way leaves its rows unread instead: they may have been read before it.
    void readingAheadMakesTheRecordsOfTheUnreadRows_data()
    {
        QTest::addColumn<bool>("saveMeanwhile");
        QTest::newRow("nothing written meanwhile") << false;
        QTest::newRow("a save meanwhile") << true;
    }
    void readingAheadMakesTheRecordsOfTheUnreadRows()
    {
        QFETCH(bool, saveMeanwhile);
        const QUuid folder = QUuid::createUuid();
        QList<QUuid> ids;
        {
            auto store = tst_library_store_detail::openStore(m_path);
            QVERIFY(store);
            for (int n = 0; n < 30; ++n) {
                auto project = std::make_unique<MeetingProject>(u"Lecture %1"_qs.arg(n), SourceKind::text);
                project->setCreatedAt(Date::fromReferenceSeconds(n));
                project->setSearchText(u"lecture text %1\n"_qs.arg(n));
                if (n % 3 == 0)
                    project->setSummaryData(QByteArray("summary ") + QByteArray::number(n));
                if (n % 4 == 0)
                    project->setTranscriptData(QByteArray(9000, char('a' + n % 26)));
                if (n % 5 == 0)
                    project->setDeletedAt(Date::fromReferenceSeconds(100));
                if (n % 2)
                    project->setCategoryID(folder);
                ids << project->id();
                store->insert(std::move(project));
            }
            QVERIFY(store->save());
        }
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        store->setAutosaveEnabled(false);
        MeetingProject *held = store->project(ids[3]);
        QVERIFY(held);
        held->setTitle(u"Renamed, not saved"_qs);
        // Its text is left to the read ahead.
        QVERIFY(held->isUnread(int(MeetingProject::Property::searchText)));
        QSignalSpy over(store.get(), &LibraryStore::projectsReadAhead);
        store->readProjectsAhead();
        QVERIFY(store->isReadingAhead());
        if (saveMeanwhile) {
            store->project(ids[6])->setSummaryData(QByteArray("rewritten"));
            QVERIFY(store->save());
        }
        const qsizetype inMemory = store->findChildren<MeetingProject *>().size();
        QVERIFY(over.wait());
        QVERIFY(!store->isReadingAhead());
        QCOMPARE(store->findChildren<MeetingProject *>().size(), saveMeanwhile ? inMemory : 30);
        QCOMPARE(held->isUnread(int(MeetingProject::Property::searchText)), saveMeanwhile);

        QCOMPARE(store->project(ids[3]), held);
        QCOMPARE(held->title(), u"Renamed, not saved"_qs);
        const auto all = store->fetchProjects(RecordQuery{{}, {SortOrder::by(MeetingProject::Property::createdAt)}});
        QVERIFY(all);
        QCOMPARE(all->size(), 30);
        for (int n = 0; n < 30; ++n) {
            const MeetingProject *project = all->at(n);
            QCOMPARE(project->id(), ids[n]);
            if (n != 3)
                QCOMPARE(project->title(), u"Lecture %1"_qs.arg(n));
            QCOMPARE(project->searchText(), u"lecture text %1\n"_qs.arg(n));
            QCOMPARE(project->categoryID(), n % 2 ? std::optional<QUuid>(folder) : std::nullopt);
            QCOMPARE(bool(project->deletedAt()), n % 5 == 0);
            const std::optional<QByteArray> summary =
                saveMeanwhile && n == 6 ? std::optional<QByteArray>("rewritten")
                : n % 3 == 0            ? std::optional<QByteArray>(QByteArray("summary ") + QByteArray::number(n))
                                        : std::nullopt;
            QCOMPARE(project->summaryData(), summary);
            QCOMPARE(bool(project->transcriptData()), n % 4 == 0);
        }
        QCOMPARE(store->countProjects(RecordFilter::where(MeetingProject::Property::categoryID,
                                                          RecordFilter::Op::equal, folder))
                     .value_or(-1),
                 15);
    }

    // Counts made ahead on the pool answer countProjects() only while the library is as it was when they were asked
    // for: after an edit, an insert, a removal or a save, the store counts again and sees the change.
    void countsMadeAheadAnswerOnlyWhileNothingChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qsizetype>("active");
        QTest::addColumn<qsizetype>("filed");
        QTest::newRow("nothing") << u"nothing"_qs << qsizetype(5) << qsizetype(3);
        QTest::newRow("a recording filed, not saved") << u"file"_qs << qsizetype(5) << qsizetype(4);
        QTest::newRow("a recording to the bin, saved") << u"bin and save"_qs << qsizetype(4) << qsizetype(2);
        QTest::newRow("a new one in the folder") << u"insert"_qs << qsizetype(6) << qsizetype(4);
        QTest::newRow("one removed") << u"remove"_qs << qsizetype(4) << qsizetype(2);
    }
    void countsMadeAheadAnswerOnlyWhileNothingChanged()
    {
        QFETCH(QString, change);
        QFETCH(qsizetype, active);
        QFETCH(qsizetype, filed);
        using P = MeetingProject::Property;
        using Op = RecordFilter::Op;
        const QUuid folder = QUuid::createUuid();
        QList<QUuid> ids;
        {
            auto store = tst_library_store_detail::openStore(m_path);
            QVERIFY(store);
            for (int n = 0; n < 6; ++n) {
                auto project = std::make_unique<MeetingProject>(u"Lecture %1"_qs.arg(n), SourceKind::text);
                if (n < 3)
                    project->setCategoryID(folder);
                if (n == 5)
                    project->setDeletedAt(Date::fromReferenceSeconds(100));
                ids << project->id();
                store->insert(std::move(project));
            }
            QVERIFY(store->save());
        }
        auto store = tst_library_store_detail::openStore(m_path);
        QVERIFY(store);
        store->setAutosaveEnabled(false);
        const RecordFilter inBin = RecordFilter::where(P::deletedAt, Op::isAbsent);
        const RecordFilter inFolder = inBin && RecordFilter::where(P::categoryID, Op::equal, folder);
        store->countProjectsAhead({inBin, inFolder});
        if (change == u"file"_qs) {
            store->project(ids[3])->setCategoryID(folder);
        } else if (change == u"bin and save"_qs) {
            store->project(ids[0])->setDeletedAt(Date::fromReferenceSeconds(200));
            QVERIFY(store->save());
        } else if (change == u"insert"_qs) {
            auto project = std::make_unique<MeetingProject>(u"New"_qs, SourceKind::text);
            project->setCategoryID(folder);
            store->insert(std::move(project));
        } else if (change == u"remove"_qs) {
            store->remove(store->project(ids[1]));
        }
        QCOMPARE(store->countProjects(inBin).value_or(-1), active);
        QCOMPARE(store->countProjects(inFolder).value_or(-1), filed);
        // A filter not counted ahead is counted here.
        QCOMPARE(store->countProjects(RecordFilter::where(P::categoryID, Op::equal, folder)).value_or(-1),
                 change == u"insert"_qs || change == u"file"_qs ? 4 : change == u"remove"_qs ? 2 : 3);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QUuid m_physics = QUuid::createUuid();
};

PELKO_TEST(LibraryStoreTest)
#include "tst_library_store.moc"
