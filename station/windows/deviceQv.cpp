/*
 * Fills its list with Default and the device names at each show and hands the chosen text to
 * onChosen as it closes. Cancel clears the selection before closing while OK and a double click
 * leave it, so FormClose needs only the list to tell whether there is a choice.
 */
#include "windows/deviceQv.h"

#include "common/Variabili.h"
#include "video/Sources.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TDevice *Device = nullptr;

namespace {

// Replaced through SetDeviceNameSource; passing nullptr there brings this function back.
QStringList (*deviceNames)() = &video::Capture::deviceNames;

} // namespace

void TDevice::SetDeviceNameSource(QStringList (*source)())
{
    deviceNames = source ? source : &video::Capture::deviceNames;
}

TDevice::TDevice(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("Device"));
    setWindowTitle(QStringLiteral("Device"));
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(320, 260);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(8, 8, 304, 200);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setGeometry(60, 220, 90, 28);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setGeometry(170, 220, 90, 28);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { accept(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        // Must come before reject, because closing runs FormClose, which would otherwise report
        // the selected row.
        BitBtn2Click();
        reject();
    });
    setCancelButton(BitBtn2);   // Escape presses Cancel
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    if (!Device) Device = this;
}

TDevice::~TDevice()
{
    if (Device == this) Device = nullptr;
}

void TDevice::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Cleared first, so showing the window again does not double the entries.
void TDevice::FormShow()
{
    ListBox1->clear();
    ListBox1->addItem(QStringLiteral("Default"));
    ListBox1->addItems(deviceNames());
}

void TDevice::BitBtn2Click()
{
    ListBox1->clearSelection();
    ListBox1->setCurrentRow(-1);
}

void TDevice::FormClose()
{
    // OK with no row selected reports nothing, and Default is passed on as plain text like any
    // device name.
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || !item->isSelected() || !onChosen) return;
    onChosen(item->text());
}
