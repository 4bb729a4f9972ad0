#pragma once
// TfrmConfigure: the modal dialog in which the user edits the viewer's analysis settings. OK
// closes it only when each soft bottoming limit lies at or below its hard one; Cancel always.

#include <QDialog>

#include "AnalysisConfig.h"
#include "AnalysisSettings.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace zkt {

class TfrmConfigure : public QDialog {
public:
    // True when the user confirmed with OK and the settings differ from Config, which then holds
    // them; false otherwise, Config unchanged.
    static bool Execute(TAnalysisConfig& Config);

    TfrmConfigure();

    // A control was changed since the dialog was filled.
    bool Modified() const { return FModified; }
    // What the controls show.
    TAnalysisControls Controls() const;

    // Every attempt to close with OK runs the limit check (FormCloseQuery).
    void done(int Result) override;

private:
    void SetControls(const TAnalysisControls& controls);
    void edMinSpeedChange();
    bool FormCloseQuery();

    bool FModified = false;
    QSpinBox* edFrontSoftLimit = nullptr;
    QSpinBox* edFrontHardLimit = nullptr;
    QSpinBox* edRearSoftLimit = nullptr;
    QSpinBox* edRearHardLimit = nullptr;
    QSpinBox* edFRMaxRatio = nullptr;
    QSpinBox* edMinSpeed = nullptr;
    QSpinBox* edMaxDecel = nullptr;
    QCheckBox* cbInvertedSuspension = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

}  // namespace zkt
