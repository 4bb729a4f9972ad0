#include "propfrm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "mplayer_lib.h"

namespace zkt {

TfrmProp::TfrmProp() : TAuxForm(QStringLiteral("Media properties"), QSize(100, 200))
{
    setObjectName(QStringLiteral("frmProp"));
    resize(300, 360);
    lstv = new QTableWidget(0, 2, this);
    lstv->setObjectName(QStringLiteral("lstv"));
    lstv->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    lstv->setColumnWidth(0, 120);
    lstv->setColumnWidth(1, 140);
    lstv->horizontalHeader()->setStretchLastSection(true);
    lstv->verticalHeader()->hide();
    lstv->setShowGrid(true);
    lstv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pnl = new QWidget(this);
    pnl->setObjectName(QStringLiteral("pnl"));
    btnClose = new QPushButton(QStringLiteral("&Close"), pnl);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* buttons = new QHBoxLayout(pnl);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstv);
    layout->addWidget(pnl);

    connect(btnClose, &QPushButton::clicked, this, &TfrmProp::close);
}

void TfrmProp::UpdateList(const TMediaPropList* Sender)
{
    lstv->setRowCount(0);
    if (!Sender)
        return;
    lstv->setRowCount(Sender->Count());
    for (int i = 0; i < Sender->Count(); ++i) {
        lstv->setItem(i, 0, new QTableWidgetItem(Sender->Names(i)));
        lstv->setItem(i, 1, new QTableWidgetItem(Sender->Values(i)));
    }
}

}  // namespace zkt
