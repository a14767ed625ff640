#pragma once
#include <QDialog>

class TFormPTele : public QDialog {
    Q_OBJECT
public:
    explicit TFormPTele(QWidget *parent = nullptr);
};

extern TFormPTele *FormPTele;
