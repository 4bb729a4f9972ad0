/*
 * Builds and runs the export dialog. Execute fills one shared instance with the store, chart,
 * first sample, channel and folder, refreshes the range labels from the chart as it is now, shows
 * the dialog modally and then clears the store and chart pointers. Closing with OK goes through
 * done into FormCloseQuery, which asks for a file name and, when one is given, builds an export
 * table from the checked radio buttons and passes it to WriteExportFile. The visible range is read
 * in UpdateLabels when the dialog opens, and the part export uses that range.
 */
#include "ExportForm.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "AppErrorBox.h"
#include "DialogButtons.h"
#include "ECMSChart.h"
#include "ExportText.h"
#include "Named.h"
#include "Prompter.h"
#include "StripChannel.h"
#include "ViewLogText.h"

namespace zkt {

namespace {

// The single dialog reused across calls. QPointer turns null if the parent window destroys the
// dialog, and Execute then makes a new one.
QPointer<TfrmExport> frmExport;

// Builds a titled group of two radio buttons, each with a description label to its right, and
// hands the widgets back through the reference parameters. Only the group gets an object name
// here, so callers name the buttons and labels themselves.
QGroupBox* RadioGroup(QWidget* parent, const char* name, const QString& title, QRadioButton*& first,
                      const QString& firstText, QLabel*& firstLabel, QRadioButton*& second, const QString& secondText,
                      QLabel*& secondLabel)
{
    auto* group = Named(new QGroupBox(title, parent), name);
    auto* grid = new QGridLayout(group);
    first = new QRadioButton(firstText, group);
    second = new QRadioButton(secondText, group);
    firstLabel = new QLabel(group);
    secondLabel = new QLabel(group);
    for (QLabel* label : {firstLabel, secondLabel})
        label->setMinimumWidth(300);
    grid->addWidget(first, 0, 0);
    grid->addWidget(firstLabel, 0, 1);
    grid->addWidget(second, 1, 0);
    grid->addWidget(secondLabel, 1, 1);
    // The label column takes the spare width, so long range descriptions are not cut off beside
    // the buttons.
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(16);
    // Buttons that share the group box as parent are auto-exclusive, so checking the first leaves
    // the second unchecked.
    first->setChecked(true);
    return group;
}

}  // namespace

TfrmExport::TfrmExport(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("frmExport");
    setWindowTitle("ZKTView - Export");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    rgTimeRange = RadioGroup(this, "rgTimeRange", " Time range to export ", rbCurrentRun, "Run or session being viewed",
                             lblCurrentRun, rbCurrentPart, "Part currently in display", lblCurrentPart);
    rbCurrentRun->setObjectName("rbCurrentRun");
    rbCurrentPart->setObjectName("rbCurrentPart");
    lblCurrentRun->setObjectName("lblCurrentRun");
    lblCurrentPart->setObjectName("lblCurrentPart");
    rgChannels = RadioGroup(this, "rgChannels", " What to export", rbSelectedData, "Selected data", lblSelectedData,
                            rbAllData, "All viewed data", lblViewedChannels);
    rbSelectedData->setObjectName("rbSelectedData");
    rbAllData->setObjectName("rbAllData");
    lblSelectedData->setObjectName("lblSelectedData");
    lblViewedChannels->setObjectName("lblViewedChannels");
    column->addWidget(rgTimeRange);
    column->addWidget(rgChannels);

    // OkCancelButtons fills BitBtn1 and BitBtn2; OK reaches done with Accepted, which is where the
    // export happens.
    QDialogButtonBox* buttons = OkCancelButtons(*this, BitBtn1, BitBtn2);
    column->addWidget(buttons);
    // The dialog keeps its layout's size hint, so it cannot be resized and follows the length of
    // the label texts.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmExport::Execute(const TDataLogStore& Store, TECMStripChart& Chart, int32_t FirstSample, int32_t Channel,
                         const QString& Folder)
{
    // Made on first use with the chart's window as parent. Later calls reuse it, so the radio
    // choices stay as the user left them.
    if (!frmExport)
        frmExport = new TfrmExport(Chart.window());
    TfrmExport& form = *frmExport;
    form.Store = &Store;
    form.Chart = &Chart;
    form.FirstSample = FirstSample;
    form.FChannel = Channel;
    form.Folder = Folder;
    form.UpdateLabels();
    Prompter().ShowModal(form);
    // Store and Chart are only set while the modal dialog runs, so the form keeps no pointers to
    // them between calls.
    form.Store = nullptr;
    form.Chart = nullptr;
}

void TfrmExport::UpdateLabels()
{
    const int32_t n = Chart->XCount();
    // The samples under the plot's left and right edges give the visible part that "Part currently
    // in display" exports.
    VisibleFirst = Chart->PixelToIndex(0);
    VisibleLast = Chart->PixelToIndex(Chart->PlotRect().Width());
    if (n > 0) {
        const TExportRangeTexts texts = ExportRangeTexts(*Store, FirstSample, n, VisibleFirst, VisibleLast);
        lblCurrentRun->setText(FromCp1252(texts.CurrentRun));
        lblCurrentPart->setText(FromCp1252(texts.CurrentPart));
    } else {
        // With no samples the part range becomes empty (first 0, last -1), so an export writes
        // only the header lines.
        VisibleLast = -1;
        lblCurrentRun->setText("0 data samples");
        lblCurrentPart->setText("0 data samples");
    }
    // A channel outside the chart, such as -1, leaves the selected-data label empty, and such an
    // export adds no column.
    const bool hasChannel = FChannel >= 0 && FChannel < Chart->ChannelCount();
    lblSelectedData->setText(hasChannel ? FromCp1252(Chart->Channels(FChannel)->Caption()) : QString());
    lblViewedChannels->setText(QString("%1 channels").arg(Chart->ChannelCount()));
}

void TfrmExport::done(int Result)
{
    if (Result == QDialog::Accepted)
        Guarded([this] { FormCloseQuery(); });
    QDialog::done(Result);
}

void TfrmExport::FormCloseQuery()
{
    const std::optional<QString> fileName = Prompter().SaveFileName(this, "Save As", Folder, QString(), QString());
    // Cancelling the file dialog gives no value. An empty name or a missing chart also returns
    // without writing, and the dialog still closes.
    if (!fileName || fileName->isEmpty() || !Chart)
        return;

    TExportTable table;
    const bool wholeRange = rbCurrentRun->isChecked();
    // The first line is the chosen range's label text, turned back from UTF-8 into Windows-1252,
    // the file's encoding.
    table.FirstLine = Utf8ToCp1252((wholeRange ? lblCurrentRun : lblCurrentPart)->text().toStdString());
    table.X = Chart->XData();
    // Whole range: chart samples 0 to XCount - 1. Part: the visible range recorded when the dialog
    // opened, not the chart's current scroll.
    table.First = wholeRange ? 0 : VisibleFirst;
    table.Last = wholeRange ? Chart->XCount() - 1 : VisibleLast;
    auto addColumn = [&](int32_t c) {
        const TStripChannel& channel = *Chart->Channels(c);
        // Values is a span over the channel's data, so the chart must stay unchanged until
        // WriteExportFile below returns.
        table.Columns.push_back({channel.Caption(), channel.Values(), channel.Decimals});
    };
    if (rbSelectedData->isChecked()) {
        if (FChannel >= 0 && FChannel < Chart->ChannelCount())
            addColumn(FChannel);
    } else {
        for (int32_t c = 0; c < Chart->ChannelCount(); ++c)
            addColumn(c);
    }
    WriteExportFile(fileName->toStdString(), table);
}

}  // namespace zkt
