#pragma once
// TfrmExport: the modal dialog that writes the chart's values to a tab-delimited text file: one
// channel or all of them, over the shown run or session or over its visible part. The file is
// written when the dialog closes with OK and a file name was chosen; nothing is written
// otherwise. One instance per program run keeps the user's choices.

#include <QDialog>

#include <cstdint>

#include "DataLogClasses.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zkt {

class TECMStripChart;

class TfrmExport : public QDialog {
public:
    // Shows the dialog for channel Channel of Chart, whose sample 0 is store sample FirstSample;
    // the chart's window owns the dialog once made. A chart without samples exports nothing.
    // Folder: where the file dialog starts (the log's folder; empty: the last folder used).
    static void Execute(const TDataLogStore& Store, TECMStripChart& Chart, int32_t FirstSample, int32_t Channel,
                        const QString& Folder = QString());

    explicit TfrmExport(QWidget* Parent);

    // The channel the dialog was opened for.
    int32_t Channel() const { return FChannel; }

    // Closing with OK asks for the file and writes it (FormCloseQuery).
    void done(int Result) override;

private:
    void FormCloseQuery();
    // The range descriptions, from the chart as it is now.
    void UpdateLabels();

    const TDataLogStore* Store = nullptr;
    TECMStripChart* Chart = nullptr;
    int32_t FirstSample = 0;
    int32_t FChannel = 0;
    QString Folder;

    QGroupBox* rgTimeRange = nullptr;
    QRadioButton* rbCurrentRun = nullptr;
    QRadioButton* rbCurrentPart = nullptr;
    QLabel* lblCurrentRun = nullptr;
    QLabel* lblCurrentPart = nullptr;
    QGroupBox* rgChannels = nullptr;
    QRadioButton* rbSelectedData = nullptr;
    QRadioButton* rbAllData = nullptr;
    QLabel* lblSelectedData = nullptr;
    QLabel* lblViewedChannels = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    int32_t VisibleFirst = 0;  // chart samples visible when the dialog opened
    int32_t VisibleLast = -1;
};

}  // namespace zkt
