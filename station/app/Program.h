#pragma once
// The station program's entry: single instance, splash, the forms in their order, message loop.
#include <QString>
#include <functional>

// Creates every form of the program in its order; before each one `caption` receives the
// splash text ("Load Main", ...). Returns false when a form's creation failed.
bool CreateForms(const std::function<void(const QString &)> &caption);

// The whole program; returns the exit code.
int RunVelmora(int argc, char **argv);
