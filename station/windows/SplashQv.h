#pragma once
// The splash window shown while the forms are created.
#include <QLabel>
#include <QWidget>

class TFormSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFormSplash(QWidget *parent = nullptr);
    QLabel *LblLoad;
};

extern TFormSplash *FormSplash;
