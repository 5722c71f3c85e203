/*
 * Renders the toasts, the small shared views and a confirmation dialog for each look and language
 * row, and saves the pictures. Look and language are set first, since the views take their texts
 * and colours while they are built. The gallery shows itself in its constructor and then sends
 * hover and drag events to the split handles. The dialog is drawn twice: through the shared
 * DialogCenter into a host on a plain window, and directly on a sheet full of text, where the
 * card's colour is checked.
 */
#include "core/app_language.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "model/appearance_mode.h"
#include "support/animation_stepper.h"
#include "kit_looks.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_palette.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/kind_icon.h"
#include "ui/kit/page_header.h"
#include "ui/kit/panel_toggle_icon.h"
#include "ui/kit/pulsing_dot.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/split_handle.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/theme_colors.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace kit_gallery_views_test {

QString pick(bool chinese, const QString &zh, const QString &en)
{
    return chinese ? zh : en;
}

// The ids are random, so each call makes a separate dialog. The cancel action is appended before
// the destructive one.
DialogModel dialog(bool chinese)
{
    DialogModel model{QUuid::createUuid(), pick(chinese, u"永久删除这条录音？"_s, u"Delete this recording forever?"_s),
                      pick(chinese, u"删除后无法恢复，转写和笔记也会一并删除。"_s,
                           u"This cannot be undone. Its transcript and notes are deleted with it."_s),
                      {}, 400};
    model.actions.append({QUuid::createUuid(), pick(chinese, u"取消"_s, u"Cancel"_s), DialogAction::Kind::cancel, {}});
    model.actions.append(
        {QUuid::createUuid(), pick(chinese, u"永久删除"_s, u"Delete Forever"_s), DialogAction::Kind::destructive, {}});
    return model;
}

class Backdrop : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), themeWindowBackground().color());
    }
};

// A toast of 300 by 48 gets a holder of 332 by 78: 16 free on the left and right, 10 above and 20
// below. The holder owns the toast, and the caller's layout takes over the holder.
QWidget *fixedToast(const QString &message, bool undo)
{
    auto *holder = new Backdrop;
    auto *toast = new SnackbarToast(message, undo, holder);
    const QSize size = toast->sizeFor(560);
    // Room around the card for its shadow.
    toast->setGeometry(QRect(QPoint(16, 10), size));
    holder->setFixedSize(size + QSize(32, 30));
    return holder;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    label->setPalette(palette);
    return label;
}

// The toasts and the small shared views on the window background.
class Gallery : public Backdrop
{
public:
    explicit Gallery(bool chinese)
    {
        auto *column = new QVBoxLayout(this);
        // There are no side margins here, so the header reaches both edges; the body layout below
        // brings its own 28.
        column->setContentsMargins(0, 0, 0, 24);
        column->setSpacing(10);

        auto *sync = new StyledButton(std::make_unique<SecondaryButtonStyle>(), pick(chinese, u"同步"_s, u"Sync"_s));
        column->addWidget(new PageHeader(pick(chinese, u"上传与导入"_s, u"Upload and Import"_s),
                                         pick(chinese, u"音频、视频、文档和字幕"_s, u"Audio, video, documents and subtitles"_s),
                                         sync));
        auto *body = new QVBoxLayout;
        body->setContentsMargins(28, 0, 28, 0);
        body->setSpacing(10);
        column->addLayout(body);

        body->addWidget(caption(u"SnackbarHost"_s));
        body->addWidget(fixedToast(pick(chinese, u"链接已复制"_s, u"Link copied"_s), false));
        body->addWidget(fixedToast(pick(chinese, u"已移到废纸篓，30 天后永久删除"_s,
                                        u"Moved to the bin; deleted for good in 30 days"_s),
                                   true));

        body->addWidget(new SectionLabel(pick(chinese, u"状态"_s, u"Status"_s), u"checkmark.circle.fill"_s));
        auto *badges = new FlowLayout(nullptr, 14);
        // The cast checks no range. The loop relies on 0 to 9 being real cases, so its bound has
        // to follow the enum; the same goes for 0 to 7 in the loop over the source kinds.
        for (int i = 0; i < 10; ++i)
            badges->addWidget(new StatusBadge(ProjectStatus(ProjectStatusCase(i))));
        // The badges get their parent widget only here, when their layout joins the body.
        body->addLayout(badges);

        body->addWidget(new SectionLabel(pick(chinese, u"来源"_s, u"Sources"_s)));
        auto *kinds = new QHBoxLayout;
        kinds->setSpacing(10);
        for (int i = 0; i < 8; ++i)
            kinds->addWidget(new KindIcon(SourceKind(SourceKindCase(i)), 36));
        kinds->addStretch();
        body->addLayout(kinds);

        body->addWidget(caption(u"PanelToggleIcon · PulsingDot · SplitHandle"_s));
        auto *small = new QHBoxLayout;
        small->setSpacing(14);
        small->addWidget(new PanelToggleIcon(PanelToggleIcon::Side::leading, 18));
        small->addWidget(new PanelToggleIcon(PanelToggleIcon::Side::trailing, 18));
        small->addWidget(new PanelToggleIcon(PanelToggleIcon::Side::leading, 28));
        auto *dot = new PulsingDot(dangerColor());
        // This dot has its motion reduced; the next one stays animated and is stepped by 900
        // before it is shown.
        dot->setReduceMotion(true);
        small->addWidget(dot);
        auto *dimDot = new PulsingDot(themeBrandColor());
        test::stepAnimations(dimDot, 900);
        small->addWidget(dimDot);
        // Makes six handles, three without a grip and three with one. State 0 stays at rest, 1 is
        // hovered, and 2 is hovered and dragged. The state is only noted here, because the events
        // are sent after show().
        for (const bool grip : {false, true}) {
            for (int state = 0; state < 3; ++state) {
                // The first callback does nothing, so dragging the handle resizes nothing in the
                // gallery.
                auto *handle = new SplitHandle([](qreal) {}, {}, {}, grip);
                handle->setFixedHeight(60);
                small->addWidget(handle);
                m_handles.append({handle, state});
            }
        }
        small->addStretch();
        body->addLayout(small);

        auto *cardText = new OneLineText(
            pick(chinese, u"卡片样式：内边距 16，圆角 12，面板填充"_s, u"Card style: padding 16, radius 12, panel fill"_s),
            {14, FontWeight::regular}, primaryTextColor());
        body->addWidget(new CardStyle(16, cardText));

        resize(720, sizeHint().height());
        show();
        QVERIFY2(QTest::qWaitForWindowExposed(this), "gallery not shown");
        for (const auto &[handle, state] : m_handles) {
            if (state >= 1) {
                QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
                QCoreApplication::sendEvent(handle, &enter);
            }
            if (state == 2) {
                // A press at x 2 and a move to x 12 make a drag of 10. No release follows, so the
                // drag is still going on in the picture. The comparison with 2 is exact, as a
                // qreal holds 2.0 without rounding.
                for (const qreal x : {2.0, 12.0}) {
                    QMouseEvent event(x == 2 ? QEvent::MouseButtonPress : QEvent::MouseMove, QPointF(x, 5),
                                      QPointF(x, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(handle, &event);
                }
            }
            test::stepAnimations(handle, 400);
        }
    }

private:
    // Borrowed pointers: the handles are children of the gallery, which deletes them.
    QList<std::pair<SplitHandle *, int>> m_handles;
};

} // namespace kit_gallery_views_test

class KitGalleryViewsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Also runs after a failed row, when renders() may have returned before its own dismiss(). The
    // last call is needed because renders() replaces the alert presenter with an empty one.
    void cleanup()
    {
        kit_test::useLook(u"light"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        DialogCenter::shared().dismiss();
        installDialogAlerts();
    }

    void renders_data()
    {
        kit_test::addLookAndLanguageRows();
    }
    void renders()
    {
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        kit_test::useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());

        kit_gallery_views_test::Gallery gallery(chinese);
        const QString path = test::saveWidgetPng(&gallery, u"kit-views-"_s + tag);
        QCOMPARE(QImage(path).size(), gallery.size());

        kit_gallery_views_test::Backdrop window;
        window.resize(640, 360);
        auto *host = new DialogHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Emptied before present(), so that the dialog is shown as a card by the host; the card()
        // check below depends on that.
        DialogCenter::shared().setAlertPresenter({});
        DialogCenter::shared().present(kit_gallery_views_test::dialog(chinese));
        test::stepAnimations(host, 1500);
        QVERIFY(host->card());
        test::stepAnimations(host->card(), 1500);
        test::saveWidgetPng(&window, u"kit-dialog-"_s + tag);
        DialogCenter::shared().dismiss();

        // The same card over a sheet with text of its own, which must not show through.
        QDialog sheet(&window);
        // The sheet is declared after its parent window, so it is destroyed first and leaves the
        // parent's child list. The window therefore never tries to delete an object on the stack.
        sheet.setWindowModality(Qt::WindowModal);
        sheet.resize(480, 420);
        auto *lines = new QVBoxLayout(&sheet);
        for (int i = 0; i < 12; ++i)
            lines->addWidget(kit_gallery_views_test::caption(u"Signed in as ana@example.com · Devices · Sign Out"_s));
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Hands the model straight to a host on the sheet, without going through DialogCenter.
        DialogHost *onSheet = DialogHost::showOnWindow(kit_gallery_views_test::dialog(chinese), &sheet);
        test::stepAnimations(onSheet, 1500);
        test::stepAnimations(onSheet->card(), 1500);
        test::saveWidgetPng(&sheet, u"kit-dialog-on-sheet-"_s + tag);
        // The card is opaque: its middle is the surface colour, whatever the sheet draws beneath.
        const QImage picture = onSheet->card()->grab().toImage();
        // Samples a point half way across and 8 down; for a picture 400 wide that is (200, 8).
        QCOMPARE(picture.pixelColor(picture.width() / 2, 8).rgb(), themeSurfaceColor().color().rgb());
    }
};

PELKO_TEST(KitGalleryViewsTest)

} // namespace pelko

#include "tst_kit_gallery_views.moc"
