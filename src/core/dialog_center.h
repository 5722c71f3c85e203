#pragma once
#include "core/dialog_model.h"

#include <QObject>

namespace pelko {

// The application-wide dialog presenter (main thread). present() makes the model the current dialog at once and
// returns; the dialog host that draws it listens to currentDialogChanged and reports the user's pick through
// choose().
class DialogCenter : public QObject
{
    Q_OBJECT
public:
    static DialogCenter &shared();

    void present(DialogModel model);
    const std::optional<DialogModel> &currentDialog() const { return m_current; }
    // The user picked the action `actionId` of the current dialog: the dialog closes, then the action runs.
    // A pick for a dialog that is no longer current does nothing.
    void choose(const QUuid &dialogId, const QUuid &actionId);
    void dismiss();

Q_SIGNALS:
    void currentDialogChanged();

private:
    DialogCenter() = default;
    std::optional<DialogModel> m_current;
};

} // namespace pelko
