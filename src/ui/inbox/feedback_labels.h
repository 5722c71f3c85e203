#pragma once
// What a feedback report says about where it came from, and whether the clipboard holds a picture to attach.
#include <QString>

class QMimeData;

namespace pelko {

// This build's version text and build number: "2.3.1 (140)", "1.0" standing in for an empty version, the build in
// brackets only when there is one; at most 40 characters.
QString feedbackAppVersion();
QString feedbackAppVersion(const QString &version, const QString &build);
// The distribution's name and version ("Debian GNU/Linux 12 (bookworm)"), at most 40 characters.
QString feedbackOSVersion();

// Whether the clipboard holds an image to paste as a screenshot.
bool pasteboardHasImage();
// The same test on given contents: local files count by their type alone (a copied PDF is no picture, a copied PNG
// is); otherwise an image format must come before the first text format, or stand without one, since an
// application that offers text first means the text.
bool pasteboardHasImage(const QMimeData *data);

} // namespace pelko
