#pragma once
// Base of the player's two hidden windows: a sizeable tool window that only hides when closed
// and comes up in the middle of the active main window.

#include <QDialog>

namespace zkt {

class TAuxForm : public QDialog {
public:
    TAuxForm(const QString& Caption, QSize MinSize);

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace zkt
