#pragma once
// The strip beside the chart that names each channel, the text running upwards and centred on
// the channel's height.

#include <QWidget>

#include "LogFile.h"

namespace zkt {

class TECMStripChart;

class TChannelTitles : public QWidget {
public:
    TChannelTitles(const TECMStripChart& Chart, const TDisplayArray& Layout, QWidget* Parent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const TECMStripChart& Chart;
    const TDisplayArray& Layout;
};

}  // namespace zkt
