#pragma once
// A screenshot attached to a feedback report: whatever picture the user gave, turned on this device into a small
// baseline JPEG (the only form ever sent) and a preview for its tile. Preparing decodes and encodes, so it runs on a
// worker thread; reading a picked file, up to 40 MiB, does as well.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUuid>
#include <QCoroTask>
#include <array>
#include <functional>
#include <optional>

namespace pelko {

struct FeedbackImage {
    QUuid id;
    QByteArray jpeg;
    QImage preview;

    // The budget of one screenshot's JPEG: ten stay under 2 MB before Base64.
    static constexpr qsizetype kMaxBytes = 194'560;
    // Longest sides tried, from the best down; a smaller image is never enlarged.
    static constexpr std::array<int, 3> kSides{1400, 1100, 800};
    static constexpr std::array<int, 4> kQualities{75, 60, 45, 32};
    static constexpr int kPreviewSide = 200;

    // Decodes `bytes` (any format Qt reads, and HEIF), upright as the file's orientation says, lays transparent
    // pixels on white and encodes the first of the sizes × qualities that fits `maxBytes`. Nothing for bytes that
    // are no image, an image too large to decode safely, or one that fits no attempt.
    static std::optional<FeedbackImage> prepare(const QByteArray &bytes, qsizetype maxBytes = kMaxBytes);
    // The same on a worker thread.
    static QCoro::Task<std::optional<FeedbackImage>> prepareInBackground(QByteArray bytes,
                                                                       qsizetype maxBytes = kMaxBytes);
};

// The largest file a screenshot is read from (40 MiB).
inline constexpr qint64 kFeedbackImageFileLimit = 41'943'040;

// The whole file, or nothing: a file whose size is above `limit` or that is not a regular file (a named pipe, a
// device) is not read at all, and one that turns out longer than `limit` while it is read (it grew) or cannot be
// read gives nothing as well.
std::optional<QByteArray> readFeedbackImageFile(const QString &path, qint64 limit = kFeedbackImageFileLimit);

// One picture of an import run: asynchronous, yields the bytes or nothing.
using FeedbackImageSource = std::function<QCoro::Task<std::optional<QByteArray>>()>;
// A picked or pasted file, read on a worker thread.
FeedbackImageSource feedbackFileSource(const QString &path);
// Bytes at hand (pasted image data).
FeedbackImageSource feedbackBytesSource(const QByteArray &bytes);

} // namespace pelko
