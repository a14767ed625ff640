#pragma once
#include <QDialog>

class TFormSetCamera : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetCamera(QWidget *parent = nullptr);
};

extern TFormSetCamera *FormSetCamera;
