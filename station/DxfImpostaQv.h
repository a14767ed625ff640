#pragma once
#include <QDialog>

class TFormDxf : public QDialog {
    Q_OBJECT
public:
    explicit TFormDxf(QWidget *parent = nullptr);
};

extern TFormDxf *FormDxf;
