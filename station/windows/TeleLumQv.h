#pragma once
// The back-light view window: while it is shown the machine's lamp is off, the second
// output on and the camera runs with the view set; its slider sets the brightness.
#include <QDialog>

class QPushButton;
class QScrollBar;

inline constexpr int LuceStartPosition = 30;

class TFormPTele : public QDialog {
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

    void done(int result) override;   // closing by any way runs FormClose

protected:
    void showEvent(QShowEvent *e) override;
};

extern TFormPTele *FormPTele;
