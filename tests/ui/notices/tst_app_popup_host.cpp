// The popup presentation over a real popup centre and pictures from the fake server: the four forms, their
// placement, dimming and motion, every way of closing (buttons, Return, Escape, backdrop, close buttons, the banner's
// drag), pictures that fail, the buttons' order, colours and links, and pictures of the forms in both looks and
// languages.
#include "account/account_fixture.h"
#include "notices/app_popup_center.h"
#include "onboarding/onboarding_state.h"
#include "support/opened_urls.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/notices/app_popup_banner.h"
#include "ui/notices/app_popup_buttons.h"
#include "ui/notices/app_popup_card.h"
#include "ui/notices/app_popup_colors.h"
#include "ui/notices/app_popup_full_screen.h"
#include "ui/notices/app_popup_host.h"
#include "ui/notices/app_popup_image.h"
#include "ui/notices/app_popup_surface.h"
#include "ui/notices/app_popup_text_scroll.h"
#include "ui/onboarding/pelko_loader.h"

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_app_popup_host_detail {

// Draws the picture in memory and encodes it as PNG, so the fake server has a real image to send
// without a file on disk. Its gradient, disc and ground make cropping or stretching visible in the
// saved pictures.
QByteArray picturePng()
{
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 480, 300);
    sky.setColorAt(0, QColor(0x3A7BD5));
    sky.setColorAt(1, QColor(0xF5AF19));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(340, 90), 46, 46);
    painter.setBrush(QColor(0x1B5E20));
    painter.drawRect(0, 220, 480, 80);
    // Painting has to end before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Without buttons the notice gets a primary "Try it" and a secondary "Later"; the last field of an
// item marks the primary one. An empty list means these defaults, so a notice with no buttons has
// to be made by clearing the field afterwards.
AppPopupNotice makeNotice(AppPopupNotice::Layout layout, QList<AppPopupNotice::ButtonItem> buttons = {})
{
    AppPopupNotice notice;
    notice.id = u"n1"_s;
    notice.title = u"Flashcards are here"_s;
    notice.body = u"Turn any lecture into a review set in one tap, and practise it on the way home."_s;
    notice.layout = layout;
    notice.buttons = buttons.isEmpty() ? QList<AppPopupNotice::ButtonItem>{{u"Try it"_s, std::nullopt, true},
                                                                           {u"Later"_s, std::nullopt, false}}
                                       : buttons;
    return notice;
}

// A window's content behind the popup: a page of text on the window colour.
class PageBehind final : public QWidget
{
public:
    PageBehind()
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(32, 32, 32, 32);
        for (int i = 0; i < 12; ++i) {
            auto *line = new QLabel(u"Lecture %1 · Organic chemistry, reaction mechanisms and their energy profiles"_s.arg(i + 1));
            // Ignoring the label's width hint keeps the long lines from setting a minimum width
            // for the window; otherwise the resize to 360 in placementAndDimming could not take
            // effect.
            line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            column->addWidget(line);
        }
        column->addStretch();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colour is looked up at each paint, so the page follows a change of look.
        // cornerDimming() compares against this same colour, and the 32-point margins keep text
        // away from the corner it reads.
        QPainter painter(this);
        painter.fillRect(rect(), themeWindowBackground().color());
    }
};

} // namespace tst_app_popup_host_detail

// Each test gets a new popup centre from init(), then makes a window and host with makeHost().
// present() puts a notice into the centre and the host builds a form for it; closed() looks at the
// centre again, so closing is judged by the notice being gone and not by what is still drawn.
class AppPopupHostTest : public QObject
{
    Q_OBJECT
    AccountFixture f;
    std::unique_ptr<OnboardingState> m_onboarding;
    std::unique_ptr<AppPopupCenter> m_center;
    std::unique_ptr<QWidget> m_content;
    // Not owned here: cleanup() drops the window the host was built on and then clears this
    // pointer without deleting it.
    AppPopupHost *m_host = nullptr;
    int m_closes = 0;

    QUrl picture(const QString &name) const { return QUrl(f.server->baseUrl().toString() + u"/pictures/"_s + name); }
    // The path has to match the one picture() builds, and the route has to be in place before a
    // notice with that address is presented.
    void servePicture(const QString &name)
    {
        f.server->route("GET", u"/pictures/"_s + name,
                        FakeResponse::text(200, tst_app_popup_host_detail::picturePng(), "image/png"));
    }
    // The 900 by 640 size is what the geometry checks count on, such as 900 - 16 - 40 for the full
    // screen's close button. Reduce motion is set before any notice arrives, so the first form
    // already follows it.
    AppPopupHost *makeHost(bool reduceMotion = false)
    {
        m_content = std::make_unique<tst_app_popup_host_detail::PageBehind>();
        m_content->resize(900, 640);
        m_host = new AppPopupHost(*m_center, m_content.get());
        m_host->setReduceMotion(reduceMotion);
        m_content->show();
        return m_host;
    }
    // Brings `notice` on screen and lets its motion finish.
    QWidget *present(const AppPopupNotice &notice)
    {
        // The host reacts to the centre within this call, so its motion is already running when
        // settle() looks. A host must exist by now. The returned form belongs to this notice; a
        // pointer kept from an earlier present() may no longer be valid.
        m_center->setCurrent(notice);
        settle();
        return m_host->form();
    }
    // Jumps a running motion to its end instead of waiting for it, which keeps the tests quick and
    // their geometry exact. With nothing running it does nothing; a paused motion is left where it
    // is.
    void settle()
    {
        SpringAnimation *motion = m_host->motion();
        if (motion->state() == QAbstractAnimation::Running)
            motion->setCurrentTime(motion->duration());
    }
    bool closed() const { return !m_center->current().has_value(); }
    // How much the window's corner is darkened: 0 as without a popup, 1 black.
    qreal cornerDimming() const
    {
        const QColor behind = themeWindowBackground().color();
        // grab() renders the window with its children, so the backdrop is in the picture. The
        // pixel at (2, 2) lies outside the card, the sheet and the banner.
        const QColor seen = m_content->grab().toImage().pixelColor(2, 2);
        // Black at opacity a over a colour of value v leaves v × (1 - a), so one minus the ratio
        // gives back a: a value of 1.0 seen as 0.78 is a dimming of 0.22.
        return 1 - seen.valueF() / behind.valueF();
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Starts each test in the light look, as colours and dimming are checked against its
        // numbers and several tests switch to dark on the way.
        kit_test::useLook(u"light"_s);
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s, u"-PelkoSkipOnboarding"_s});
        AppPopupCenter::Environment environment;
        // The centre gets a plain pointer, so m_onboarding has to outlive it; cleanup() keeps to
        // that order.
        environment.onboarding = m_onboarding.get();
        m_center = std::make_unique<AppPopupCenter>(environment);
        m_closes = 0;
    }
    void cleanup()
    {
        // Torn down in reverse order of use: the window with the host, which refers to the centre,
        // then the centre, then the onboarding state it points to, and the account fixture with
        // its server last.
        m_content.reset();
        m_host = nullptr;
        m_center.reset();
        m_onboarding.reset();
        f.tearDown();
    }

    void noNoticeLeavesTheWindowAsItWas()
    {
        m_content = std::make_unique<tst_app_popup_host_detail::PageBehind>();
        m_content->resize(500, 360);
        m_content->show();
        // Taken before the host exists, which is why this test builds its window by hand instead
        // of through makeHost().
        const QImage before = m_content->grab().toImage();
        auto *host = new AppPopupHost(*m_center, m_content.get());
        QVERIFY(!host->isVisible());
        QCOMPARE(m_content->grab().toImage(), before);
        // A notice that came and went leaves nothing behind either.
        m_host = host;
        present(tst_app_popup_host_detail::makeNotice(AppPopupNotice::Layout::card));
        QVERIFY(host->isVisible());
        host->close();
        // The centre is empty as soon as close() returns, while the form is still on its way out;
        // settle() runs that motion to its end before the window is compared.
        QVERIFY(closed());
        settle();
        QVERIFY(!host->isVisible());
        QVERIFY(!host->form());
        QCOMPARE(m_content->grab().toImage(), before);
    }

    // The form comes in on the presenting spring; under reduce motion only its opacity changes.
    void motion_data()
    {
        // The layout travels as an int and is cast back to the enum in the tests. leavingMotion()
        // uses the same eight rows, four layouts with and without reduce motion.
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("reduceMotion");
        for (const bool reduce : {false, true}) {
            const QString suffix = reduce ? u"-reduced"_s : u""_s;
            QTest::newRow(qPrintable(u"card"_s + suffix)) << int(AppPopupNotice::Layout::card) << reduce;
            QTest::newRow(qPrintable(u"sheet"_s + suffix)) << int(AppPopupNotice::Layout::sheetBottom) << reduce;
            QTest::newRow(qPrintable(u"banner"_s + suffix)) << int(AppPopupNotice::Layout::bannerTop) << reduce;
            QTest::newRow(qPrintable(u"fullscreen"_s + suffix)) << int(AppPopupNotice::Layout::fullscreen) << reduce;
        }
    }
    void motion()
    {
        QFETCH(int, layout);
        QFETCH(bool, reduceMotion);
        makeHost(reduceMotion);
        m_center->setCurrent(tst_app_popup_host_detail::makeNotice(AppPopupNotice::Layout(layout)));
        SpringAnimation *motion = m_host->motion();
        QCOMPARE(motion->state(), QAbstractAnimation::Running);
        // Paused so that the clock cannot move it between the checks; setting the time by hand
        // still applies the values for that moment. At 40 ms the form is partly in.
        motion->pause();
        motion->setCurrentTime(40);
        const ShapeEffect *effect = ShapeEffect::of(m_host->form());
        QVERIFY(effect->opacity() > 0 && effect->opacity() < 1);
        // The layouts need not move alike, so either a scale or an offset counts as movement.
        // Under reduce motion both must be at rest while the opacity still changes.
        const bool moves = effect->scale() != 1 || !effect->offset().isNull();
        QCOMPARE(moves, !reduceMotion);
        const qreal dim = m_host->backdropOpacity();
        // A form without a backdrop, such as the banner, has nothing to measure here. For the card
        // in the light look, at 0.28, the corner has to be between 0.01 and 0.27: begun, but not
        // complete.
        if (dim > 0) {
            // The dimming fades in with the form, whatever the motion setting.
            QVERIFY(cornerDimming() > 0.01 && cornerDimming() < dim - 0.01);
        }
        saveWidgetPng(m_content.get(), u"app_popup_motion-%1%2"_s.arg(AppPopupNotice::rawValue(AppPopupNotice::Layout(layout)),
                                                                     reduceMotion ? u"-reduced"_s : u""_s));
        // Reaching the full duration finishes the motion even though it was paused. The effect
        // must then be exactly neutral, or the form would stay slightly blurred or shifted.
        motion->setCurrentTime(motion->duration());
        QCOMPARE(effect->opacity(), 1.0);
        QCOMPARE(effect->scale(), 1.0);
        QCOMPARE(effect->offset(), QPointF());
        QCOMPARE(m_host->form()->geometry(), m_host->formGeometry());
    }

    void leavingMotion_data() { motion_data(); }
    // Closing takes the form out the way it came, along the standard spring, with the dimming fading alongside;
    // it takes no clicks meanwhile and is gone, the window as before, once the motion ends.
    void leavingMotion()
    {
        QFETCH(int, layout);
        QFETCH(bool, reduceMotion);
        makeHost(reduceMotion);
        // A QPointer turns null when the widget is deleted, which is how the end of this test sees
        // that the form is really gone and not just hidden.
        QPointer<QWidget> form = present(tst_app_popup_host_detail::makeNotice(AppPopupNotice::Layout(layout)));
        QVERIFY(form);
        m_host->close();
        // The notice is given up at once, so the centre is free while the old form is still
        // fading.
        QVERIFY(closed());
        SpringAnimation *motion = m_host->motion();
        QCOMPARE(motion->state(), QAbstractAnimation::Running);
        motion->pause();
        // A quarter of the way in, the form is neither untouched nor gone, so opacity, movement
        // and dimming can all be caught in between.
        motion->setCurrentTime(motion->duration() / 4);
        QVERIFY(form);
        const ShapeEffect *effect = ShapeEffect::of(form);
        QVERIFY2(effect->opacity() > 0 && effect->opacity() < 1, qPrintable(QString::number(effect->opacity())));
        QCOMPARE(effect->scale() != 1 || !effect->offset().isNull(), !reduceMotion);
        // A second click on a button of the leaving form would otherwise act on a notice that is
        // already closed.
        QVERIFY(form->testAttribute(Qt::WA_TransparentForMouseEvents));
        if (m_host->backdropOpacity() > 0)
            QVERIFY(cornerDimming() > 0.01 && cornerDimming() < m_host->backdropOpacity() - 0.01);
        motion->setCurrentTime(motion->duration());
        // Ending the motion deletes the form and hides the host, in that same call: nothing here
        // runs the event loop.
        QVERIFY(!form);
        QVERIFY(!m_host->isVisible());
    }

    void placementAndDimming()
    {
        makeHost();
        using tst_app_popup_host_detail::makeNotice;
        QWidget *card = present(makeNotice(AppPopupNotice::Layout::card));
        QCOMPARE(card->width(), 400);
        QCOMPARE(card->geometry().center().y(), m_host->rect().center().y());
        QCOMPARE(m_host->backdropOpacity(), 0.28);

        // The new notice replaces the shown one without a close in between, so the host also has
        // to swap one form for another. The card pointer is not used past this point.
        m_center->setCurrent(makeNotice(AppPopupNotice::Layout::sheetBottom));
        settle();
        QWidget *sheet = m_host->form();
        QCOMPARE(sheet->width(), 420);
        // QRect::bottom() is the last row inside the rectangle, so a gap of 12 in a height of 640
        // puts it at 627, not 628.
        QCOMPARE(sheet->geometry().bottom(), 640 - 12 - 1);
        // The dimming follows the look while the sheet shows.
        QCOMPARE(m_host->backdropOpacity(), 0.22);
        kit_test::useLook(u"dark"_s);
        // Read without presenting again: the host has to take up the new look for a notice already
        // on screen.
        QCOMPARE(m_host->backdropOpacity(), 0.38);
        // Measured from an 8-bit pixel, so a small tolerance covers the rounding.
        QVERIFY(qAbs(cornerDimming() - 0.38) < 0.02);
        kit_test::useLook(u"light"_s);
        QVERIFY(qAbs(cornerDimming() - 0.22) < 0.02);

        m_center->setCurrent(makeNotice(AppPopupNotice::Layout::bannerTop));
        settle();
        QWidget *banner = m_host->form();
        QCOMPARE(banner->geometry().top(), 8);
        QCOMPARE(banner->width(), 520);
        QCOMPARE(m_host->backdropOpacity(), 0.0);
        // Below the banner the window stays in use.
        QVERIFY(!m_host->mask().isEmpty());
        // A widget's mask also limits where it takes the mouse, so a point outside it reaches the
        // page beneath. The banner ends well above y = 500.
        QVERIFY(!m_host->mask().contains(QPoint(450, 500)));

        m_center->setCurrent(makeNotice(AppPopupNotice::Layout::fullscreen));
        settle();
        QCOMPARE(m_host->form()->geometry(), m_content->rect());
        // A narrow window: the card keeps 20 points on each side.
        m_content->resize(360, 640);
        m_center->setCurrent(makeNotice(AppPopupNotice::Layout::card));
        settle();
        QCOMPARE(m_host->form()->geometry().left(), 20);
        // The window leaves 360 - 2 × 20 = 320, less than the 400 the card takes when there is
        // room.
        QCOMPARE(m_host->form()->width(), 320);
    }

    // Backdrop taps and Escape close only a dismissible notice; buttons close any.
    void closingACard_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("dismissible") << true;
        QTest::newRow("not dismissible") << false;
    }
    void closingACard()
    {
        QFETCH(bool, dismissible);
        makeHost();
        AppPopupNotice notice = tst_app_popup_host_detail::makeNotice(AppPopupNotice::Layout::card);
        notice.dismissible = dismissible;
        auto *card = qobject_cast<AppPopupCard *>(present(notice));
        QVERIFY(card);
        // A card 400 wide, centred in 900, spans 250 to 650, so (10, 10) hits the backdrop.
        QTest::mouseClick(m_host, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(closed(), dismissible);
        // Puts the notice back if the click closed it; in the other row it is still showing.
        // Either way the form is fetched again below, as the old one may be gone.
        m_center->setCurrent(notice);
        settle();
        card = qobject_cast<AppPopupCard *>(m_host->form());
        QTest::keyClick(card, Qt::Key_Escape);
        QCOMPARE(closed(), dismissible);
        m_center->setCurrent(notice);
        settle();
        card = qobject_cast<AppPopupCard *>(m_host->form());
        // Return presses the default button, here "Try it", so it closes the notice in both rows,
        // unlike Escape.
        QTest::keyClick(card, Qt::Key_Return);
        QVERIFY(closed());
        m_center->setCurrent(notice);
        settle();
        card = qobject_cast<AppPopupCard *>(m_host->form());
        // The last button is the secondary "Later", which closes a notice that cannot be dismissed
        // just as the primary one does.
        QTest::mouseClick(card->buttons()->buttons().last(), Qt::LeftButton);
        QVERIFY(closed());
    }

    void bannerDrags_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<int>("travel");
        QTest::addColumn<bool>("closes");
        QTest::newRow("down") << true << 40 << false;
        // These two rows fix the limit: 16 points up stays and 17 closes, so the travel has to be
        // more than 16. A downward drag does not close, however far beyond that it goes, as the
        // 40-point row shows.
        QTest::newRow("up 16") << true << -16 << false;
        QTest::newRow("up 17") << true << -17 << true;
        QTest::newRow("up 17, not dismissible") << false << -17 << false;
    }
    void bannerDrags()
    {
        QFETCH(bool, dismissible);
        QFETCH(int, travel);
        QFETCH(bool, closes);
        makeHost();
        AppPopupNotice notice = tst_app_popup_host_detail::makeNotice(AppPopupNotice::Layout::bannerTop);
        notice.dismissible = dismissible;
        auto *banner = qobject_cast<AppPopupBanner *>(present(notice));
        QVERIFY(banner);
        // A third of the way across keeps the press clear of the close button at the trailing end,
        // and near the bottom edge an upward drag of 17 stays on the banner.
        const QPoint start(banner->width() / 3, banner->height() - 6);
        QTest::mousePress(banner, Qt::LeftButton, {}, start);
        // The move covers only half the way. For 17 up it is -17 / 2 = -8, below the limit, so the
        // close depends on where the button is released.
        QTest::mouseMove(banner, start + QPoint(0, travel / 2));
        QTest::mouseRelease(banner, Qt::LeftButton, {}, start + QPoint(0, travel));
        QCOMPARE(closed(), closes);
    }

    void bannerCloseButton()
    {
        makeHost();
        AppPopupNotice notice = tst_app_popup_host_detail::makeNotice(AppPopupNotice::Layout::bannerTop);
        auto *banner = qobject_cast<AppPopupBanner *>(present(notice));
        QVERIFY(banner->closeButton());
        // The trailing padding is 8 beside the close button and 12 without one, as checked further
        // down.
        QCOMPARE(banner->trailingPadding(), 8);
        QCOMPARE(banner->closeButton()->accessibleName(), u"Close"_s);
        QCOMPARE(banner->closeButton()->size(), QSize(28, 32));
        // The dot and the thumbnail stand in the same role: the banner has one or the other, and
        // leadingPictures() checks the opposite case.
        QVERIFY(banner->accentDot() && !banner->thumbnail());
        QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
        QVERIFY(closed());

        notice.dismissible = false;
        banner = qobject_cast<AppPopupBanner *>(present(notice));
        QVERIFY(!banner->closeButton());
        QCOMPARE(banner->trailingPadding(), 12);
        // No keyboard shortcuts on the banner.
        QTest::keyClick(banner, Qt::Key_Return);
        QVERIFY(!closed());
    }

    void fullScreenClosing()
    {
        makeHost();
        AppPopupNotice notice = tst_app_popup_host_detail::makeNotice(AppPopupNotice::Layout::fullscreen);
        auto *page = qobject_cast<AppPopupFullScreen *>(present(notice));
        QVERIFY(page->closeButton());
        // A 40-point square, 16 from the top and the right edge: its left is 900 - 16 - 40 = 844.
        QCOMPARE(page->closeButton()->geometry(), QRect(900 - 16 - 40, 16, 40, 40));
        QTest::mouseClick(page->closeButton(), Qt::LeftButton);
        QVERIFY(closed());
        notice.dismissible = false;
        page = qobject_cast<AppPopupFullScreen *>(present(notice));
        QVERIFY(!page->closeButton());
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(!closed());
        // Key_Enter is the keypad's key and differs from Key_Return, which closingACard() uses.
        // Both have to press the default button, even where Escape is ignored.
        QTest::keyClick(page, Qt::Key_Enter);
        QVERIFY(closed());
    }

    // A leading picture is the banner's thumbnail and the full screen's top picture.
    void leadingPictures()
    {
        servePicture(u"lead.png"_s);
        makeHost();
        AppPopupNotice notice = tst_app_popup_host_detail::makeNotice(AppPopupNotice::Layout::bannerTop);
        notice.imageURL = picture(u"lead.png"_s);
        notice.imagePosition = AppPopupNotice::ImagePosition::leading;
        auto *banner = qobject_cast<AppPopupBanner *>(present(notice));
        QVERIFY(banner->thumbnail() && !banner->accentDot());
        QCOMPARE(banner->thumbnail()->size(), QSize(44, 44));
        // The picture comes over HTTP, so the thumbnail exists with its final size before it has
        // an image, and only the image is waited for.
        QTRY_VERIFY(banner->thumbnail()->hasImage());

        notice.layout = AppPopupNotice::Layout::fullscreen;
        auto *page = qobject_cast<AppPopupFullScreen *>(present(notice));
        QVERIFY(page->topImage() && !page->backgroundImage());
        // The top picture takes 46% of the window's height: 640 × 0.46 = 294.4, rounded to 294.
        QCOMPARE(page->topImage()->height(), int(std::lround(640 * 0.46)));
        // The limit is optional and unset here; over a background picture the text is instead held
        // to 40% of the height, 640 × 0.40 = 256.
        QVERIFY(!page->textScroll()->maximumContentHeight());

        notice.imagePosition = AppPopupNotice::ImagePosition::background;
        page = qobject_cast<AppPopupFullScreen *>(present(notice));
        QVERIFY(!page->topImage() && page->backgroundImage());
        QCOMPARE(page->textScroll()->maximumContentHeight(), 640 * 0.40);
    }

    // Pictures that cannot be had: the form takes its plain shape.
    void failingPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The body is a good picture, so only the status can make this row fail. The next row is
        // the reverse: a good status and an image type over bytes that do not decode.
        QTest::newRow("404") << u"missing.png"_s << 404 << tst_app_popup_host_detail::picturePng();
        QTest::newRow("no picture") << u"text.png"_s << 200 << QByteArray("not a picture");
        // leftJustified() pads after the data, so the file still starts with a complete PNG and it
        // is the size that has to be refused.
        QTest::newRow("15 MiB") << u"huge.png"_s << 200 << tst_app_popup_host_detail::picturePng().leftJustified(15 * 1024 * 1024, '\0');
    }
    void failingPictures()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        f.server->route("GET", u"/pictures/"_s + name, FakeResponse::text(status, body, "image/png"));
        makeHost();
        AppPopupNotice notice = tst_app_popup_host_detail::makeNotice(AppPopupNotice::Layout::card);
        notice.imageURL = picture(name);
        notice.imagePosition = AppPopupNotice::ImagePosition::background;
        auto *card = qobject_cast<AppPopupCard *>(present(notice));
        // Until the answer is in, the card keeps room for its background picture; the height is
        // noted now, before the waits below run the event loop and let the failure arrive.
        QVERIFY(card->hasBackgroundImage());
        QVERIFY(card->surface()->showsBackground());
        const int before = card->height();
        // The long limit gives the 15 MiB body time to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(card->imageFailed(), 20000);
        QTRY_VERIFY(!card->surface()->showsBackground());
        QVERIFY(!card->hasImage());
        // The 150-point space goes, on the standard spring.
        QTRY_COMPARE(card->height(), m_host->formGeometry().height());
        QVERIFY(before - card->height() >= 150);
    }

    void bodies()
    {
        makeHost();
        AppPopupNotice notice = tst_app_popup_host_detail::makeNotice(AppPopupNotice::Layout::card);
        notice.body.clear();
        auto *card = qobject_cast<AppPopupCard *>(present(notice));
        // Without a body the text widget is not built at all, so the form has no empty gap; the
        // accessor returns null, here and on the banner.
        QVERIFY(!card->bodyScroll());
        notice.layout = AppPopupNotice::Layout::bannerTop;
        QVERIFY(!qobject_cast<AppPopupBanner *>(present(notice))->bodyText());

        notice.layout = AppPopupNotice::Layout::card;
        // About 1500 characters, far more than fits into 220 points, so the card has to stop
        // growing there and scroll.
        notice.body = u"A long body line that goes on and on. "_s.repeated(40);
        card = qobject_cast<AppPopupCard *>(present(notice));
        QVERIFY(card->bodyScroll());
        QCOMPARE(card->bodyScroll()->height(), 220);
        QTRY_VERIFY(card->bodyScroll()->scrolls());

        // Server texts are plain text, never markup.
        notice.title = u"<b>x</b>"_s;
        card = qobject_cast<AppPopupCard *>(present(notice));
        // A QLabel left on automatic detection would take this title for rich text and show a bold
        // x. The tags have to appear as typed, for screen readers too.
        QCOMPARE(card->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(card->titleLabel()->text(), u"<b>x</b>"_s);
        QCOMPARE(card->accessibleName(), u"<b>x</b>"_s);
        QCOMPARE(card->buttons()->buttons().first()->text(), u"Try it"_s);
    }

    void buttonOrderAndColours()
    {
        using Item = AppPopupNotice::ButtonItem;
        // The secondary button is given first on purpose. Primaries move to the front and keep
        // their own order, so Later, One, Two becomes One, Two, Later.
        AppPopupNotice notice = tst_app_popup_host_detail::makeNotice(
            AppPopupNotice::Layout::card, {{u"Later"_s, std::nullopt, false}, {u"One"_s, std::nullopt, true},
                                           {u"Two"_s, std::nullopt, true}});
        notice.accent = u"#34C759"_s;
        int closes = 0;
        // The buttons are made without a host; a counting callback takes the place of closing the
        // notice.
        AppPopupButtons twoPrimary(notice, [&closes] { ++closes; });
        QStringList order;
        for (AppPopupButton *button : twoPrimary.buttons())
            order << button->text();
        QCOMPARE(order, (QStringList{u"One"_s, u"Two"_s, u"Later"_s}));
        QCOMPARE(twoPrimary.buttons()[0]->fillColor(), QColor(0x34C759));
        QCOMPARE(twoPrimary.buttons()[1]->fillColor(), QColor(0x34C759));
        QCOMPARE(twoPrimary.buttons()[0]->textColor(), QColor(Qt::white));
        // The default is the first primary button after sorting, the one Return presses.
        QCOMPARE(twoPrimary.defaultButton()->text(), u"One"_s);
        kit_test::useLook(u"dark"_s);
        // The same buttons are asked again, so colours follow the look without a rebuild. The
        // expected dark fill is the accent moved a fifth of the way to white: for red, 52 + 0.2 ×
        // 203 = 92.6, which is 0x5D. On this lighter fill the text turns dark.
        QCOMPARE(twoPrimary.buttons()[0]->fillColor(), QColor(0x5DD27A));
        QCOMPARE(twoPrimary.buttons()[0]->textColor(), QColor(0x111111));
        kit_test::useLook(u"light"_s);

        notice.buttons = {Item{u"B"_s, std::nullopt, false}, Item{u"A"_s, std::nullopt, false}};
        AppPopupButtons secondary(notice, [&closes] { ++closes; });
        // With no primary among them, the first button as given becomes the default.
        QCOMPARE(secondary.defaultButton()->text(), u"B"_s);
        QColor faint = primaryTextColor().color();
        // A secondary button is filled with the text colour at 8% of that colour's own alpha, so a
        // translucent text colour stays in proportion.
        faint.setAlphaF(float(faint.alphaF() * 0.08));
        QCOMPARE(secondary.buttons()[1]->fillColor(), faint);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QVERIFY(secondary.handleKey(&enter));
        // One in total: building the buttons and reading their colours has closed nothing.
        QCOMPARE(closes, 1);

        // Every button closes first, then opens its link.
        OpenedURLs opened;
        QStringList steps;
        AppPopupButton linked(notice, Item{u"Open"_s, QUrl(u"https://x.example/a"_s), true}, false, [&] {
            steps << u"close"_s;
            // Checked inside the close callback, the one moment that shows the order: the link
            // must not have been opened yet. A QVERIFY here only leaves the lambda, but the
            // failure is still recorded.
            QVERIFY(opened.urls.isEmpty());
        });
        // The click lands on the widget's centre, so the button gets a real size although it is
        // not shown.
        linked.resize(200, 46);
        QTest::mouseClick(&linked, Qt::LeftButton);
        QCOMPARE(steps, QStringList{u"close"_s});
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(u"https://x.example/a"_s)});
        AppPopupButton plain(notice, Item{u"OK"_s, std::nullopt, true}, false, [&] { steps << u"close"_s; });
        plain.resize(200, 46);
        QTest::mouseClick(&plain, Qt::LeftButton);
        QCOMPARE(steps.size(), 2);
        // A button without a link only closes: there is a second step, but the list of opened
        // links stays at one.
        QCOMPARE(opened.urls.size(), 1);

        // Sizes, and a long title first shrinks then is cut.
        QCOMPARE(plain.sizeHint().height(), 46);
        AppPopupButton compact(notice, Item{u"OK"_s, std::nullopt, true}, true, {});
        QCOMPARE(compact.sizeHint().height(), 32);
        AppPopupButton longOne(notice, Item{u"A rather long button title that will not fit"_s, std::nullopt, true}, false, {});
        longOne.resize(160, 46);
        longOne.show();
        // The title is far too wide for 160 points, so the scale stops at its minimum, and the
        // text is then cut with an ellipsis, the character 0x2026.
        QCOMPARE(longOne.labelScale(), AppPopupButton::kMinimumScale);
        QVERIFY(longOne.text().endsWith(QChar(0x2026)));

        // A five-digit accent takes the theme's colours.
        notice.accent = u"#12345"_s;
        AppPopupButton themed(notice, Item{u"OK"_s, std::nullopt, true}, false, {});
        // An accent that cannot be read must not leave the button without colours, so both fill
        // and text fall back to the theme as a pair that stays legible together.
        QCOMPARE(themed.fillColor(), themeBrandColor().color());
        QCOMPARE(themed.textColor(), themeOnBrandColor().color());
    }

    // Pictures of the forms with and without pictures, dismissible or not, in both looks and languages.
    void looks_data() { kit_test::addLookAndLanguageRows(); }
    void looks()
    {
        const kit_test::RowLook look;
        // The column comes from addLookAndLanguageRows(), which fills the rows for this test.
        QFETCH(bool, chinese);
        servePicture(u"shot.png"_s);
        makeHost();
        struct Case {
            QString name;
            AppPopupNotice::Layout layout;
            // Empty means no picture at all; otherwise the value says where it goes.
            std::optional<AppPopupNotice::ImagePosition> image;
            bool dismissible;
            QString accent;
        };
        using L = AppPopupNotice::Layout;
        using P = AppPopupNotice::ImagePosition;
        const QList<Case> cases{
            {u"card-top"_s, L::card, P::top, true, u"#34C759"_s},
            {u"card-leading"_s, L::card, P::leading, false, {}},
            {u"card-background"_s, L::card, P::background, true, u"#1E90FF"_s},
            {u"card-plain"_s, L::card, std::nullopt, false, {}},
            {u"sheet-top"_s, L::sheetBottom, P::top, true, {}},
            {u"banner-thumbnail"_s, L::bannerTop, P::leading, true, u"#E5484D"_s},
            {u"banner-plain"_s, L::bannerTop, std::nullopt, false, {}},
            {u"fullscreen-top"_s, L::fullscreen, P::top, true, {}},
            {u"fullscreen-background"_s, L::fullscreen, P::background, false, u"#1E90FF"_s},
        };
        for (const Case &c : cases) {
            AppPopupNotice notice = tst_app_popup_host_detail::makeNotice(c.layout);
            // A notice's texts come from the server and are not translated by the app, so the
            // Chinese rows bring their own title, body and buttons.
            if (chinese) {
                notice.title = u"闪卡上线了"_s;
                notice.body = u"一键把任意一节课变成复习卡组，回家路上就能练。"_s;
                notice.buttons = {{u"试试看"_s, std::nullopt, true}, {u"以后再说"_s, std::nullopt, false}};
            }
            if (c.image) {
                notice.imageURL = picture(u"shot.png"_s);
                notice.imagePosition = *c.image;
            }
            notice.dismissible = c.dismissible;
            // An empty accent leaves the notice's own field unset, so the picture shows the
            // theme's colours.
            if (!c.accent.isEmpty())
                notice.accent = c.accent;
            QWidget *form = present(notice);
            if (c.image) {
                // Searched by type, because the forms keep their picture under different
                // accessors, such as thumbnail(), topImage() and backgroundImage().
                const QList<AppPopupImage *> images = form->findChildren<AppPopupImage *>();
                QVERIFY(!images.isEmpty());
                // Waits until the pictures have arrived and their loaders, where there are any,
                // are hidden; a grab before that would catch the loading state and differ from run
                // to run.
                QTRY_VERIFY(std::all_of(images.begin(), images.end(), [](AppPopupImage *i) {
                    return i->hasImage() && (!i->loader() || i->loader()->isHidden());
                }));
            }
            // The whole window is saved and not just the form, so placement and dimming over the
            // page can be seen too.
            saveWidgetPng(m_content.get(), u"app_popup-%1-%2"_s.arg(c.name, look.suffix()));
        }
    }
};

PELKO_TEST(AppPopupHostTest)
#include "tst_app_popup_host.moc"
