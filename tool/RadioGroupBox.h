#pragma once
// A captioned group of radio buttons stacked top to bottom, of which at most one is selected.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

namespace zkt {

class TRadioGroupBox : public QGroupBox {
    Q_OBJECT

public:
    // The buttons are named after the group: <name>Item0, <name>Item1, ...
    TRadioGroupBox(const char* name, const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    QStringList Items() const { return items_; }
    // Removes one item; the selection, if any other, stays on its item.
    void DeleteItem(int index);
    // -1: none selected.
    int ItemIndex() const;
    // Selects without emitting clicked; -1 clears the selection.
    void SetItemIndex(int index);

signals:
    // The user clicked an item.
    void clicked();

private:
    QStringList items_;
    QVBoxLayout* column_;
    QButtonGroup* buttons_;
};

}  // namespace zkt
