/*
 * Puts a vertical column of radio buttons inside a group box and registers them in a button group
 * whose ids are the item indices, so the checked id is the selected item. Every change of items
 * rebuilds all the buttons.
 */
#include "RadioGroupBox.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zkt {

TRadioGroupBox::TRadioGroupBox(const char* name, const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), column_(new QVBoxLayout(this)), buttons_(new QButtonGroup(this))
{
    setObjectName(QLatin1String(name));
    column_->setSpacing(2);
    column_->setContentsMargins(6, 4, 6, 4);
    // idClicked follows clicks only, not setChecked, so selecting through SetItemIndex never emits
    // clicked.
    connect(buttons_, &QButtonGroup::idClicked, this, [this] { emit clicked(); });
    SetItems(items);
}

void TRadioGroupBox::SetItems(const QStringList& items)
{
    // Read before the old buttons go. The selection survives only if its index still exists: with
    // 2 selected and a new list of 2 items, it becomes -1.
    const int selected = ItemIndex();
    for (QAbstractButton* button : buttons_->buttons())
        delete button;
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        button->setObjectName(objectName() + QStringLiteral("Item") + QString::number(i));
        buttons_->addButton(button, i);
        column_->addWidget(button);
    }
    SetItemIndex(selected < items_.size() ? selected : -1);
}

void TRadioGroupBox::DeleteItem(int index)
{
    int selected = ItemIndex();
    QStringList items = items_;
    items.removeAt(index);
    // With items A B C D and D (3) selected, deleting 1 keeps D selected at 2; deleting 3 clears
    // the selection.
    selected = selected == index ? -1 : selected > index ? selected - 1 : selected;
    SetItems(items);
    SetItemIndex(selected);
}

int TRadioGroupBox::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroupBox::SetItemIndex(int index)
{
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last checked button.
    if (QAbstractButton* checked = buttons_->checkedButton()) {
        // Unchecking is only possible while the group is briefly non-exclusive.
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
}

}  // namespace zkt
