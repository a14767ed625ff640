#pragma once
// The label position window: the operator types the number of the sheet's next free label
// (1 = top left, row by row), shown on a picture of the sheet's positions.
#include "forms/Form.h"
#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormEti : public forms::Form {
    Q_OBJECT
public:
    explicit TFormEti(QWidget *parent = nullptr);
    ~TFormEti() override;

    QLabel *Image1;        // 273 x 497, the numbered positions
    QLineEdit *NumEti;
    QLabel *LbLEti;
    QPushButton *BitBtn2;  // OK
    QPushButton *CmdUscita;

    void FormCreate();
    void FormShow();
    void NumEtiKeyPress(QChar &Key);
    void BitBtn2Click();

    // The picture as drawn so far (it is never cleared, as on the designed picture).
    const QImage &Sheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    QImage sheet_;
};

extern TFormEti *FormEti;
