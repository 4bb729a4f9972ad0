#pragma once
// Helpers of the media player tests: clips made by ffmpeg, bounded waits that serve the event
// loop, and fake player programs.

#include <functional>
#include <string>
#include <vector>

namespace zkt::test {

// Bounds of every wait on the real player; generous, for a loaded machine.
constexpr int PlayerTimeoutMs = 20000;

// Makes a 3 s 160x120 test clip at 10 frames per second, every frame a key frame, so seeks land
// exactly; Extra goes before the output name (a start offset, say). Fails the test when ffmpeg does.
std::string MakeClip(const std::string& Dir, const std::string& Name,
                     const std::vector<std::string>& Extra = {});

// Serves the event loop until Done holds or TimeoutMs passes; returns Done().
bool ServeUntil(const std::function<bool()>& Done, int TimeoutMs = PlayerTimeoutMs);
void ServeFor(int Ms);

// Writes an executable shell script named "mplayer" into Dir.
void WriteFakePlayer(const std::string& Dir, const std::string& Body);

}  // namespace zkt::test
