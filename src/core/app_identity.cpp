/*
 * Sets Qt's process-wide application names, which later lookups of standard folders are built
 * from.
 */
#include "core/app_identity.h"

#include <QCoreApplication>

namespace pelko {

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setOrganizationDomain(QStringLiteral("pelko.app"));
    QCoreApplication::setApplicationName(QStringLiteral("Pelko"));
}

} // namespace pelko
