#include "platform/gui_thread_raster.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <atomic>

using namespace pelko;

class GuiThreadRasterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { gui_thread_raster::keepRasterWorkOnGuiThread(); }

    // The pool's only thread is kept busy until the blend has ended: a blend that handed its rows to the pool would
    // wait for that thread, which gives up after the hang limit.
    void aTallBlendOnTheGuiThreadWaitsForNoPoolThread()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int maxThreads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore started;
        QSemaphore release;
        std::atomic<bool> releasedInTime{false};
        pool->start([&] {
            started.release();
            releasedInTime = release.tryAcquire(1, int(test::kHangLimitMs));
        });
        started.acquire();

        QImage image(1320, 840, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.fillRect(image.rect(), QColor(0, 0, 255, 128));
        }
        release.release();
        pool->waitForDone();
        pool->setMaxThreadCount(maxThreads);

        QVERIFY(releasedInTime);
        for (const QPoint at : {QPoint(0, 0), QPoint(660, 420), QPoint(1319, 839)}) {
            const QColor pixel = image.pixelColor(at);
            QVERIFY2(pixel.blue() == 255 && qAbs(pixel.red() - 127) <= 1 && qAbs(pixel.green() - 127) <= 1,
                     qPrintable(pixel.name()));
        }
    }

    // Every other question gets Qt's own answer: a pool thread is in the pool, the GUI thread is not when another
    // thread asks, and neither is a thread of its own.
    void otherQuestionsGetQtsAnswer()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        QThread *gui = QThread::currentThread();
        std::atomic<bool> poolThreadInPool{false};
        std::atomic<bool> guiInPoolAskedElsewhere{true};
        pool->start([&] {
            poolThreadInPool = pool->contains(QThread::currentThread());
            guiInPoolAskedElsewhere = pool->contains(gui);
        });
        pool->waitForDone();
        QVERIFY(poolThreadInPool);
        QVERIFY(!guiInPoolAskedElsewhere);

        std::atomic<bool> ownThreadInPool{true};
        QThread *own = QThread::create([&] { ownThreadInPool = pool->contains(QThread::currentThread()); });
        own->start();
        QVERIFY(own->wait(int(test::kHangLimitMs)));
        delete own;
        QVERIFY(!ownThreadInPool);
    }
};

PELKO_TEST(GuiThreadRasterTest)
#include "tst_gui_thread_raster.moc"
