#pragma once
// TfrmProp: the media properties the player reported, one row each.

#include "AuxForm.h"

class QPushButton;
class QTableWidget;
class QWidget;

namespace zkt {

class TMediaPropList;

class TfrmProp : public TAuxForm {
public:
    TfrmProp();

    // Shows the list's properties in its order; a null list empties the view.
    virtual void UpdateList(const TMediaPropList* Sender);

private:
    QTableWidget* lstv;
    QWidget* pnl;
    QPushButton* btnClose;
};

}  // namespace zkt
