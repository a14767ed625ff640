#pragma once
// Text lists of controls (memos, rich edits) by line index: a read past the end gives an
// empty line and a write past the end does nothing.
#include <QString>
#include <QStringList>

namespace forms {

class LineList {
public:
    LineList() = default;
    explicit LineList(QStringList lines) : lines_(std::move(lines)) {}
    int count() const { return int(lines_.size()); }
    QString line(int i) const { return i >= 0 && i < lines_.size() ? lines_[i] : QString(); }
    void setLine(int i, const QString &text) { if (i >= 0 && i < lines_.size()) lines_[i] = text; }
    void add(const QString &text) { lines_ << text; }
    void insert(int i, const QString &text) { if (i >= 0 && i <= lines_.size()) lines_.insert(i, text); }
    void remove(int i) { if (i >= 0 && i < lines_.size()) lines_.removeAt(i); }
    void clear() { lines_.clear(); }
    const QStringList &lines() const { return lines_; }
    void setLines(QStringList l) { lines_ = std::move(l); }
    QString text() const;   // lines joined with CR LF, each line ended
private:
    QStringList lines_;
};

} // namespace forms
