/*
 * Shows a modal picture of a label sheet with numbered positions and takes one of the numbers.
 * Every show draws the numbers for the current LabelsAcross and LabelsDown onto one image that
 * lives as long as the window; OK turns the typed number into LabelColumn and LabelRow in the
 * shared Variabili.
 */
#include "windows/EtiQv.h"

#include "common/Variabili.h"
#include "forms/Controls.h"
#include "labels/ToolPrinting.h"
#include "printing/Canvas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

TFormEti *FormEti = nullptr;

TFormEti::TFormEti(QWidget *parent) : forms::Form(parent), sheet_(273, 497, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("FormEti"));
    setModal(true);
    resize(300, 614);
    // A new QImage has undefined pixels, so it needs this fill before the first drawing.
    sheet_.fill(Qt::white);
    Image1 = new QLabel(this);
    Image1->setGeometry(12, 12, 273, 497);
    Image1->setPixmap(QPixmap::fromImage(sheet_));
    // The prompt over the whole width, the number under it.
    LbLEti = new QLabel(this);
    LbLEti->setGeometry(12, 514, 276, 22);
    NumEti = new QLineEdit(this);
    NumEti->setGeometry(12, 538, 80, 24);
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2->setGeometry(40, 572, 90, 30);
    BitBtn2->setDefault(true);
    CmdUscita = new QPushButton(this);
    CmdUscita->setGeometry(170, 572, 90, 30);

    forms::SetKeyPressHandler(NumEti, [this](QChar &key) { NumEtiKeyPress(key); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(CmdUscita, &QPushButton::clicked, this, [this] { reject(); });

    if (!FormEti) FormEti = this;
    FormCreate();
}

TFormEti::~TFormEti()
{
    if (FormEti == this) FormEti = nullptr;
}

void TFormEti::FormCreate() { setWindowTitle(Variabili.ProgramTitle); }

void TFormEti::showEvent(QShowEvent *e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TFormEti::FormShow()
{
    const TVariabili &v = Variabili;
    NumEti->setToolTip(v.HintTexts[49]);
    setWindowTitle(v.MessageTexts[55]);
    NumEti->clear();
    LbLEti->setText(v.MessageTexts[56]);
    CmdUscita->setText(v.MessageTexts[48]);
    QPainter p(&sheet_);
    QFont font(printing::substituteFace(QStringLiteral("MS Sans Serif")));
    font.setPointSize(20);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics metrics(font, &sheet_);
    // With LabelsAcross 3, row 2, column 1 gets (2 - 1) * 3 + 1 = 4, at x 40 and y 80 plus the
    // ascent. drawText takes the baseline, so the ascent puts the top of the line at 80.
    for (int r = 1; r <= v.LabelsDown; ++r)
        for (int c = 1; c <= v.LabelsAcross; ++c)
            p.drawText(40 * c, 40 * r + metrics.ascent(), QString::number((r - 1) * v.LabelsAcross + c));
    p.end();
    // The label holds a copy of the image and needs a new one after each drawing.
    Image1->setPixmap(QPixmap::fromImage(sheet_));
}

void TFormEti::NumEtiKeyPress(QChar &Key)
{
    // QChar(8) is backspace.
    if ((Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QLatin1Char('-') || Key == QLatin1Char('.') ||
        Key == QChar(8))
        return;
    Key = QChar();
}

void TFormEti::BitBtn2Click()
{
    TVariabili &v = Variabili;
    int column = 0, row = 0;
    // A number that gives no position leaves the earlier LabelColumn and LabelRow in force; the
    // window accepts either way.
    if (LabelPositionFromNumber(NumEti->text(), v.LabelsAcross, v.LabelsDown, column, row)) {
        v.LabelColumn = column;
        v.LabelRow = row;
    }
    accept();
}
