#pragma once
#include <QDialog>

class TFormEti : public QDialog {
    Q_OBJECT
public:
    explicit TFormEti(QWidget *parent = nullptr);
};

extern TFormEti *FormEti;
