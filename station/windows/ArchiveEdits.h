#pragma once
// What the edits of the station's windows share: the archive windows' focus colour, the
// focus watch and the reading of a typed decimal number.
#include <QChar>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QLineEdit;
class QObject;

// Lime while the edit has the focus, the window's colour again when it leaves.
void ShowEditFocus(QLineEdit *edit, bool focused);

// Runs enter and leave on an edit as the focus comes into it and goes out of it, and
// doubleClick (which then takes the double-click from the edit) on a double-click, for as long
// as the watch lives; a handler left empty is not run. Each watch() adds to the earlier ones.
// A window keeps it as its last member: the watch ends before the rest of the window goes, so
// the focus that leaves an edit while the window's base class closes it runs no handler of the
// half-destroyed window.
class EditFocusWatch {
public:
    EditFocusWatch();
    ~EditFocusWatch();
    EditFocusWatch(const EditFocusWatch &) = delete;
    EditFocusWatch &operator=(const EditFocusWatch &) = delete;
    void watch(std::initializer_list<QLineEdit *> edits, std::function<void(QLineEdit *)> enter,
               std::function<void(QLineEdit *)> leave, std::function<void(QLineEdit *)> doubleClick = {});

private:
    std::vector<std::unique_ptr<QObject>> watchers_;
};
