#pragma once
// Databases as data sets: a connection to an existing SQLite file, and tables loaded whole with
// a static cursor, sorted and searched on the client, one current record, field access by name,
// and every change written to the file at its post through bound parameters.
//
// Failures are shown in the standard error box (provider's text, OK, error icon, the
// application's title) and reported by a false result; LastError() keeps the text.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace dataset {

// The standard error box.
void ShowErrorBox(const QString &text);

// How long a connection waits for a lock that another program holds on its file before the
// read or write gives up with the provider's "database is locked".
inline constexpr int BusyTimeoutMs = 3000;

// The error box of a change whose record the file no longer holds as it was read: another
// program changed or deleted it, or put another file in the place of the one read.
inline const QString RecordChangedText = QStringLiteral("Un altro programma ha modificato o eliminato questo record.");

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // "Data Source=<file>", optionally among other "Name=value" parts separated by ";".
    void SetConnectionString(const QString &text) { connectionString_ = text; }
    QString ConnectionString() const { return connectionString_; }
    QString FileName() const;

    // Opens the existing file for reading and writing; a file is never created. A missing file
    // or one that is not a database fails: the error box names the file and the provider's error.
    bool Open();
    void Close();
    bool Connected() const { return db_ != nullptr; }
    QString LastError() const { return lastError_; }
    sqlite3 *Handle() const { return db_; }

    // One transaction: the writes between Begin and Commit reach the file all together, and
    // Rollback undoes them (also when the file already undid them itself). Begin takes the
    // file's write lock, so a file that cannot be written is refused there; a file replaced
    // since it was opened is opened again first. A failure is reported.
    bool Begin();
    bool Commit();
    bool Rollback();
    bool InTransaction() const;

    // The file that is open is no longer the one its name gives: another program renamed or
    // deleted it, or moved another file into its place.
    bool Replaced() const;
    // Outside a transaction, when the file was replaced, opens the one its name gives now;
    // true when it did. With no database under the name the old file stays open.
    bool ReopenIfReplaced();
    // Grows with every file opened: rows read at another count came from another file.
    int Generation() const { return generation_; }

private:
    bool execute(const char *sql);
    QString connectionString_;
    sqlite3 *db_ = nullptr;
    QString lastError_;
    int generation_ = 0;
};

// Kind of a field, from its declared type.
enum class FieldKind { AutoInc, Integer, Text, Decimal, Float, Boolean };

// A stored value.
using Value = std::variant<std::monostate, qint64, double, QString>;

enum class State { Inactive, Browse, Edit, Insert };

struct LocateOptions {
    bool partialKey = false;        // text fields: the stored text begins with the value
    bool caseInsensitive = false;
};

class Table;

namespace detail {

// A value as a table keeps it; a text points into the table's text store.
struct Cell {
    enum Type : quint8 { Null, Integer, Number, Text };
    union {
        qint64 integer;
        double number;
        const char16_t *text;   // null for a null text
    };
    qint32 size;                // characters of a text
    Type type;
};

// Cells one after the other, grown where the allocator can extend them in place.
class CellArray {
public:
    CellArray() = default;
    CellArray(CellArray &&other) noexcept { swap(other); }
    CellArray &operator=(CellArray &&other) noexcept
    {
        CellArray gone(std::move(*this));
        swap(other);
        return *this;
    }
    ~CellArray();
    Cell *data() { return data_; }
    const Cell *data() const { return data_; }
    // n more cells at the end, their values not set.
    Cell *Extend(std::size_t n);

private:
    void swap(CellArray &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    Cell *data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
};

// Copies of a table's texts, in blocks that stay where they are until the store goes.
class TextStore {
public:
    // A copy of the text; null for a null text.
    const char16_t *Add(QStringView text);
    // The UTF-8 text converted; null, with size 0, for a null pointer.
    const char16_t *AddUtf8(const char *utf8, int bytes, qint32 &size);

private:
    char16_t *room(std::size_t characters);
    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    char16_t *free_ = nullptr;
    std::size_t left_ = 0;
};

// The rows of a table: each row has a slot of `width` cells, and `order` lists the slots in
// the table's order. After a sort the slots lie in that order and equal texts down a sort
// field are one text; a posted row takes a new slot, and the slot it had stays unused until
// the rows are laid out again. Texts stay in the store as long as it lasts.
struct Rows {
    std::size_t width = 0;
    CellArray cells;                      // slot s: cells[s * width] ..
    std::vector<qint64> rowids;           // by slot
    std::vector<std::uint32_t> order;     // slots, in the table's order
    TextStore texts;
    std::size_t unused = 0;               // slots no longer in `order`

    const Cell *slot(std::uint32_t s) const { return cells.data() + std::size_t(s) * width; }
};

} // namespace detail

// One field of the current record (of the edit buffer while editing or appending).
// NULL reads as "", 0 or false. Decimal fields read as 32-bit floating-point values.
class Field {
public:
    bool Exists() const { return index_ >= 0; }
    QString Name() const;
    FieldKind Kind() const;
    int Size() const;               // text fields: most characters, 0 = no limit
    bool IsNull() const;

    QString AsString() const;
    qint64 AsInteger() const;
    bool AsBoolean() const;
    double AsFloat() const;
    // The text AsString gives, without a copy when the value is a text. A stored text stays
    // valid until the table's rows change (post, delete, sort, refresh, close), an edited one
    // until the field is set again; any other value is read into this Field and stays valid
    // until the next read through it.
    QStringView AsStringView() const;

    // Only in the edit or insert state; a text that is no value of the field's kind is refused.
    bool SetAsString(const QString &text);
    bool SetAsInteger(qint64 value);
    bool SetAsBoolean(bool value);
    bool SetAsFloat(double value);
    bool Clear();

private:
    friend class Table;
    Field(Table *table, int index) : table_(table), index_(index) {}
    detail::Cell value() const;
    bool set(Value v);
    Table *table_;
    int index_;
    mutable QString text_;          // AsStringView of a value that is not a text
};

class Table {
public:
    explicit Table(QString tableName = QString()) : tableName_(std::move(tableName)) {}
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    void SetConnection(Connection *connection) { connection_ = connection; }
    Connection *GetConnection() const { return connection_; }
    void SetTableName(const QString &name) { tableName_ = name; }
    QString TableName() const { return tableName_; }

    // Loads every row; the cursor goes to the first one. A set sort order is applied.
    bool Open();
    // Drops the rows; a change not posted is lost.
    void Close();
    // Reads the rows again, so that they match the file after a rollback; a change not posted is
    // lost. The same record stays current while it exists, otherwise the first one. A file that
    // cannot be read is reported and the table keeps the rows it had. A file another program
    // put in the place of the one read is opened and read.
    bool Refresh();
    bool Active() const { return state_ != State::Inactive; }
    // True when open; otherwise the error box says that the table is not open.
    bool CheckActive();
    State GetState() const { return state_; }

    // "Name ASC, Other DESC"; an empty text gives the file's order. Texts compare by their
    // characters' codes, so "T10" sorts before "T2" and only equal texts compare equal.
    // The cursor goes to the first row.
    bool SetSort(const QString &order);
    QString Sort() const { return sortText_; }

    // Moving, locating and closing while editing or appending drop the change not posted.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return rows_.order.empty(); }
    int RecordCount() const { return int(rows_.order.size()); }
    int RecNo() const;              // 1-based position of the current row, 0 when none

    // The first row, in the sort order, whose fields ("A;B;C") hold the values. Found: that row
    // is current. Not found: the cursor stays. Every text begins with an empty one, a null
    // text too.
    bool Locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = {});
    bool Locate(const QString &fieldName, const QVariant &value, LocateOptions options = {})
    {
        return Locate(fieldName, QVariantList{value}, options);
    }
    // Whether a row of the file, as it is now, holds the values, whole texts compared as Locate
    // compares them; the rows read and the cursor stay as they are. A file that cannot be read
    // is reported and gives no answer.
    std::optional<bool> FileHolds(const QString &fieldNames, const QVariantList &values);

    // A new empty row after the last one; Post writes only the fields that were set. False
    // (reported) on a table that is not open.
    bool Append();
    bool Edit();
    // Writes the row. A failure drops the change (nothing half-written stays), reports the
    // provider's error and returns false; so does a row the file drops without an error (a
    // trigger's RAISE(IGNORE)). A change writes the row of its row id only while that row
    // still holds, in each field the change sets, the value that was read (a null as null);
    // when it does not, or the file was replaced since the rows were read, the change is
    // refused with RecordChangedText and the rows are read again. The posted row takes its
    // place in the sort order and stays current.
    bool Post();
    void Cancel();
    // Removes the current row, only while it holds every value that was read (refused as Post
    // refuses a change otherwise). The row after it becomes current, or the new last row. A
    // row the file keeps is reported and stays.
    bool Delete();
    bool Modified() const { return modified_; }

    // An unknown name is reported; the field then reads empty and takes no values.
    Field FieldByName(const QString &name);
    Field FindField(const QString &name);       // no report
    int FieldCount() const { return int(fields_.size()); }
    QString FieldName(int i) const { return fields_[std::size_t(i)].name; }

    QString LastError() const { return lastError_; }

private:
    friend class Field;
    struct FieldDef {
        QString name;
        FieldKind kind;
        int size;
    };
    // A row as values: the edit buffer.
    struct Row {
        qint64 rowid = 0;
        std::vector<Value> values;
    };
    struct SortKey {
        int field;
        bool descending;
    };

    int fieldIndex(const QString &name) const;
    // Fills the empty `fields` and `rows` from the file; after a failure they are only fit to be dropped.
    bool load(std::vector<FieldDef> &fields, detail::Rows &rows);
    void adopt(std::vector<FieldDef> fields, detail::Rows rows);
    bool parseSort(const QString &order, std::vector<SortKey> &keys);
    bool fail(const QString &text);
    void dropPending();
    bool less(std::uint32_t slotA, std::uint32_t slotB) const;
    void applySort();
    void layOut(const std::vector<std::uint32_t> &order);
    void permute(std::vector<std::uint32_t> order);
    void settle();
    std::uint32_t addSlot(const Row &row);
    std::size_t sortedPosition(std::uint32_t slot) const;
    // The row as the file holds it, read into a new slot.
    bool readSlot(qint64 rowid, std::uint32_t &slot);
    QString selectList(const std::vector<FieldDef> &fields) const;
    // " AND ..." of a statement's WHERE that names the row by what was read of the fields
    // marked: each value as the file holds it, a null as null, a text (also one read from a
    // blob) by its characters. Its values are those cells that are not null, in field order.
    QString matchRead(const detail::Cell *row, const std::vector<bool> &fields) const;
    // After a change that no row took: the row still holds what was read (the file dropped
    // the change itself) or not (refusedAsChanged).
    bool stillAsRead(qint64 rowid, const detail::Cell *row, const std::vector<bool> &fields, bool &asRead);
    // The rows were read from a file that is no longer there under its name.
    bool readFromReplacedFile();
    bool refusedAsChanged();
    bool checkLengths(const Row &row, const std::vector<bool> &changed);
    detail::Cell currentCell(int index) const;
    std::uint32_t currentSlot() const { return rows_.order[std::size_t(cursor_)]; }

    Connection *connection_ = nullptr;
    QString tableName_;
    State state_ = State::Inactive;
    std::vector<FieldDef> fields_;
    detail::Rows rows_;
    std::vector<SortKey> sortKeys_;
    QString sortText_;
    int cursor_ = -1;               // position in rows_.order, -1 when empty
    bool bof_ = true, eof_ = true;
    Row buffer_;                    // the row being edited or appended
    std::vector<bool> changed_;     // fields set since Edit or Append
    bool modified_ = false;
    int cursorBeforeAppend_ = -1;
    QString lastError_;
    int generation_ = 0;            // the connection's file count when the rows were read
};

} // namespace dataset
