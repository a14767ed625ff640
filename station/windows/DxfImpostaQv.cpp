/*
 * Builds a small modal dialog that takes two steps from 1 to 10 and a check box, and passes them
 * to the main window on OK. Each step is changed in a spin box cut down to its arrows; its
 * valueChanged signal copies the number into the read-only edit beside it, and OkClick reads the
 * edits, not the spin boxes.
 */
#include "windows/DxfImpostaQv.h"

#include "common/Variabili.h"
#include "forms/NumberText.h"
#include "windows/MainWindowLink.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TFormDxf *FormDxf = nullptr;

namespace {

QSpinBox *makeUpDown(QWidget *parent, int x, int y)
{
    auto *u = new QSpinBox(parent);
    u->setRange(1, 10);
    // Must agree with the "3" in makeStepEdit: valueChanged is connected only later and fires only
    // on a change, so nothing else brings the edit and the spin box together at the start.
    u->setValue(3);
    u->setGeometry(x, y, 18, 24);   // only the arrows show beside the edit
    u->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return u;
}

QLineEdit *makeStepEdit(QWidget *parent, int x, int y)
{
    auto *e = new QLineEdit(QStringLiteral("3"), parent);
    e->setGeometry(x, y, 40, 24);
    e->setReadOnly(true);
    return e;
}

} // namespace

TFormDxf::TFormDxf(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("FormDxf"));
    setModal(true);
    resize(260, 150);
    LblIncX = new QLabel(this);
    LblIncX->setGeometry(8, 12, 140, 20);
    LblIncY = new QLabel(this);
    LblIncY->setGeometry(8, 44, 140, 20);
    EditX = makeStepEdit(this, 150, 10);
    EditY = makeStepEdit(this, 150, 42);
    UpDownX = makeUpDown(this, 190, 10);
    UpDownY = makeUpDown(this, 190, 42);
    CheckDxfReale = new QCheckBox(QStringLiteral("Dxf reale"), this);
    CheckDxfReale->setGeometry(8, 76, 200, 20);
    Ok = new QPushButton(QStringLiteral("OK"), this);
    Ok->setGeometry(40, 110, 80, 28);
    Ok->setDefault(true);
    Annulla = new QPushButton(QStringLiteral("Annulla"), this);
    Annulla->setGeometry(140, 110, 80, 28);

    for (QLineEdit *e : {EditX, EditY}) e->installEventFilter(this);
    connect(UpDownX, &QSpinBox::valueChanged, this, [this](int v) { UpDownXChangingEx(v); });
    connect(UpDownY, &QSpinBox::valueChanged, this, [this](int v) { UpDownYChangingEx(v); });
    connect(Ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Annulla, &QPushButton::clicked, this, [this] { AnnullaClick(); });

    // The first window made becomes the global one; a further one leaves it alone, and the
    // destructor clears the pointer only when it is its own.
    if (!FormDxf) FormDxf = this;
    FormCreate();
}

TFormDxf::~TFormDxf()
{
    if (FormDxf == this) FormDxf = nullptr;
}

void TFormDxf::FormCreate()
{
    const TVariabili &v = Variabili;
    setWindowTitle(v.ProgramTitle);
    LblIncX->setText(v.MessageTexts[92]);
    LblIncY->setText(v.MessageTexts[93]);
    if (MainWindow()) move(MainWindow()->Window()->x() + 300, MainWindow()->Window()->y() + 30);
    EditX->setToolTip(v.HintTexts[30]);
    EditY->setToolTip(v.HintTexts[31]);
    Ok->setToolTip(v.HintTexts[32]);
    Annulla->setToolTip(v.HintTexts[33]);
    CheckDxfReale->setToolTip(v.HintTexts[34]);
}

bool TFormDxf::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == EditX || watched == EditY) && event->type() == QEvent::KeyPress) {
        const auto *e = static_cast<QKeyEvent *>(event);
        // Moving between controls and closing stay the window's.
        switch (e->key()) {
        // Return and Enter must get through so that the default button OK still works while an
        // edit has the focus.
        case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Escape: case Qt::Key_Return: case Qt::Key_Enter:
            return QDialog::eventFilter(watched, event);
        default: break;
        }
        const QString text = e->text();
        // Keys such as the arrows or Shift carry no text, and text.at(0) on an empty string would
        // be out of range.
        QChar key = text.isEmpty() ? QChar() : text.at(0);
        EditXKeyPress(key);
        return true;   // the steps change only through the up-downs
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDxf::EditXKeyPress(QChar &Key) { Key = QChar(); }

void TFormDxf::UpDownXChangingEx(int newValue) { EditX->setText(QString::number(newValue)); }

void TFormDxf::UpDownYChangingEx(int newValue) { EditY->setText(QString::number(newValue)); }

void TFormDxf::OkClick()
{
    // The edits hold the initial "3" or a number written by a spin box, so both texts parse to
    // 1..10.
    const int stepX = forms::ParseInteger(EditX->text()), stepY = forms::ParseInteger(EditY->text());
    const bool real = CheckDxfReale->isChecked();
    // Without a main window OK just closes the dialog.
    if (MainWindow()) MainWindow()->StartProfileCapture(stepX, stepY, real);
    accept();
}

void TFormDxf::AnnullaClick() { done(QDialog::Rejected); }
