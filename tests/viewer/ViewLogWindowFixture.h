#pragma once
// The fixture of the main window's tests: a settings file of their own, a scripted prompter, a
// log of two runs of 12 s whose first run bottoms the fork twice (also with a video for every
// run), and screenshots into the build's folder.

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "FormsTestSupport.h"
#include "KvGlobals.h"
#include "Prompter.h"
#include "TempDir.h"
#include "ViewLogForm.h"
#include "ViewLogModel.h"
#include "ViewerTestLogs.h"

namespace zkt::test {

class ViewLogWindowTest : public ::testing::Test {
protected:
    void SetUp() override { StartSettings("ZKTView"); }
    void TearDown() override { SettingsIni.reset(); }

    // The two runs at 500 samples per second; the fork goes beyond its hard limit at 2 s and 6 s
    // of the first run.
    std::string WriteRides(const std::string& name)
    {
        std::vector<TLogSample> samples = TwoRuns();
        const TModel7Setup setup;
        for (size_t first : {1000u, 3000u}) {
            for (size_t i = first; i < first + 100; ++i)
                samples[i].Analog[0] = FrontTravelRaw(setup, 0.95 * setup.FrontTravel);
        }
        const std::string path = Dir.File(name);
        WriteFileBytes(path, ToolFile(samples).Str());
        return path;
    }

    // A log of those runs whose runs all have Video.
    std::string RideWith(const std::string& Video)
    {
        const std::string ride = WriteRides("ride.ZKTog");
        TViewLogModel log;
        log.OpenLogFile(ride);
        log.SaveLogFile(Video);
        return ride;
    }

    // A log of those runs, each with its own video (Video under a name of each run's), and with
    // Syncs.
    std::string RidesWithTheirVideos(const std::string& Video, const TVideoSyncs& Syncs = {})
    {
        const std::string ride = WriteRides("ride.ZKTog");
        TViewLogModel log;
        log.OpenLogFile(ride);
        log.RunVideos.clear();
        for (const char* name : {"first.avi", "second.avi"}) {
            log.RunVideos.push_back(Dir.File(name));
            std::filesystem::create_symlink(Video, log.RunVideos.back());
        }
        log.HasRunVideos = true;
        if (!Syncs.empty())
            log.VideoSyncs = Syncs;
        log.SaveLogFile(log.RunVideos[0]);
        return ride;
    }

    template <typename T>
    static T* Find(QWidget& window, const char* name)
    {
        return Child<T>(window, name);
    }
    static QAction* Action(QWidget& window, const char* name) { return Find<QAction>(window, name); }

    // The floating video window while it exists: a top-level window of its own.
    static QWidget* FloatingVideo()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "frmFloatingVideo")
                return window;
        return nullptr;
    }

    static void Screenshot(QWidget& window, const QString& name)
    {
        std::filesystem::create_directories(ZKT_SCREENSHOTS);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QString(ZKT_SCREENSHOTS) + "/" + name + ".png"));
    }

    TempDir Dir;
    TScriptedPrompter Prompts;
    TPrompterOverride Override{Prompts};
};

}  // namespace zkt::test
