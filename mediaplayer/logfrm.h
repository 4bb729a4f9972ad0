#pragma once
// TfrmLog: the player's console log: the command line of each run, every command sent and every
// output line, for whoever shows the window.

#include "AuxForm.h"

class QPlainTextEdit;

namespace zkt {

class TfrmLog : public TAuxForm {
public:
    TfrmLog();

    void AddLine(const QString& Line);

private:
    void DoClearClick();

    QPlainTextEdit* mm;
    QPushButton* btnClear;
};

}  // namespace zkt
