#pragma once
// TfrmProp: the media properties the player reported, one row each.

#include "AuxForm.h"

class QTableWidget;

namespace zkt {

class TMediaPropList;

class TfrmProp : public TAuxForm {
public:
    TfrmProp();

    // Shows the list's properties in its order; a null list empties the view.
    virtual void UpdateList(const TMediaPropList* Sender);

private:
    QTableWidget* lstv;
};

}  // namespace zkt
