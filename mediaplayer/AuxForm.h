#pragma once
// Base of the player's two hidden windows: a sizeable tool window with its content above a
// bottom panel of buttons that ends with Close (the cancel button). Closing only hides the
// window; it comes up in the middle of the active main window.

#include <QDialog>

class QPushButton;

namespace zkt {

class TAuxForm : public QDialog {
public:
    TAuxForm(const QString& Caption, QSize MinSize);

protected:
    // Puts Content above the panel and Buttons on the panel, before Close.
    void Arrange(QWidget* Content, std::initializer_list<QPushButton*> Buttons);
    void showEvent(QShowEvent* e) override;

    QWidget* pnl;
    QPushButton* btnClose;
};

}  // namespace zkt
