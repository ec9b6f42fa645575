#include "app/LogbookController.h"
#include "app/SyncController.h"
#include "logbook/Logbook.h"
#include "logbook/SyncStore.h"
#include "support/PostgresCluster.h"
#include "support/WindowRig.h"
#include "sync/LogbookSync.h"
#include "sync/ServerAddress.h"

#include <QAction>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString Password = QStringLiteral("bench-secret");

// A download of an engine, told apart by its time.
Download download(int n, const QByteArray &user = "HULL 7")
{
    Download d;
    d.takenAt = QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC).addSecs(60 * n);
    d.port = QStringLiteral("/dev/ttyUSB0");
    d.firmwareID = QStringLiteral("RL-7.02 IGN E");
    d.moduleEchoes = true;
    d.statistics[26] = quint8(n);
    d.statistics[27] = quint8(n >> 8);
    d.userData = user.leftJustified(32, ' ');
    d.status = 0x40;
    return d;
}

}  // namespace

// Benches sharing a logbook through a PostgreSQL server of the test's own: every download
// on every bench and once on the server, whatever the server does meanwhile; and the
// window's status line as the server comes and goes under it.
class tst_LogbookSync : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresCluster> m_server;
    QTemporaryDir m_dir;
    int m_databases = 0;
    QString m_database;

    // A bench's logbook, with downloads kept.
    std::unique_ptr<Logbook> bench(const QString &name, QList<Download> kept = {})
    {
        auto logbook = std::make_unique<Logbook>();
        if (logbook->open(m_dir.filePath(m_database + name + QStringLiteral(".sqlite"))))
            return nullptr;
        for (const Download &d : kept)
            if (logbook->save(d))
                return nullptr;
        return logbook;
    }
    SyncOutcome sync(Logbook &logbook, const QString &user = QStringLiteral("bench"))
    {
        return LogbookSync(logbook, *ServerAddress::parse(m_server->url(user, m_database), nullptr), QStringLiteral("test")).run();
    }
    qint64 onServer(const QString &what = QStringLiteral("count(*) = count(DISTINCT uuid), count(*)"))
    {
        const auto out = m_server->sql(QStringLiteral("SELECT %1 FROM runlog_download").arg(what), m_database);
        if (!out || !out->startsWith(QLatin1Char('t')))
            return -1;  // a download twice, or no table
        return out->section(QLatin1Char('|'), 1).toLongLong();
    }
    QStringList cli(const QString &logbook, const QString &user = QStringLiteral("bench"))
    {
        return {"--logbook", m_dir.filePath(logbook), "--logbook-server", m_server->url(user, m_database), "logbook", "sync"};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<PostgresCluster>();
        if (!m_server->isRunning())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server to test with: ") + m_server->error()));
        // The roles a workshop sets up: the benches may read and add, and one role made the tables.
        for (const char *statement : {"CREATE ROLE runlog_bench NOLOGIN", "CREATE ROLE bench LOGIN PASSWORD 'bench-secret' "
                                                                          "IN ROLE runlog_bench",
                                      "CREATE ROLE visitor LOGIN PASSWORD 'bench-secret'",
                                      "ALTER ROLE runlog_admin PASSWORD 'bench-secret'"})
            QVERIFY2(m_server->sql(QLatin1String(statement)), qPrintable(m_server->lastOutput()));
        qputenv("PGPASSWORD", Password.toUtf8());
        useTestSettings();
    }

    // A database of each test's own, its tables made by the administrator's first sync.
    void init()
    {
        m_database = QStringLiteral("workshop%1").arg(++m_databases);
        QVERIFY(m_server->sql(QStringLiteral("CREATE DATABASE %1").arg(m_database)));
        auto admin = bench(QStringLiteral("admin"));
        QVERIFY(admin);
        const SyncOutcome made = sync(*admin, QStringLiteral("runlog_admin"));
        QVERIFY2(made.complete(), qPrintable(made.failure.value_or(QString())));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");  // empty: refused
        QTest::newRow("all parts") << "postgresql://bench@shop.example:5433/workshop?sslmode=require"
                                   << "postgresql://bench@shop.example:5433/workshop?sslmode=require";
        QTest::newRow("the default port") << "postgres://bench@shop/workshop" << "postgresql://bench@shop:5432/workshop";
        QTest::newRow("a password in it") << "postgresql://bench:secret@shop/workshop" << "";
        QTest::newRow("a password as a parameter") << "postgresql://bench@shop/workshop?password=secret" << "";
        QTest::newRow("an unknown sslmode") << "postgresql://bench@shop/workshop?sslmode=maybe" << "";
        QTest::newRow("no database") << "postgresql://bench@shop" << "";
        QTest::newRow("another scheme") << "mysql://bench@shop/workshop" << "";
    }

    void addresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QString why;
        const auto parsed = ServerAddress::parse(url, &why);
        QCOMPARE(parsed ? parsed->display() : QString(), shown);
        QCOMPARE(why.isEmpty(), !shown.isEmpty());
    }

    // The server stops dead in the middle of a sync: the batches it took stay, the rest
    // go at the next sync, and nothing arrives twice.
    void aServerKilledMidSyncLosesNothing()
    {
        QList<Download> many;
        for (int n = 0; n < 1600; ++n)
            many << download(n);
        auto a = bench(QStringLiteral("a"), many);
        QVERIFY(a);
        a.reset();
        // The third batch waits inside the server until the server is killed under it.
        QVERIFY(m_server->sql(QStringLiteral(
                                  "CREATE FUNCTION stall() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF (SELECT count(*) "
                                  "FROM runlog_download) >= 1000 THEN PERFORM pg_sleep(60); END IF; RETURN NEW; END $$; "
                                  "CREATE TRIGGER stall BEFORE INSERT ON runlog_download FOR EACH ROW EXECUTE FUNCTION stall()"),
                              m_database));
        QProcess syncing;
        syncing.start(QStringLiteral(RUNLOG_CLI_PATH), cli(m_database + QStringLiteral("a.sqlite")));
        QVERIFY(syncing.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->sql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'"))
                .value_or(QString()) == QLatin1String("1"),
            30000);
        m_server->stop(true);
        QVERIFY(syncing.waitForFinished(30000));
        QCOMPARE(syncing.exitCode(), 1);
        QVERIFY2(syncing.readAllStandardError().contains("download(s) waiting"), "the waiting downloads are named");

        QVERIFY(m_server->start());
        QVERIFY(m_server->sql(QStringLiteral("DROP TRIGGER stall ON runlog_download"), m_database));
        QCOMPARE(onServer(), 1000);
        a = bench(QStringLiteral("a"));
        QVERIFY(sync(*a).complete());
        QCOMPARE(onServer(), 1600);
        auto b = bench(QStringLiteral("b"));
        QVERIFY(sync(*b).complete());
        QCOMPARE(b->list().size(), 1600);
    }

    // Ten benches sync at once: each ends with every download, the server with each once.
    void tenBenchesAtOnce()
    {
        constexpr int Benches = 10, Each = 20;
        for (int i = 0; i < Benches; ++i) {
            QList<Download> kept;
            for (int n = 0; n < Each; ++n)
                kept << download(i * Each + n, QByteArray("HULL ") + QByteArray::number(i));
            QVERIFY(bench(QString::number(i), kept));
        }
        std::vector<std::unique_ptr<QProcess>> running;
        for (int i = 0; i < Benches; ++i) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(QStringLiteral(RUNLOG_CLI_PATH), cli(m_database + QString::number(i) + QStringLiteral(".sqlite")));
        }
        for (auto &p : running) {
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        QCOMPARE(onServer(), Benches * Each);
        for (int i = 0; i < Benches; ++i) {
            auto logbook = bench(QString::number(i));
            QVERIFY(sync(*logbook).complete());
            QCOMPARE(logbook->list().size(), Benches * Each);
        }
    }

    // One engine edited on two benches before either synced: both versions are kept,
    // each bench is told, and the version chosen on one settles it on both.
    void anEngineEditedOnTwoBenches()
    {
        auto a = bench(QStringLiteral("a"), {download(1)});
        auto b = bench(QStringLiteral("b"));
        QVERIFY(a && b);
        QVERIFY(sync(*a).complete() && sync(*b).complete());
        const qint64 onA = a->engines().first().id, onB = b->engines().first().id;
        Engine alice = *a->engine(onA), bob = *b->engine(onB);
        alice.owner = QStringLiteral("Alice");
        bob.owner = QStringLiteral("Bob");
        bob.serviceInterval = 100;
        QVERIFY(!a->updateEngine(alice) && !b->updateEngine(bob));
        QVERIFY(sync(*a).complete());
        QCOMPARE(sync(*b).conflicts, 1);
        QCOMPARE(sync(*a).conflicts, 1);
        const QList<EngineConflict> conflicts = a->syncStore()->conflicts();
        QCOMPARE(conflicts.size(), 1);
        QStringList owners;
        for (const EngineVersion &v : conflicts.first().versions)
            owners << v.owner;
        QCOMPARE(owners, (QStringList{"Alice", "Bob"}));  // both kept, neither overwritten
        QCOMPARE(a->engine(onA)->owner, QStringLiteral("Alice"));

        QVERIFY(!a->syncStore()->resolve(onA, conflicts.first().versions.last().id));
        QVERIFY(sync(*a).complete());
        const SyncOutcome settled = sync(*b);
        QCOMPARE(settled.conflicts, 0);
        QCOMPARE(a->engine(onA)->owner + b->engine(onB)->owner, QStringLiteral("BobBob"));
        QCOMPARE(b->engine(onB)->serviceInterval, std::optional<double>(100));
    }

    // A login the workshop gave no rights: one clear line, and the downloads wait here.
    void aRoleWithoutRights()
    {
        auto a = bench(QStringLiteral("a"), {download(1), download(2)});
        QVERIFY(a);
        const SyncOutcome refused = sync(*a, QStringLiteral("visitor"));
        QVERIFY2(refused.failure && refused.failure->contains(QLatin1String("permission denied")),
                 qPrintable(refused.failure.value_or(QString())));
        QCOMPARE(refused.waiting, 2);
        QCOMPARE(a->list().size(), 2);
        QCOMPARE(onServer(), 0);
        QVERIFY(sync(*a).complete());
    }

    // Tools > Sync Logbook and the status line, and a download another bench keeps
    // arriving unasked.
    void theWindowsStatusLineFollowsTheServer()
    {
        QSettings().setValue(QLatin1String(LogbookController::FileSetting), m_dir.filePath(m_database + "window.sqlite"));
        QSettings().setValue(QLatin1String(SyncController::ServerSetting), m_server->url(QStringLiteral("bench"), m_database));
        WindowRig rig(true, QStringLiteral("echo-full.bin"));
        QLabel *status = rig.find<QLabel>("lblSyncStatus");
        QTRY_COMPARE(status->text(), QStringLiteral("Logbook: synced"));

        rig.click("cmdReadStats");  // kept, then sent at once
        QTRY_COMPARE(onServer(), 1);

        m_server->stop();
        rig.click("cmdReadStats");
        QTRY_VERIFY2(status->text().startsWith(QLatin1String("Logbook: 1 download(s) waiting - "))
                         && status->text().contains(QLatin1String("could not be reached")),
                     qPrintable(status->text()));

        QVERIFY(m_server->start());
        rig.window->findChild<QAction *>(QStringLiteral("mnuSyncLogbook"))->trigger();
        QTRY_COMPARE(status->text(), QStringLiteral("Logbook: synced"));
        QCOMPARE(onServer(), 2);

        Download d = *rig.window->shown();
        d.takenAt = d.takenAt.addDays(1);
        auto other = bench(QStringLiteral("other"), {d});
        QVERIFY(other && sync(*other).complete());
        QTRY_COMPARE(rig.session.logbook().list().size(), 3);
    }
};

QTEST_MAIN(tst_LogbookSync)
#include "tst_LogbookSync.moc"
