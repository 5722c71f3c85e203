#pragma once
// The recording page's view of the app router: the find-in-page query and the next-match counter.
#include "ui/recording/recording_workspace_view.h"

namespace pelko {

class AppRouter;

class WorkspacePageRouter final : public RecordingPageRouter
{
    Q_OBJECT
public:
    explicit WorkspacePageRouter(AppRouter &router, QObject *parent = nullptr);

    QString pageQuery() const override;
    void setPageQuery(const QString &query) override;
    int pageSearchAdvance() const override;

private:
    AppRouter &m_router;
};

} // namespace pelko
