#pragma once
// What the timetable editor and course folder offer tests share: the course filing fixture (a library and the
// user defaults in files of a temporary folder, the manual clock, the fake maker's server, the shared timetable
// store switched to one user) with an offer of their own, and the toast on show, taken down after each test.
#include "core/snackbar_center.h"
#include "courses/courses_fixture.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_editor_model.h"

#include <memory>

namespace pelko::test {

struct TimetableEditorFixture : CoursesFixture {
    std::unique_ptr<TimetableCategoryOffer> offer;

    void setUp()
    {
        CoursesFixture::setUp();
        offer = std::make_unique<TimetableCategoryOffer>();
    }
    void tearDown()
    {
        if (toast())
            SnackbarCenter::shared().dismiss(toast()->id);
        offer.reset();
        CoursesFixture::tearDown();
    }

    // A spring term from 16 February to 10 July 2026 with these courses.
    static Timetable term(const QList<TimetableCourse> &courses)
    {
        Timetable made;
        made.id = QUuid::createUuid();
        made.name = QStringLiteral("Spring");
        made.termStart = at(QDate(2026, 2, 16), 0, 0);
        made.termEnd = at(QDate(2026, 7, 10), 0, 0);
        made.courses = courses;
        return made;
    }

    static const std::optional<SnackbarCenter::Item> &toast() { return SnackbarCenter::shared().current(); }

    // The editor's services: this fixture's offer and library.
    TimetableEditorServices services()
    {
        TimetableEditorServices made;
        made.offer = offer.get();
        made.context = [this] { return store.get(); };
        return made;
    }
};

} // namespace pelko::test
