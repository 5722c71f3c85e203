#pragma once
// Where a sign-in stands: choosing a method, typing the address, or typing the code. A host that shows the sign-in
// view inside its own flow (the onboarding) keeps one of these and moves it back from its own controls; every back
// move raises `backCount`, which the view watches to clear its message.
#include <QObject>

namespace pelko {

class SignInFlow : public QObject
{
    Q_OBJECT
public:
    enum class Step { choose, email, code };
    Q_ENUM(Step)

    explicit SignInFlow(QObject *parent = nullptr) : QObject(parent) {}

    Step step() const { return m_step; }
    // A forward move; announced only when the step changes.
    void setStep(Step step);
    int backCount() const { return m_backCount; }
    // Moves to `to` and counts one back move, even when the step stays.
    void goBack(Step to);

Q_SIGNALS:
    void stepChanged(pelko::SignInFlow::Step step);
    void backCountChanged(int backCount);

private:
    Step m_step = Step::choose;
    int m_backCount = 0;
};

} // namespace pelko
