#pragma once
// The upload page's view of the app's router.
#include "ui/upload/upload_page_router.h"

namespace pelko {

class AppRouter;

class AppUploadRouter final : public UploadPageRouter
{
    Q_OBJECT
public:
    explicit AppUploadRouter(AppRouter &router, QObject *parent = nullptr);

    void goBack() override;
    void openDetail(const QUuid &projectID) override;
    bool startsWithPaste() const override;
    void setStartsWithPaste(bool paste) override;

private:
    AppRouter &m_router;
};

} // namespace pelko
