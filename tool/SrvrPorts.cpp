/*
 * Builds the port selection dialog: a fixed-size dialog with a caption, a radio group listing
 * "USB" followed by the given or detected serial ports, and OK and Cancel buttons wired to accept
 * and reject. TRadioGroup owns its radio buttons, rebuilds them on each SetItems, and lays them
 * out column by column, filling each column top to bottom, whenever the items, the column count or
 * its size change. FormCreate runs last in the constructor. It switches the group to two columns
 * from three items and, from five items on, resizes the group and the dialog and shifts the
 * buttons by the same amount. SelectPort and SelectedPort map between item text and index through
 * the group.
 */
#include "SrvrPorts.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "SComm.h"

namespace zkt {

namespace {

// The dialog's client size before FormCreate adjusts its height.
constexpr int kClientWidth = 329;
constexpr int kClientHeight = 209;
constexpr int kRowHeight = 20;  // one row of two items
// Vertical space in the group not used by rows, split evenly above and below them.
constexpr int kGroupMargin = 10;

}  // namespace

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {}

void TRadioGroup::SetItems(const QStringList& items)
{
    // Deletes the previous buttons first, so a repeated SetItems replaces the buttons rather than
    // adding to them.
    for (QRadioButton* button : buttons_)
        delete button;
    buttons_.clear();
    items_ = items;
    for (const QString& item : items_) {
        auto* button = new QRadioButton(item, this);
        // The suffix is the button's index, so the third item's button is named "rgSPortsItem2".
        button->setObjectName(QStringLiteral("rgSPortsItem") + QString::number(buttons_.size()));
        buttons_.push_back(button);
        // A child created after its parent is shown stays hidden until shown itself.
        button->show();
    }
    ArrangeButtons();
}

void TRadioGroup::SetColumns(int columns)
{
    // At least one column, so the divisions in ArrangeButtons never divide by zero.
    columns_ = std::max(columns, 1);
    ArrangeButtons();
}

int TRadioGroup::ItemIndex() const
{
    // The buttons are auto-exclusive, so at most one is checked; the first checked one is
    // returned.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    // Checking one button unchecks the others through exclusivity; an index out of range, such as
    // -1, clears them all instead.
    if (index >= 0 && index < static_cast<int>(buttons_.size())) {
        buttons_[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    // Radio buttons cannot all be unchecked while they are exclusive.
    for (QRadioButton* button : buttons_) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

void TRadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    // Re-laying out here lets FormCreate's resize spread the rows over the new height.
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons()
{
    if (buttons_.empty())
        return;
    const int count = static_cast<int>(buttons_.size());
    // Ceiling division: 5 items in 2 columns give 3 rows, and item i goes to column i / rows and
    // row i % rows, so items 0 to 2 fill the left column and items 3 and 4 the right.
    const int rows = (count + columns_ - 1) / columns_;
    // Clamped to 1 so a group shorter than the margin still gets rows of positive height.
    const int rowHeight = std::max((height() - kGroupMargin) / rows, 1);
    // Leaves 8 pixels on each side; each button is 4 pixels narrower than its column.
    const int columnWidth = (width() - 2 * 8) / columns_;
    for (int i = 0; i < count; ++i)
        buttons_[static_cast<size_t>(i)]->setGeometry(
            8 + (i / rows) * columnWidth, kGroupMargin / 2 + (i % rows) * rowHeight, columnWidth - 4, rowHeight);
}

// Delegates with the serial ports that GetCommPorts reports.
TfrmSelectComm::TfrmSelectComm(QWidget* parent) : TfrmSelectComm(parent, GetCommPorts()) {}

TfrmSelectComm::TfrmSelectComm(QWidget* parent, const std::vector<std::string>& ports)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmSelectComm"));
    setWindowTitle(QStringLiteral("Comm port selection"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    setFont(font);
    // White text on a dark ground.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x68));
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("These are the available Serial Ports on this system: Select one from the list"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(12, 8, kClientWidth - 24, 44);
    rgSPorts = new TRadioGroup(this);
    rgSPorts->setObjectName(QStringLiteral("rgSPorts"));
    rgSPorts->setGeometry(12, 60, kClientWidth - 24, 81);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Both buttons sit 44 pixels above the bottom edge; FormCreate moves them when the height
    // changes.
    btnOk->setGeometry(70, kClientHeight - 44, 88, 30);
    btnCancel->setGeometry(172, kClientHeight - 44, 88, 30);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fixed before FormCreate, which adds its height change to this size.
    setFixedSize(kClientWidth, kClientHeight);
    FormCreate(ports);
}

void TfrmSelectComm::FormCreate(const std::vector<std::string>& ports)
{
    QStringList items{QStringLiteral("USB")};
    for (const std::string& port : ports)
        items << QString::fromStdString(port);
    rgSPorts->SetItems(items);
    // "USB" plus at least two ports go into two columns.
    if (items.size() >= 3)
        rgSPorts->SetColumns(2);
    if (items.size() >= 5) {
        const int oldHeight = rgSPorts->height();
        // Half the items rounded up, times the row height, plus the margin: 7 items give (3 + 1) *
        // 20 + 10 = 90, which is 9 more than the initial 81, while 5 items give 70, which is 11
        // less.
        const int newHeight = ((items.size() - 1) / 2 + 1) * kRowHeight + kGroupMargin;
        rgSPorts->resize(rgSPorts->width(), newHeight);
        const int change = newHeight - oldHeight;
        // The dialog and the buttons shift by the same change, so the gap between the group and
        // the buttons stays as set in the constructor.
        setFixedSize(width(), height() + change);
        for (QPushButton* button : {btnOk, btnCancel})
            button->move(button->x(), button->y() + change);
    }
}

void TfrmSelectComm::SelectPort(const QString& port)
{
    // indexOf gives -1 for text that is not listed, and SetItemIndex turns -1 into no selection.
    rgSPorts->SetItemIndex(static_cast<int>(rgSPorts->Items().indexOf(port)));
}

QString TfrmSelectComm::SelectedPort() const
{
    const int index = rgSPorts->ItemIndex();
    // No selection gives an empty string rather than indexing with -1.
    return index < 0 ? QString() : rgSPorts->Items().at(index);
}

}  // namespace zkt
