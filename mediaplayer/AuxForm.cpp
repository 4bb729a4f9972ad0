/*
 * Builds a tool window in two steps: the constructor makes the button panel with its Close button,
 * and a subclass then calls Arrange once to lay out its content and extra buttons above and on
 * that panel. Each showing centres the window again.
 */
#include "AuxForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zkt {

TAuxForm::TAuxForm(const QString& Caption, QSize MinSize) : QDialog(nullptr, Qt::Tool)
{
    setWindowTitle(Caption);
    setMinimumSize(MinSize);
    setSizeGripEnabled(true);
    pnl = new QWidget(this);
    pnl->setObjectName(QStringLiteral("pnl"));
    btnClose = new QPushButton(QStringLiteral("&Close"), pnl);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

void TAuxForm::Arrange(QWidget* Content, std::initializer_list<QPushButton*> Buttons)
{
    auto* buttons = new QHBoxLayout(pnl);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    for (QPushButton* button : Buttons) {
        button->setParent(pnl);
        // Autodefault is turned off as for Close, so no panel button becomes the default button
        // that Enter would press.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Content);
    layout->addWidget(pnl);
}

void TAuxForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    const QWidget* main = QApplication::activeWindow();
    // With no other active window, as when this window itself is active, the window centres on its
    // screen's free area; an invalid rectangle leaves the position alone.
    const QRect area =
        main && main != this ? main->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
}

}  // namespace zkt
