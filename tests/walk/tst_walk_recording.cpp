// A recording made in the signed-in window as a user makes one, with the scripted microphone and live engine: the
// toolbar's record button opens the recording page, Start Recording asks "Before You Record" first, and agreeing
// starts it. The walk looks at every screen of the recording on its way: the page while lines arrive in its live
// caption list, the toolbar's Pause and Resume, the sidebar's card of the recording from another page (its own
// pause and resume), "End this recording?" asked by the card's stop (checked, then cancelled, the keyboard given
// back to the stop) and asked again by the toolbar's End, which ends and summarises the recording.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/recording_toolbar_buttons.h"
#include "app/root_view.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "model/route.h"
#include "recording/recording_controller.h"
#include "support/fake_audio_input.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/live_scroll_view.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/sidebar_recording_card.h"
#include "ui/sidebar/support/sidebar_row_button.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <memory>
#include <numbers>

using namespace Qt::StringLiterals;

namespace pelko::tst_walk_recording_detail {

using test::Size;
using test::WalkWindow;
using Phase = RecordingController::Phase;

// What the speaker says, a line every eight seconds of sound: more than the 45 seconds and the few words below
// which ending a recording offers no summary.
const QStringList &sentences()
{
    static const QStringList lines{
        u"Good morning, today we look at how light bends as it passes from air into glass."_s,
        u"The angle it leaves at depends on the speed of light in each of the two materials."_s,
        u"Snell's law writes that down as a ratio of the sines of the two angles."_s,
        u"光从空气进入玻璃时会发生折射，这就是透镜成像的原理。"_s,
        u"A lens uses that bending to bring rays from one point together again."_s,
        u"Next week we take the same idea to mirrors, prisms and the human eye."_s,
        u"Please read the chapter on thin lenses before the lab on Thursday."_s,
    };
    return lines;
}
constexpr double kSecondsPerLine = 8.0;

// `seconds` of a quiet tone in the capture format (16 kHz mono, 16-bit), as a microphone hears a voice.
QByteArray tone(double seconds, qint64 firstFrame)
{
    const qint64 frames = qint64(seconds * 16000);
    QByteArray raw(int(frames * 2), Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(raw.data());
    for (qint64 i = 0; i < frames; ++i)
        samples[i] = qint16(3000 * std::sin(2 * std::numbers::pi * 220 * double(firstFrame + i) / 16000));
    return raw;
}

// The button of a dialog card whose text is `text`.
QAbstractButton *cardButton(QWidget *card, const QString &text)
{
    if (!card)
        return nullptr;
    for (QAbstractButton *button : card->findChildren<QAbstractButton *>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

class RecordingWalk
{
public:
    RecordingWalk(WalkWindow &walk, QList<Size> sizes) : m_walk(walk), m_sizes(std::move(sizes)) {}

    std::shared_ptr<test::ScriptedEngineFactory> factory = std::make_shared<test::ScriptedEngineFactory>();
    // The microphone the recorder opened last (it owns it).
    test::FakeAudioInput *microphone = nullptr;

    RootView *root() const { return m_walk.root(); }
    RecordingController &recorder() const { return m_walk.app().recorder(); }

    // The screen as it is now at each of the walk's sizes, ending at the first.
    void visitAtSizes(const QString &trail)
    {
        for (const Size size : m_sizes) {
            m_walk.resize(size);
            m_walk.visit(trail);
        }
        m_walk.resize(m_sizes.first());
    }

    // Sound for one line, the engine's live text while it is spoken, then the line itself.
    void speak(int line)
    {
        const double start = line * kSecondsPerLine;
        if (microphone)
            microphone->deliver(tone(kSecondsPerLine, qint64(start * 16000)));
        LiveTranscriber *made = factory->made.empty() ? nullptr : factory->made.back().get();
        const QString text = sentences().at(line);
        // The account's cloud engine, or the device's.
        const auto say = [&](auto *engine) {
            engine->sendVolatile(text.left(text.size() / 2));
            m_walk.settle(0.2);
            engine->sendFinal(text, start + 0.4, start + kSecondsPerLine - 0.4);
            m_walk.settle(0.2);
        };
        if (auto *cloud = dynamic_cast<test::ScriptedCloudEngine *>(made))
            say(cloud);
        else if (auto *device = dynamic_cast<test::ScriptedEngine *>(made))
            say(device);
        else
            m_walk.note(u"recording"_s, u"no live engine to speak through"_s);
    }

    // The live caption list's lines now.
    qsizetype shownLines(RecordingWorkspaceView *workspace) const
    {
        return workspace && workspace->liveScroll() ? workspace->liveScroll()->rowIDs().size() : 0;
    }

    // "End this recording?" in front, as the user reads it: its title and its two choices.
    QWidget *endQuestion(const QString &trail)
    {
        if (!m_walk.settleUntil([this] { return m_walk.dialogCard() != nullptr; })) {
            m_walk.note(trail, u"no question came up"_s);
            return nullptr;
        }
        const std::optional<DialogModel> &shown = DialogCenter::shared().current();
        if (!shown || shown->title != appLocalized(u"结束这段录音？"_s))
            m_walk.note(trail, u"the question asked is \"%1\", not whether to end the recording"_s
                                   .arg(shown ? shown->title : QString()));
        visitAtSizes(trail);
        return m_walk.dialogCard();
    }

    void walk()
    {
        QWidget *window = m_walk.window();
        m_walk.resize(m_sizes.first());
        m_walk.activate(window);

        // The toolbar's record button opens the recording page.
        auto *record = root()->findChild<QAbstractButton *>(u"recordButton"_s);
        m_walk.click(record, u"toolbar > record"_s);
        RecordingWorkspaceView *workspace = root()->findChild<RecordingWorkspaceView *>();
        if (!workspace || !workspace->isVisible()) {
            m_walk.note(u"toolbar > record"_s, u"the recording page did not open"_s);
            return;
        }
        visitAtSizes(u"recording page"_s);

        // Start Recording asks for consent first; agreeing starts the recording.
        m_walk.click(workspace->startButton(), u"recording page > Start Recording"_s);
        const QString consentTrail = u"recording page > Start Recording > Before You Record"_s;
        if (!m_walk.settleUntil([this] { return m_walk.dialogCard() != nullptr; })) {
            m_walk.note(consentTrail, u"Start Recording asked nothing"_s);
            return;
        }
        visitAtSizes(consentTrail);
        QAbstractButton *agree = cardButton(m_walk.dialogCard(), bilingualText(u"同意并开始录音"_s, u"Agree and Start Recording"_s));
        if (!agree) {
            m_walk.note(consentTrail, u"no Agree and Start Recording"_s);
            return;
        }
        m_walk.click(agree, consentTrail + u" > Agree"_s);
        if (!m_walk.settleUntil([this] { return recorder().phase() == Phase::recording; })) {
            m_walk.note(consentTrail + u" > Agree"_s, u"the recording did not start"_s);
            return;
        }
        m_walk.visit(u"recording, nothing said yet"_s);

        // Lines arrive in the live caption list while the toolbar's clock runs.
        const qsizetype before = shownLines(workspace);
        for (int line = 0; line < sentences().size(); ++line) {
            speak(line);
            if (line == 0)
                m_walk.visit(u"recording, the first line"_s);
        }
        if (!m_walk.settleUntil([&] { return shownLines(workspace) >= before + sentences().size(); }))
            m_walk.note(u"recording"_s, u"the live caption list shows %1 lines of %2 spoken"_s
                                             .arg(shownLines(workspace) - before)
                                             .arg(sentences().size()));
        m_walk.settleUntil([this] { return recorder().elapsed() >= sentences().size() * kSecondsPerLine - 1; });
        visitAtSizes(u"recording, lines arriving"_s);

        // The toolbar's Pause, then Resume.
        RecordingToolbarButtons *live = root()->findChild<RecordingToolbarButtons *>();
        if (!live || !live->isVisible()) {
            m_walk.note(u"recording"_s, u"the toolbar shows no Pause and End"_s);
            return;
        }
        m_walk.click(live->pauseButton(), u"toolbar > Pause"_s);
        if (!m_walk.settleUntil([this] { return recorder().phase() == Phase::paused; }))
            m_walk.note(u"toolbar > Pause"_s, u"the recording did not pause"_s);
        visitAtSizes(u"toolbar > Pause"_s);
        m_walk.click(live->pauseButton(), u"toolbar > Resume"_s);
        if (!m_walk.settleUntil([this] { return recorder().phase() == Phase::recording; }))
            m_walk.note(u"toolbar > Resume"_s, u"the recording did not resume"_s);
        m_walk.visit(u"toolbar > Resume"_s);

        // Another page: the sidebar's card stands for the recording.
        auto *sidebar = root()->findChild<AppSidebar *>();
        m_walk.click(sidebar ? sidebar->homeRow() : nullptr, u"sidebar > Home"_s);
        SidebarRecordingCard *card = root()->findChild<SidebarRecordingCard *>();
        if (!card || !card->isVisible()) {
            m_walk.note(u"sidebar > Home"_s, u"the sidebar shows no card of the recording"_s);
            return;
        }
        visitAtSizes(u"Home, the sidebar's live card"_s);
        m_walk.click(card->pauseButton(), u"live card > Pause"_s);
        if (!m_walk.settleUntil([this] { return recorder().phase() == Phase::paused; }))
            m_walk.note(u"live card > Pause"_s, u"the recording did not pause"_s);
        visitAtSizes(u"live card > Pause"_s);
        m_walk.click(card->pauseButton(), u"live card > Resume"_s);
        if (!m_walk.settleUntil([this] { return recorder().phase() == Phase::recording; }))
            m_walk.note(u"live card > Resume"_s, u"the recording did not resume"_s);
        m_walk.visit(u"live card > Resume"_s);

        // The card's stop asks; going on keeps recording and gives the keyboard back to the stop.
        const QPointer<QAbstractButton> stop = card->stopButton();
        stop->setFocus(Qt::TabFocusReason);
        m_walk.click(stop, u"live card > End"_s);
        QWidget *question = endQuestion(u"live card > End > End this recording?"_s);
        if (!question)
            return;
        QAbstractButton *goOn = cardButton(question, appLocalized(u"继续录音"_s));
        if (!goOn) {
            m_walk.note(u"live card > End > End this recording?"_s, u"no Continue Recording"_s);
            return;
        }
        m_walk.click(goOn, u"End this recording? > Continue Recording"_s);
        if (!m_walk.settleUntil([this] { return !m_walk.dialogCard() && !DialogCenter::shared().current(); }))
            m_walk.note(u"End this recording? > Continue Recording"_s, u"the question stayed"_s);
        if (recorder().phase() != Phase::recording)
            m_walk.note(u"End this recording? > Continue Recording"_s, u"the recording did not go on"_s);
        if (stop && QApplication::focusWidget() != stop)
            m_walk.note(u"End this recording? > Continue Recording"_s,
                        u"the focus went to %1, not back to the card's stop"_s.arg(test::describeWidget(QApplication::focusWidget())));
        m_walk.visit(u"End this recording? > Continue Recording"_s);

        // Back on the recording page by the card; the toolbar's End ends and summarises it.
        m_walk.click(card->returnButton(), u"live card > back to the recording"_s);
        visitAtSizes(u"live card > back to the recording"_s);
        live = root()->findChild<RecordingToolbarButtons *>();
        m_walk.click(live ? live->stopButton() : nullptr, u"toolbar > End"_s);
        question = endQuestion(u"toolbar > End > End this recording?"_s);
        if (!question)
            return;
        QAbstractButton *end = WalkWindow::defaultButton(question);
        if (!end || end->text() != appLocalized(u"结束并生成 AI 总结"_s)) {
            m_walk.note(u"toolbar > End > End this recording?"_s, u"its default is not End and Summarize"_s);
            return;
        }
        m_walk.click(end, u"End this recording? > End and Summarize"_s);
        if (!m_walk.settleUntil([this] { return !recorder().isActive() && recorder().phase() != Phase::stopping; }))
            m_walk.note(u"End this recording? > End and Summarize"_s, u"the recording did not end"_s);
        visitAtSizes(u"End this recording? > End and Summarize"_s);
    }

private:
    WalkWindow &m_walk;
    QList<Size> m_sizes;
};

} // namespace pelko::tst_walk_recording_detail

class WalkRecordingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordingScreens_data()
    {
        using pelko::test::Look;
        QTest::addColumn<int>("look");
        QTest::addColumn<bool>("smallSizes");
        const QList<Look> looks = Look::all();
        // Light in English at each size; dark in Chinese at the large one.
        QTest::newRow(qPrintable(looks.at(0).name())) << 0 << true;
        QTest::newRow(qPrintable(looks.at(3).name())) << 3 << false;
    }

    void recordingScreens()
    {
        using namespace pelko;
        using namespace pelko::tst_walk_recording_detail;
        QFETCH(int, look);
        QFETCH(bool, smallSizes);
        const QList<test::Size> sizes = smallSizes ? QList<test::Size>{test::Size::large, test::Size::compact, test::Size::smallest}
                                                   : QList<test::Size>{test::Size::large};
        WalkWindow walk(test::WalkAccount::signedIn, test::Look::all().at(look));
        RecordingWalk recording(walk, sizes);
        walk.start([&recording](PelkoApp &app) {
            app.setRecorderPartsForTesting({[&recording] {
                                                auto input = std::make_unique<test::FakeAudioInput>();
                                                recording.microphone = input.get();
                                                return input;
                                            },
                                            recording.factory});
        });
        QVERIFY(!QTest::currentTestFailed());
        recording.walk();
        if (walk.app().recorder().isActive())
            walk.app().recorder().reset();
        walk.closeWindows();
        walk.verifyClean();
    }
};

PELKO_TEST(WalkRecordingTest)
#include "tst_walk_recording.moc"
