#pragma once
// The device information window: what the connected logger reported, and when its
// configuration was last loaded.

#include <QDialog>
#include <QString>

#include "SysUtils.h"

class QPlainTextEdit;
class QPushButton;

namespace zkt {

class TController;

class TfrmEcuInfo : public QDialog {
public:
    // Built from the program's controller (GlobalController).
    explicit TfrmEcuInfo(QWidget* parent = nullptr);

    // The information text for a controller; lines end in "\r".
    static QString InfoText(TController& controller);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* memoInfo;
    QPushButton* OKButton;
};

// A configuration time stamp in the user's short date and long time format, without a time-zone
// name; the time is left out when it is exactly midnight.
QString FormatConfigTime(TDateTime time);

}  // namespace zkt
