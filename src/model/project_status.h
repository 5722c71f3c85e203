#pragma once
// Where a project stands in its life.
#include "model/raw_enum.h"

namespace pelko {

enum class ProjectStatusCase : quint8 {
    imported, extracting, transcribing, analyzing, completed, failed, recording, paused, interrupted, handedOff
};

class ProjectStatus : public RawEnum<ProjectStatus, ProjectStatusCase, 10>
{
public:
    using enum ProjectStatusCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 10> kRawValues{
        u"imported", u"extracting", u"transcribing", u"analyzing", u"completed",
        u"failed",   u"recording",  u"paused",       u"interrupted", u"handedOff"};

    // An interrupted recording reads like a paused one.
    QString title() const;
    bool isProcessing() const { return value() == extracting || value() == transcribing || value() == analyzing; }
    // Recording or paused by the user; an interrupted recording is neither.
    bool isRecordingOrPaused() const { return value() == recording || value() == paused; }
};

} // namespace pelko
