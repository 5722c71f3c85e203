#pragma once
// Deleting a review set: it goes at once, without a question, and a toast offers Undo for six seconds.
namespace pelko {

struct ReviewSet;
class ReviewStore;

inline constexpr double kDeleteUndoSeconds = 6;

// Removes the set and its progress from `store` and shows "Deleted “title”" with Undo, replacing any toast. Undo
// stores the set again and then, only when it had progress, that progress, reported to sync as a change that does
// not hurry a run. Undo does nothing once the store belongs to another account.
void deleteReviewSetWithUndo(ReviewStore &store, const ReviewSet &set);

} // namespace pelko
