#pragma once
#include <QDialog>

class TFormMacchina : public QDialog {
    Q_OBJECT
public:
    explicit TFormMacchina(QWidget *parent = nullptr);
};

extern TFormMacchina *FormMacchina;
