#include "AuxForm.h"

#include <QApplication>
#include <QScreen>

namespace zkt {

TAuxForm::TAuxForm(const QString& Caption, QSize MinSize) : QDialog(nullptr, Qt::Tool)
{
    setWindowTitle(Caption);
    setMinimumSize(MinSize);
    setSizeGripEnabled(true);
}

void TAuxForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    const QWidget* main = QApplication::activeWindow();
    const QRect area = main && main != this ? main->frameGeometry()
                                            : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
}

}  // namespace zkt
