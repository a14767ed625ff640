#pragma once
// The DXF options window: the sampling steps of columns and rows and the choice of real
// units; its OK arms the profile capture of the next camera frame.
#include "forms/Form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TFormDxf : public forms::Form {
    Q_OBJECT
public:
    explicit TFormDxf(QWidget *parent = nullptr);
    ~TFormDxf() override;

    QLabel *LblIncX, *LblIncY;
    QLineEdit *EditX, *EditY;     // read-only; they follow the up-downs
    QSpinBox *UpDownX, *UpDownY;  // 1..10
    QCheckBox *CheckDxfReale;
    QPushButton *Ok, *Annulla;

    void FormCreate();
    void EditXKeyPress(QChar &Key);   // both edits
    void UpDownXChangingEx(int newValue);
    void UpDownYChangingEx(int newValue);
    void OkClick();
    void AnnullaClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TFormDxf *FormDxf;
