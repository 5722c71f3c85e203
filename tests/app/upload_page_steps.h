#pragma once
// Importing a file as a user does in the application's own window: the Upload page, its "Choose" button, Qt's own
// file dialog with the file's name typed in, and the page's start button; and the cloud route of transcription set
// up against the fake server with a key of the user's own.
#include "app/app_router.h"
#include "file_dialog_steps.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "model/route.h"
#include "model/transcription_engine.h"
#include "platform/keychain_store.h"
#include "road_window.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "ui/kit/styled_button.h"
#include "ui/upload/upload_view.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QString>
#include <QTest>

namespace pelko::test::upload_page {

// The route of the cloud transcription endpoint on the fake server.
inline const QString kTranscriptionsPath = QStringLiteral("/v1/audio/transcriptions");

// New imports go to the cloud route, whose endpoint is `server`'s, with a transcription key stored.
inline bool useCloudRoute(const FakeServer &server)
{
    Settings::standard().setString(QString(TranscriptionEngine::kDefaultsKey), QStringLiteral("cloud"));
    Settings::standard().setString(QString::fromLatin1(kTranscriptionBaseURLKey),
                                   server.baseUrl().toString() + QStringLiteral("/v1"));
    return KeychainStore::save(QStringLiteral("sk-own"), KeychainStore::Key::transcriptionAPIKey);
}

inline UploadView *shownUploadView(RoadWindow &window)
{
    QWidget *page = window.page();
    if (!page)
        return nullptr;
    if (auto *own = qobject_cast<UploadView *>(page))
        return own;
    return page->findChild<UploadView *>();
}

using test::chooseInDialog;
using test::shownFileDialog;

// The Upload page, `path` chosen in its file dialog, and its start button: the import runs and the window shows the
// new recording's page. Check QTest::currentTestFailed() after.
inline void importThroughUploadPage(RoadWindow &window, const QString &path)
{
    window.router().navigate(Route::upload());
    UploadView *page = nullptr;
    QTRY_VERIFY((page = shownUploadView(window)));
    QWidget *area = page->findChild<QWidget *>(QStringLiteral("uploadDropArea"));
    QVERIFY(area);
    auto *choose = area->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(choose);
    QTRY_VERIFY(choose->isVisible());
    QTest::mouseClick(choose, Qt::LeftButton);
    chooseInDialog(shownFileDialog(), path);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(page->startButton()->isEnabled());
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.router().currentRoute().kind() == Route::Kind::detail, kHangLimitMs);
}

} // namespace pelko::test::upload_page
