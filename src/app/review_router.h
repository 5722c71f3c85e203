#pragma once
// The review area's way to the window's pages: the shared router of the moment, looked up again at every request,
// so a request made while a window closes or opens finds the router that is there when it runs.
#include "ui/review/review_ui.h"

namespace pelko {

class ReviewRouter final : public ReviewUI::Router
{
public:
    void showSet(const QUuid &setID) override;
    void showRecording(const QUuid &recordingID) override;
    void setPageQuery(const QString &query) override;

    // Answers a router while the shared one exists, none otherwise.
    static ReviewUI::RouterLookup sharedLookup();
};

} // namespace pelko
