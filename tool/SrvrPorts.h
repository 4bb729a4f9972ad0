#pragma once
// The port selection dialog: the user picks the USB transport or one of the serial ports that can
// be opened now.

#include <QDialog>
#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;

namespace zkt {

// A captionless group of radio buttons in one or more columns, rows top to bottom.
class TRadioGroup : public QGroupBox {
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    QStringList Items() const { return items_; }
    void SetColumns(int columns);
    int Columns() const { return columns_; }
    // -1: none selected.
    int ItemIndex() const;
    void SetItemIndex(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ArrangeButtons();

    QStringList items_;
    int columns_ = 1;
    std::vector<QRadioButton*> buttons_;
};

class TfrmSelectComm : public QDialog {
public:
    // The list holds "USB" and then ports (the serial ports present when not given).
    explicit TfrmSelectComm(QWidget* parent = nullptr);
    TfrmSelectComm(QWidget* parent, const std::vector<std::string>& ports);

    // Selects the item whose text equals port; none when it is not listed.
    void SelectPort(const QString& port);
    // The selected item's text; empty when none is selected.
    QString SelectedPort() const;

private:
    void FormCreate(const std::vector<std::string>& ports);

    QLabel* Label1;
    TRadioGroup* rgSPorts;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

}  // namespace zkt
