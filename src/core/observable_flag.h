#pragma once
// A Bool that views observe: setting the value it already holds tells nobody.
#include <QObject>

namespace pelko {

class ObservableFlag : public QObject
{
    Q_OBJECT
public:
    explicit ObservableFlag(QObject *parent = nullptr) : QObject(parent) {}

    bool value() const { return m_value; }
    void set(bool value)
    {
        if (m_value == value)
            return;
        m_value = value;
        Q_EMIT changed(value);
    }

Q_SIGNALS:
    void changed(bool value);

private:
    bool m_value = false;
};

} // namespace pelko
