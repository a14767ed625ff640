#pragma once
// The back-light view window: while it is shown the machine's lamp is off, the second
// output on and the camera runs with the view set; its slider sets the brightness.
#include "forms/Form.h"

class QPushButton;
class QScrollBar;

inline constexpr int LuceStartPosition = 30;

class TFormPTele : public forms::Form {
    Q_OBJECT
public:
    explicit TFormPTele(QWidget *parent = nullptr);
    ~TFormPTele() override;

    void FormCreate();
    void FormShow();
    void LuceChange();
    void FormClose();

    QScrollBar *Luce;
    QPushButton *CmdChiude;

protected:
    void closed() override { FormClose(); }   // closing by any way runs FormClose
    void showEvent(QShowEvent *e) override;
};

extern TFormPTele *FormPTele;
