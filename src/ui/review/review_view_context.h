#pragma once
// What the review area's views read and call: the review store of the signed-in account, the generator whose
// running marks and failures they show, the shared presentation state and the library the set menu regenerates
// from. The shell fills it once; the views keep it by value.
namespace pelko {

class LibraryStore;
class ReviewGenerator;
class ReviewStore;
class ReviewTranslator;
class ReviewUI;

struct ReviewViewContext {
    ReviewStore *store = nullptr;
    ReviewGenerator *generator = nullptr;
    ReviewUI *ui = nullptr;
    LibraryStore *library = nullptr;
    // Shows the sets' texts in another language; without it the study views show the sets as written.
    ReviewTranslator *translator = nullptr;
};

} // namespace pelko
