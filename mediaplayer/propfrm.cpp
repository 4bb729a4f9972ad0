/*
 * Builds the media properties window, a read-only two-column table of names and values with
 * whole-row selection, and refills it from a property list on each UpdateList call.
 */
#include "propfrm.h"

#include <QHeaderView>
#include <QTableWidget>

#include "MediaProps.h"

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
    Arrange(lstv, {});
}

void TfrmProp::UpdateList(const TMediaPropList* Sender)
{
    // Emptying first means a null list leaves an empty table, and a shorter list leaves no stale
    // rows behind.
    lstv->setRowCount(0);
    if (!Sender)
        return;
    lstv->setRowCount(Sender->Count());
    for (int i = 0; i < Sender->Count(); ++i) {
        // The table takes ownership of each new item.
        lstv->setItem(i, 0, new QTableWidgetItem(Sender->Names(i)));
        lstv->setItem(i, 1, new QTableWidgetItem(Sender->Values(i)));
    }
}

}  // namespace zkt
