/*
 * Settings writes, a category change, new counts and recounts all end in sync, which compares the
 * chip that should be shown with the one on show and keeps, replaces or removes it. accept and
 * dismiss leave the chip alone: they clear the stored suggestion and rely on the settings signal
 * to bring sync back. One animation serves fading in and fading out, with m_leaving telling which
 * chip it drives, so finishFade has to settle one fade before the next begins.
 */
#include "ui/courses/course_suggestion_slot.h"

#include "core/bilingual_text.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "platform/reduce_motion.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {


CourseSuggestionSlot::CourseSuggestionSlot(MeetingProject *project, LibraryStore *context,
                                           std::optional<Counts> counts, ChipFactory chip, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_context(context)
    , m_key(project ? CourseAutoFile::suggestedCourseKey(project->id()) : QString())
    , m_counts(std::move(counts))
    , m_factory(std::move(chip))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_fade = new SpringAnimation(this);
    m_fade->setSpring(standardSpring());
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Through the chip's own controls: each already draws through an effect of its own.
        if (QWidget *chip = m_leaving ? m_leaving.data() : m_chip.data())
            setPartsLook(chip, value.toReal());
    });
    connect(m_fade, &QAbstractAnimation::finished, this, &CourseSuggestionSlot::finishFade);
    // The part shared by all suggestion keys is cut from a key built for the null id, up to and
    // including the last dot: "autoFile.suggest.<id>" gives "autoFile.suggest.". A UUID's text
    // holds no dot, so the cut falls right before it.
    const QString anyRecording = CourseAutoFile::suggestedCourseKey(QUuid());
    m_suggestionPrefix = anyRecording.left(anyRecording.lastIndexOf(u'.') + 1);
    connect(&Settings::standard(), &Settings::valueChanged, this, [this](const QString &key) {
        // The recording's own key can bring or remove the chip and is followed at once. Another
        // recording's key can only change the number on a chip already shown, so it waits for the
        // recount.
        if (key == m_key)
            sync();
        else if (m_chip && key.startsWith(m_suggestionPrefix))
            scheduleRecount();
    });
    if (project) {
        connect(project, &StoredRecord::changed, this, [this](int property) {
            if (property == int(MeetingProject::Property::categoryID))
                sync();
        });
    }
    // The slot is not visible yet, so moves() is false and a chip made here stands at its full
    // look without a fade.
    sync();
}

QString CourseSuggestionSlot::suggested() const
{
    if (m_key.isEmpty())
        return {};
    return Settings::standard().stringValue(m_key).value_or(QString());
}

void CourseSuggestionSlot::setCounts(std::optional<Counts> counts)
{
    m_counts = std::move(counts);
    sync();
}

qint64 CourseSuggestionSlot::count(const QString &course) const
{
    qint64 found = 0;
    // A number passed in wins over asking the library. A course missing from those numbers is
    // looked up rather than taken as 0.
    if (m_counts && m_counts->contains(course))
        found = m_counts->value(course);
    else if (m_context)
        found = CourseAutoFile::recordingsSuggested(course, *m_context).size();
    // However few are counted, this recording is one.
    return found >= 2 ? found : 1;
}

void CourseSuggestionSlot::sync()
{
    const QString course = suggested();
    if (course.isEmpty() || !m_project || m_project->categoryID()) {
        removeChip(true);
        return;
    }
    const qint64 shown = count(course);
    // Without this check a recount that finds the same number would replace the chip and emit
    // chipChanged for nothing.
    if (m_chip && m_chipCourse == course && m_chipCount == shown)
        return;
    // A chip made anew for a new count or course takes the old one's place without a fade.
    const bool appearing = !m_chip;
    // Replacing a chip emits chipChanged here for the old one and again at the end for the new
    // one. With no factory, or one that returns null, the slot stays empty.
    removeChip(false);
    if (!m_factory)
        return;
    m_chip = m_factory(course, shown, [this] { accept(); }, [this] { dismiss(); });
    if (!m_chip)
        return;
    m_chipCourse = course;
    m_chipCount = shown;
    // With no chip on show, removeChip returned before settling anything, so a chip still fading
    // out from an earlier removal is let go here. The new chip gets its full look too, which a
    // fade-in then sets back to 0.
    finishFade();
    layout()->addWidget(m_chip);
    m_chip->show();
    if (appearing && moves()) {
        setPartsLook(m_chip, 0);
        m_fade->animate(0.0, 1.0);
    }
    Q_EMIT chipChanged();
}

bool CourseSuggestionSlot::moves() const
{
    return !ReduceMotion::shared().isOn() && isVisible();
}

void CourseSuggestionSlot::finishFade()
{
    // Called both when a fade has ended by itself and to cut a running one short; either way no
    // chip stays half faded.
    if (m_fade->state() == QAbstractAnimation::Running)
        m_fade->stop();
    if (m_leaving) {
        m_leaving->hide();
        m_leaving->deleteLater();
    }
    m_leaving = nullptr;
    if (m_chip)
        setPartsLook(m_chip, 1);
}

void CourseSuggestionSlot::scheduleRecount()
{
    // Suggestions are often written many at a time (an undo, a library scan): one count after them is enough.
    m_recount.schedule();
}

void CourseSuggestionSlot::removeChip(bool animated)
{
    if (!m_chip)
        return;
    // A chip still fading in jumps to its full look, because the fade-out below starts from 1
    // whatever it had reached.
    finishFade();
    if (animated && moves()) {
        // The chip keeps its place while it fades out, taking no more clicks, and goes once it is gone.
        m_leaving = m_chip;
        m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_fade->animate(1.0, 0.0);
    } else {
        // The chip may be in the middle of its own click.
        m_chip->hide();
        // Detaching takes the chip out of the layout now rather than at its deferred deletion.
        m_chip->setParent(nullptr);
        m_chip->deleteLater();
    }
    // Cleared even while the old chip is still fading on screen, so chip() reports none and sync
    // can already make another.
    m_chip = nullptr;
    m_chipCourse.clear();
    m_chipCount = 0;
    Q_EMIT chipChanged();
}

void CourseSuggestionSlot::accept()
{
    if (!m_project || !m_context)
        return;
    const QUuid id = m_project->id();
    // Read before the suggestion is cleared below, since undo needs the name later.
    const QString course = suggested();
    const std::optional<CourseAutoFile::Acceptance> acceptance =
        CourseAutoFile::acceptSuggestedCourse(*m_project, *m_context);
    // Runs before the result is checked, so the suggestion is cleared even when nothing was
    // accepted; only the toast is left out then.
    CourseAutoFile::setSuggestedCourse(std::nullopt, id);
    if (!acceptance)
        return;

    const QString &name = acceptance->folderName;
    // The text follows how many recordings were filed, not whether the folder is new.
    const QString message = acceptance->recordings.size() >= 2
                                ? bilingualText(u"已新建「"_s + name + u"」"_s, LocalizedText(u"Created %@"_s, {name}))
                                : bilingualText(u"已放进「"_s + name + u"」"_s, LocalizedText(u"Added to %@"_s, {name}));
    // The toast can outlive this slot, so its undo captures guarded pointers and the course name
    // instead of `this`.
    const QList<QPointer<MeetingProject>> filed = acceptance->recordings;
    const QPointer<LibraryStore> store = m_context;
    SnackbarCenter::shared().show(
        message,
        [filed, course, store] {
            if (store)
                CourseAutoFile::undoAcceptance(filed, course, *store);
        },
        kToastSeconds);
}

void CourseSuggestionSlot::dismiss()
{
    if (!m_project)
        return;
    const QUuid id = m_project->id();
    CourseAutoFile::dismissSuggestion(id);
    CourseAutoFile::setSuggestedCourse(std::nullopt, id);
}

} // namespace pelko
