#pragma once
#include <QDialog>

class TFormMagazzino : public QDialog {
    Q_OBJECT
public:
    explicit TFormMagazzino(QWidget *parent = nullptr);
};

extern TFormMagazzino *FormMagazzino;
