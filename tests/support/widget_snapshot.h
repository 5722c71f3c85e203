#pragma once
// Saves a widget's picture as a PNG in the build's test-artifacts folder, so a screen can be looked at after a run.
#include "support/test_environment.h"

#include <QWidget>

namespace pelko::test {

inline QString saveWidgetPng(QWidget *widget, const QString &name)
{
    const QString path = artifactsFolder() + u'/' + name + QStringLiteral(".png");
    widget->grab().save(path, "PNG");
    return path;
}

} // namespace pelko::test
