#pragma once
// What the upload page reads and writes of the app's router: going back, opening a new project's page and the
// request to open the page in paste mode.
#include <QObject>
#include <QUuid>

namespace pelko {

class UploadPageRouter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Back one page, or to the library when there is nothing to go back to.
    virtual void goBack() = 0;
    virtual void openDetail(const QUuid &projectID) = 0;
    virtual bool startsWithPaste() const = 0;
    virtual void setStartsWithPaste(bool paste) = 0;

Q_SIGNALS:
    void startsWithPasteChanged();
    // The user asked for the page in that mode while it may already be shown.
    void modeRequested(bool paste);
};

} // namespace pelko
