#pragma once
// The wipes of deleted accounts' local content that still have to run, saved in the user defaults under
// "localWipe.pending" as the JSON array of their plans, each an object with the account's "userID".
#include <QString>

namespace pelko {

class LocalWipe
{
public:
    static inline const QString kPendingKey = QStringLiteral("localWipe.pending");

    // Removes every pending plan of the user; the list is written again only when one matched. Nothing else in
    // the list is touched, and a list that does not read is left alone.
    static void dropPending(const QString &userID);
};

} // namespace pelko
