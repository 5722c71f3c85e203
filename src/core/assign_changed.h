#pragma once
// The setter of an observed value: stores it and emits the owner's change signal, only when it differs.

namespace pelko {

template<typename Owner, typename T, typename Signal>
void assignChanged(Owner *owner, T &member, const T &value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    (owner->*signal)();
}

} // namespace pelko
