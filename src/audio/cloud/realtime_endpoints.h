#pragma once
// The realtime websocket endpoints of the outside transcription providers, as they document them. Tests redirect
// the engines to a local server instead (CloudWebSocketTranscriberBase::redirectForTesting).

namespace pelko {

inline constexpr auto kSonioxRealtimeURL = "wss://stt-rt.soniox.com/transcribe-websocket";
inline constexpr auto kDeepgramListenURL = "wss://api.deepgram.com/v1/listen";
inline constexpr auto kMistralRealtimeURL = "wss://api.mistral.ai/v1/audio/transcriptions/realtime";

} // namespace pelko
