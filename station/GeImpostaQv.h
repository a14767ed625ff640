#pragma once
#include <QDialog>

class TFormImposta : public QDialog {
    Q_OBJECT
public:
    explicit TFormImposta(QWidget *parent = nullptr);
};

extern TFormImposta *FormImposta;
