#pragma once
#include <QDialog>

class TFrmCnc : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCnc(QWidget *parent = nullptr);
};

extern TFrmCnc *FrmCnc;
