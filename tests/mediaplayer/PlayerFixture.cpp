/*
 * Implements the test helpers: MakeClip runs ffmpeg to build a test clip, ServeUntil checks a
 * condition in 10 ms slices of ServeFor's event loop, and WriteFakePlayer writes a shell script
 * named mplayer.
 */
#include "PlayerFixture.h"

#include <filesystem>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace zkt::test {

std::string MakeClip(const std::string& Dir, const std::string& Name,
                     const std::vector<std::string>& Extra)
{
    const std::string path = Dir + "/" + Name;
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10",
                     "-t", "3", "-g", "1", "-c:v", "mpeg4"};
    for (const std::string& e : Extra)
        args << QString::fromStdString(e);
    args << QString::fromStdString(path);
    QProcess ffmpeg;
    // Merged channels let readAll carry ffmpeg's error output into the failure message.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start("ffmpeg", args);
    // A two-minute timeout leaves done false and fails the expectation, but the path is still
    // returned.
    const bool done = ffmpeg.waitForFinished(120000);
    EXPECT_TRUE(done && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0)
        << "ffmpeg failed: " << ffmpeg.errorString().toStdString() << "\n"
        << ffmpeg.readAll().toStdString();
    return path;
}

bool ServeUntil(const std::function<bool()>& Done, int TimeoutMs)
{
    const QDeadlineTimer deadline(TimeoutMs);
    while (!Done()) {
        if (deadline.hasExpired())
            return false;
        // The deadline is checked only between slices, so a wait may overrun TimeoutMs by about
        // one slice.
        ServeFor(10);
    }
    return true;
}

void ServeFor(int Ms)
{
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void WriteFakePlayer(const std::string& Dir, const std::string& Body)
{
    const std::string path = Dir + "/mplayer";
    WriteFileBytes(path, "#!/bin/sh\n" + Body + "\n");
    // owner_all sets exactly owner read, write and execute, so the script can be run.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace zkt::test
