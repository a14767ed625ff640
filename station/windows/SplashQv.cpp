/*
 * Builds a small frameless window with a bold title above LblLoad, a label that starts empty for
 * progress text. The constructor leaves FormSplash alone, so its creator must assign it.
 */
#include "windows/SplashQv.h"

#include <QVBoxLayout>

TFormSplash *FormSplash = nullptr;

TFormSplash::TFormSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    resize(420, 120);
    auto *title = new QLabel(QStringLiteral("Velmora"), this);
    QFont f = title->font();
    f.setPointSize(20);
    f.setBold(true);
    title->setFont(f);
    LblLoad = new QLabel(this);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title, 0, Qt::AlignCenter);
    lay->addWidget(LblLoad, 0, Qt::AlignCenter);
}
