#pragma once
// The OK and Cancel buttons of the viewer's dialogs, with their glyphs, closing the dialog with
// accept and reject.

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyle>

#include "Named.h"

namespace zkt {

inline QDialogButtonBox* OkCancelButtons(QDialog& Dialog, QPushButton*& Ok, QPushButton*& Cancel)
{
    auto* buttons = new QDialogButtonBox(&Dialog);
    Ok = Named(buttons->addButton(QDialogButtonBox::Ok), "BitBtn1");
    Ok->setIcon(Dialog.style()->standardIcon(QStyle::SP_DialogOkButton));
    Cancel = Named(buttons->addButton(QDialogButtonBox::Cancel), "BitBtn2");
    Cancel->setIcon(Dialog.style()->standardIcon(QStyle::SP_DialogCancelButton));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    return buttons;
}

}  // namespace zkt
