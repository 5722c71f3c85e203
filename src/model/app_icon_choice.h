#pragma once
// The application icons: one per colour theme, with the same id, whose name is also the theme's display name.
#include <QList>
#include <QString>
#include <QStringView>

namespace pelko {

struct AppIconChoice {
    QString id;
    QString name;

    bool operator==(const AppIconChoice &) const = default;

    // In the order of the theme catalogue; the first one is the default.
    static const QList<AppIconChoice> &all();
    // The entry with this id; the default entry when there is none.
    static const AppIconChoice &choice(QStringView id);
};

} // namespace pelko
