/*
 * Drives the analysis configuration dialog through a scripted prompter. The fixture's Execute
 * registers a callback that edits and closes the modal dialog, then runs TfrmConfigure::Execute on
 * Config. The tests check what the dialog shows, whether Execute reports a change, what Config
 * holds afterwards, and that the limit messages appear on OK but not on Cancel.
 */
#include "ConfigureForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "FormsTestSupport.h"
#include "Prompter.h"

namespace zkt {
namespace {

constexpr const char* kFrontMessage = "You must set the front hard limit higher than soft limit";
constexpr const char* kRearMessage = "You must set the rear hard limit higher than soft limit";

class ConfigureFormTest : public ::testing::Test {
protected:
    // Runs Execute with answer filling in the dialog; answer gives the dialog's result.
    bool Execute(const std::function<int(TfrmConfigure&)>& answer)
    {
        // The answer must be registered before Execute opens the dialog; the cast holds because
        // this dialog is the only one the tests open.
        Prompts.AnswerDialog([&](QDialog& d) { return answer(static_cast<TfrmConfigure&>(d)); });
        return TfrmConfigure::Execute(Config);
    }
    static int Click(TfrmConfigure& form, QPushButton* button)
    {
        // BitBtn1 (OK) or BitBtn2 (Cancel) sets the dialog's result, and returning it hands the
        // script the outcome the real dialog would give.
        button->click();
        return form.result();
    }

    TScriptedPrompter Prompts;
    TPrompterOverride Override{Prompts};
    TAnalysisConfig Config;
};

TEST_F(ConfigureFormTest, ShowsPercentAndSpeedsAndLeavesTheConfigWhenNothingChanged)
{
    Config.MinSpeed = 10.4f;
    const TAnalysisConfig before = Config;
    // MinSpeed 10.4 shows as 10, yet OK with no edits returns false and leaves Config at 10.4.
    EXPECT_FALSE(Execute([](TfrmConfigure& form) {
        EXPECT_EQ(form.windowTitle(), "ZKTView - Configuration");
        EXPECT_EQ(form.Controls(), (TAnalysisControls{80, 90, 80, 90, 60, 10, 50, false}));
        EXPECT_FALSE(form.Modified());
        test::Screenshot(form, "Configure");
        return Click(form, test::Button(form, "BitBtn1"));
    }));
    EXPECT_TRUE(SameAnalysisConfig(Config, before));
}

// Each case changes the dialog, then closes it with OK or Cancel; the limit check runs on both.
TEST_F(ConfigureFormTest, ExecuteTable)
{
    const struct {
        const char* name;
        std::function<void(TfrmConfigure&)> edit;
        bool cancel;
        bool changed;
        float startMinSpeed;
        float minSpeed;
        float frontSoft;
    } cases[] = {
        {"changed and changed back",
         [](TfrmConfigure& f) {
             test::Spin(f, "edMinSpeed")->setValue(12);
             // Setting the spin box back to the shown value makes Execute return false, so only
             // the final values count.
             test::Spin(f, "edMinSpeed")->setValue(10);
         },
         false, false, 10.0f, 10.0f, 0.8f},
        {"any change stores MinSpeed as shown", [](TfrmConfigure& f) { test::Spin(f, "edMaxDecel")->setValue(60); },
         false, true, 10.4f, 10.0f, 0.8f},
        {"equal soft and hard limits pass", [](TfrmConfigure& f) { test::Spin(f, "edFrontSoftLimit")->setValue(90); },
         false, true, 10.0f, 10.0f, 0.9f},
        {"cancel keeps everything", [](TfrmConfigure& f) { test::Spin(f, "edFrontSoftLimit")->setValue(50); }, true,
         false, 10.4f, 10.4f, 0.8f},
        {"the check box counts", [](TfrmConfigure& f) { f.findChild<QCheckBox*>("cbInvertedSuspension")->click(); },
         false, true, 10.0f, 10.0f, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config = TAnalysisConfig();
        Config.MinSpeed = c.startMinSpeed;
        // Each case starts from a fresh default with its own MinSpeed. With 10.4 and an edit, OK
        // stores the shown 10; with Cancel, 10.4 stays.
        EXPECT_EQ(Execute([&](TfrmConfigure& form) {
                      c.edit(form);
                      return Click(form, c.cancel ? test::Button(form, "BitBtn2") : test::Button(form, "BitBtn1"));
                  }),
                  c.changed);
        EXPECT_EQ(Config.MinSpeed, c.minSpeed);
        EXPECT_EQ(Config.FrontSoftLimit, c.frontSoft);
        // No case edits the front hard limit, so it stays at the default 0.9 whichever button
        // closed the dialog.
        EXPECT_EQ(Config.FrontHardLimit, 0.9f);
    }
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(ConfigureFormTest, ASoftLimitAboveItsHardLimitKeepsTheDialogOpenOnOk)
{
    EXPECT_TRUE(Execute([](TfrmConfigure& form) {
        // With both pairs wrong, OK shows only the front message, keeps the dialog open and
        // focuses the front hard limit.
        test::Spin(form, "edFrontSoftLimit")->setValue(95);
        test::Spin(form, "edRearSoftLimit")->setValue(95);
        test::Button(form, "BitBtn1")->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.focusWidget(), test::Spin(form, "edFrontHardLimit"));
        // A hard limit of 95 equals the soft limit, which passes, so the next OK moves on to the
        // rear pair.
        test::Spin(form, "edFrontHardLimit")->setValue(95);
        test::Button(form, "BitBtn1")->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.focusWidget(), test::Spin(form, "edRearHardLimit"));
        test::Spin(form, "edRearHardLimit")->setValue(96);
        // Rear hard 96 is above rear soft 95, so this OK passes and closes the dialog.
        return Click(form, test::Button(form, "BitBtn1"));
    }));
    EXPECT_EQ(Prompts.Messages(), (std::vector<QString>{kFrontMessage, kRearMessage}));
    // Percents are stored as fractions: 95 becomes 0.95 and 96 becomes 0.96.
    EXPECT_EQ(Config.FrontSoftLimit, 0.95f);
    EXPECT_EQ(Config.RearHardLimit, 0.96f);
}

// Regression: the limit check also refused Cancel, so a user who had got a pair wrong could not
// leave the dialog without correcting settings he meant to throw away.
TEST_F(ConfigureFormTest, CancelClosesWithoutCheckingOrChangingAnything)
{
    const TAnalysisConfig before = Config;
    EXPECT_FALSE(Execute([](TfrmConfigure& form) {
        test::Spin(form, "edFrontSoftLimit")->setValue(95);
        test::Spin(form, "edRearSoftLimit")->setValue(99);
        // Both pairs are wrong when Cancel is clicked; the dialog must still close and show no
        // limit message.
        const int result = Click(form, test::Button(form, "BitBtn2"));
        EXPECT_FALSE(form.isVisible());
        return result;
    }));
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_TRUE(SameAnalysisConfig(Config, before));
}

}  // namespace
}  // namespace zkt
