/*
 * Keeps the rows of an SQLite table in memory, where callers walk, sort and edit them and write
 * single records back. Connection owns the open file; Table::Open reads the rows through load and
 * adopt, and cursor_ is a position in rows_.order, whose entries are slot numbers in cells and
 * rowids. Edit or Append fills buffer_, Field::set changes it and marks changed_, and Post writes
 * the marked fields, reads the record back into a new slot and enters that at its sorted place.
 * Each table compares generation_ with the connection's, to notice that its rows came from an
 * earlier opening.
 */
#include "dataset/Dataset.h"

#include "forms/DialogService.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <sqlite3.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dataset {

void ShowErrorBox(const QString &text)
{
    forms::dialogs().message(text, QCoreApplication::applicationName(), forms::MsgButtons::Ok,
                             forms::MsgIcon::Error);
}

namespace {

QString errorText(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Names cannot be bound as parameters, so they go into the SQL text. An inner quotation mark is
// doubled to keep the name one identifier: a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// One prepared statement, finalized when it goes.
class Statement {
public:
    // A failed prepare leaves stmt_ null, so ok() has to be asked before binding or stepping.
    // Finalizing a null statement does nothing, so the destructor needs no test. The connection
    // must stay open as long as the statement exists.
    Statement(sqlite3 *db, const QString &sql) : db_(db)
    {
        const QByteArray text = sql.toUtf8();
        rc_ = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    sqlite3_stmt *get() const { return stmt_; }
    // Parameters count from 1. The length of a UTF-16 text is given in bytes, hence the doubled
    // size, and SQLITE_TRANSIENT makes SQLite take its own copy, so the value may change or go
    // before step.
    void bind(int i, const Value &v)
    {
        if (const auto *n = std::get_if<qint64>(&v)) sqlite3_bind_int64(stmt_, i, *n);
        else if (const auto *d = std::get_if<double>(&v)) sqlite3_bind_double(stmt_, i, *d);
        else if (const auto *s = std::get_if<QString>(&v))
            sqlite3_bind_text16(stmt_, i, s->utf16(), int(s->size() * 2), SQLITE_TRANSIENT);
        else sqlite3_bind_null(stmt_, i);
    }
    // A value as a table keeps it; a text (also one read from a blob) by its characters.
    void bindCell(int i, const detail::Cell &c);
    int step() { return sqlite3_step(stmt_); }
    QString error() const { return errorText(db_); }

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
    int rc_;
};

using detail::Cell;

// Gives a text without characters an address. SQLite binds a null pointer as NULL, which would
// turn an empty text into a missing one. TextStore hands out the same address, so empty texts take
// no room in its blocks.
const char16_t EmptyText[1] = {0};

void Statement::bindCell(int i, const Cell &c)
{
    switch (c.type) {
    case Cell::Integer: sqlite3_bind_int64(stmt_, i, c.integer); break;
    case Cell::Number: sqlite3_bind_double(stmt_, i, c.number); break;
    case Cell::Text:
        sqlite3_bind_text16(stmt_, i, c.text ? c.text : EmptyText, int(c.size * 2), SQLITE_TRANSIENT);
        break;
    case Cell::Null: sqlite3_bind_null(stmt_, i); break;
    }
}

// The file opened for reading and writing (never created), with the wait for a lock another
// program holds; null, with the reason, when it is missing or is no database.
sqlite3 *openDatabase(const QString &file, QString &why)
{
    sqlite3 *db = nullptr;
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // A failed open normally still yields a handle, which carries the message and has to be
        // closed like any other. It is null only when SQLite could not allocate it.
        why = db ? errorText(db) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // A lock that another program holds is waited for before anything gives up.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // Reading the schema tells a database from any other file.
    bool isDatabase = false;
    {
        // Opening alone does not read the file, so a wrong file would show up only at the first
        // query. The inner block finalizes the probe before sqlite3_close below, which refuses a
        // connection that still has a statement.
        Statement probe(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        isDatabase = probe.ok() && probe.step() == SQLITE_ROW;
        if (!isDatabase) why = errorText(db);
    }
    if (isDatabase) return db;
    sqlite3_close(db);
    return nullptr;
}

// The values of Table::matchRead, from parameter `first` on.
void bindRead(Statement &s, int first, const Cell *row, const std::vector<bool> &fields)
{
    // Null cells are passed over because matchRead writes IS NULL for them, without a parameter.
    // The two must stay in step: for marked cells 5, null and "x" the clause has two question
    // marks, and this binds first and first + 1.
    for (std::size_t f = 0; f < fields.size(); ++f)
        if (fields[f] && row[f].type != Cell::Null) s.bindCell(first++, row[f]);
}

// A column of the current result row as a cell, its text (a blob's bytes as text) converted
// into the store. The column's value is read directly: the connection has no mutex of its own
// (it is opened without one and used on one thread), so its values need none either.
Cell columnCell(sqlite3_stmt *s, int i, detail::TextStore &texts)
{
    sqlite3_value *v = sqlite3_column_value(s, i);
    Cell c{};
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        c.type = Cell::Integer;
        c.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        c.type = Cell::Number;
        c.number = sqlite3_value_double(v);
        break;
    case SQLITE_NULL: c.type = Cell::Null; break;
    case SQLITE_TEXT: {
        c.type = Cell::Text;
        // The text is fetched before its length, since the fetch may convert the value to UTF-8
        // and the byte count has to be that of the converted form.
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        c.text = texts.AddUtf8(text, sqlite3_value_bytes(v), c.size);
        break;
    }
    default: {
        c.type = Cell::Text;
        // A blob of no bytes comes as a null pointer, for which AddUtf8 gives a null text of size
        // 0. The cell is still of type Text, not Null.
        const char *bytes = static_cast<const char *>(sqlite3_value_blob(v));
        c.text = texts.AddUtf8(bytes, sqlite3_value_bytes(v), c.size);
        break;
    }
    }
    return c;
}

// The current result row (rowid, then the fields) as a new slot at the end of the rows.
std::uint32_t appendSlot(detail::Rows &rows, sqlite3_stmt *s)
{
    // A slot number is the index into rowids and, times width, into cells, so both have to grow
    // together. Column 0 is the rowid that selectList puts first, hence field i is column i + 1.
    // The slot is not entered in rows.order; the caller does that.
    const std::uint32_t slot = std::uint32_t(rows.rowids.size());
    rows.rowids.push_back(sqlite3_column_int64(s, 0));
    Cell *row = rows.cells.Extend(rows.width);
    for (std::size_t i = 0; i < rows.width; ++i) row[i] = columnCell(s, int(i) + 1, rows.texts);
    return slot;
}

// The cell of a value; a text stays where the value holds it.
Cell cellOf(const Value &v)
{
    // The cell borrows the characters of the QString, so it is good only while the value stays
    // unchanged. A cell that is to stay in the rows needs its text copied into their store, as
    // addSlot does.
    Cell c{};
    if (const auto *n = std::get_if<qint64>(&v)) {
        c.type = Cell::Integer;
        c.integer = *n;
    } else if (const auto *d = std::get_if<double>(&v)) {
        c.type = Cell::Number;
        c.number = *d;
    } else if (const auto *t = std::get_if<QString>(&v)) {
        c.type = Cell::Text;
        c.text = t->isNull() ? nullptr : reinterpret_cast<const char16_t *>(t->constData());
        c.size = qint32(t->size());
    }
    return c;
}

QStringView viewOf(const Cell &c) { return QStringView(c.text, c.size); }

// Two texts of the same characters, not empty: one of them can stand for both.
bool sameText(const Cell &a, const Cell &b)
{
    return a.type == Cell::Text && b.type == Cell::Text && a.size == b.size && a.size > 0 &&
           (a.text == b.text || std::memcmp(a.text, b.text, std::size_t(a.size) * sizeof(char16_t)) == 0);
}

// The text is copied out of the store, so the value outlives a reload or a new layout of the rows.
// Edit fills the buffer this way.
Value valueOf(const Cell &c)
{
    switch (c.type) {
    case Cell::Integer: return c.integer;
    case Cell::Number: return c.number;
    case Cell::Text: return viewOf(c).toString();
    case Cell::Null: break;
    }
    return std::monostate{};
}

// The first test that fits decides, so their order matters. Only the exact type INTEGER on a
// primary key becomes AutoInc, which is how SQLite declares an alias of the rowid; INT on a
// primary key is a plain Integer that can be set. A type that fits no test, or none declared, is
// handled as text.
FieldKind kindOf(const QString &declared, bool primaryKey)
{
    const QString t = declared.toUpper();
    if (primaryKey && t == QLatin1String("INTEGER")) return FieldKind::AutoInc;
    if (t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("BIT")) || t.contains(QLatin1String("YESNO")))
        return FieldKind::Boolean;
    if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("COUNTER"))) return FieldKind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("MEMO")))
        return FieldKind::Text;
    if (t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("NUMERIC")) ||
        t.contains(QLatin1String("CURRENCY")) || t.contains(QLatin1String("MONEY")))
        return FieldKind::Decimal;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return FieldKind::Float;
    return FieldKind::Text;
}

// The n of "VARCHAR(n)" for text fields, 0 when none is declared.
int sizeOf(const QString &declared, FieldKind kind)
{
    // "VARCHAR( 20 )" gives 20. Without parentheses, or with something other than one positive
    // whole number between them, the result is 0, which checkLengths takes as no limit.
    if (kind != FieldKind::Text) return 0;
    const int open = declared.indexOf(QLatin1Char('('));
    const int close = declared.indexOf(QLatin1Char(')'), open + 1);
    if (open < 0 || close < 0) return 0;
    bool ok = false;
    const int n = declared.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

bool isNumber(const Cell &c) { return c.type == Cell::Integer || c.type == Cell::Number; }
double numberOf(const Cell &c) { return c.type == Cell::Integer ? double(c.integer) : c.number; }

// Fifteen significant digits keep binary rounding out of sight: the sum of 0.1 and 0.2 reads
// "0.3", not 0.30000000000000004.
QString numberText(double d) { return QString::number(d, 'g', 15); }

QString textOf(const Cell &c)
{
    switch (c.type) {
    case Cell::Text: return viewOf(c).toString();
    case Cell::Integer: return QString::number(c.integer);
    case Cell::Number: return numberText(c.number);
    case Cell::Null: break;
    }
    return QString();
}

// Null first, then numbers by value, then texts by their character codes.
int compareCells(const Cell &a, const Cell &b)
{
    const auto rank = [](const Cell &c) { return c.type == Cell::Null ? 0 : isNumber(c) ? 1 : 2; };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 0) return 0;
    if (ra == 1) {
        // Two integers are compared as such, because as doubles 9007199254740992 and
        // 9007199254740993 would be equal.
        if (a.type == Cell::Integer && b.type == Cell::Integer) return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        const double x = numberOf(a), y = numberOf(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // The order is by UTF-16 code unit, so "B" comes before "a". FieldRanks::sortTexts has to give
    // the same order, since applySort sorts through it while sortedPosition places single rows
    // through this function.
    const int c = viewOf(a).compare(viewOf(b), Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool parseInteger(const QString &text, qint64 &out)
{
    bool ok = false;
    out = text.trimmed().toLongLong(&ok);
    return ok;
}

bool parseFloat(const QString &text, double &out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(out);
}

const Cell NullCell{};

} // namespace

// ---- Text store ----

namespace detail {

CellArray::~CellArray() { std::free(data_); }

// Returns the first of n new cells, which hold no defined values until the caller fills them.
// Growing may move the whole array, so pointers from earlier calls or from slot() must not be used
// afterwards. The capacity at least doubles, from 256 to 512 when one more cell is needed. Moving
// by realloc copies plain bytes, which requires Cell to stay trivially copyable.
Cell *CellArray::Extend(std::size_t n)
{
    if (size_ + n > capacity_) {
        const std::size_t capacity = std::max({size_ + n, capacity_ * 2, std::size_t(256)});
        void *grown = std::realloc(data_, capacity * sizeof(Cell));
        // A failed realloc leaves the old block valid. data_ still points to it, so the cells stay
        // readable and the destructor frees them.
        if (!grown) throw std::bad_alloc();
        data_ = static_cast<Cell *>(grown);
        capacity_ = capacity;
    }
    Cell *at = data_ + size_;
    size_ += n;
    return at;
}

// Returns a place for that many characters in a row but does not take it: the caller advances
// free_ and left_ by what it really used. When the current block is too short its rest stays
// unused, and a text longer than a normal block gets a block of its own size. Blocks never move,
// so the pointers in cells hold as long as the store keeps them.
char16_t *TextStore::room(std::size_t characters)
{
    // Blocks small enough to come from the heap, so that a table opened again reuses them.
    constexpr std::size_t BlockCharacters = 16 * 1024 - 32;
    if (left_ < characters) {
        const std::size_t n = std::max(characters, BlockCharacters);
        blocks_.emplace_back(new char16_t[n]);
        free_ = blocks_.back().get();
        left_ = n;
    }
    return free_;
}

const char16_t *TextStore::Add(QStringView text)
{
    // Null and empty stay apart: a null view gives a null pointer, an empty one the address of
    // EmptyText. Stored texts have no terminating zero, so a cell's size must always go with its
    // pointer.
    if (text.isNull()) return nullptr;
    if (text.isEmpty()) return EmptyText;
    const std::size_t n = std::size_t(text.size());
    char16_t *to = room(n);
    std::memcpy(to, text.utf16(), n * sizeof(char16_t));
    free_ += n;
    left_ -= n;
    return to;
}

// Sets size to the number of UTF-16 characters, which differs from bytes as soon as the text goes
// beyond ASCII. A null pointer gives null, and an empty text gives EmptyText, both with size 0.
const char16_t *TextStore::AddUtf8(const char *utf8, int bytes, qint32 &size)
{
    size = 0;
    if (!utf8) return nullptr;
    if (bytes <= 0) return EmptyText;
    const auto *u = reinterpret_cast<const unsigned char *>(utf8);
    // ASCII is widened as it is copied, 16 bytes at a time where it can.
    char16_t *to = room(std::size_t(bytes));
    int i = 0;
    bool ascii = true;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes && ascii; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
        // The mask gathers the top bit of each of the 16 bytes, which is 0 for ASCII throughout. A
        // block that fails the test is still written, which does no harm because nothing of the
        // room has been taken yet.
        ascii = _mm_movemask_epi8(v) == 0;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < bytes && ascii; ++i) {
        ascii = u[i] < 0x80;
        to[i] = u[i];
    }
    if (!ascii) {
        // Beyond ASCII: as QString reads UTF-8, invalid bytes included.
        const QString text = QString::fromUtf8(utf8, bytes);
        // free_ has not moved, so Add writes over whatever was widened before the first byte
        // beyond ASCII turned up. The size comes from the decoded text: the two bytes C3 A9 are
        // one character.
        size = qint32(text.size());
        return Add(text);
    }
    free_ += bytes;
    left_ -= std::size_t(bytes);
    size = bytes;
    return to;
}

} // namespace detail

// ---- Connection ----

Connection::~Connection() { Close(); }

// For "data source = parts.db;Mode=x" this gives "parts.db": the key is matched without regard to
// case or surrounding blanks, and the first match counts. Only the first equals sign of a part
// divides it, so the value may contain others. Without such a part the result is empty, which Open
// reports.
QString Connection::FileName() const
{
    const QStringList parts = connectionString_.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return QString();
}

// The old connection is closed first, so after a failure none is open. A success raises
// generation_, by which tables loaded earlier can tell that their rows came from another opening.
bool Connection::Open()
{
    Close();
    const QString file = FileName();
    QString why = QStringLiteral("no file named in the connection string");
    if (!file.isEmpty()) db_ = openDatabase(file, why);
    if (!db_) {
        lastError_ = QStringLiteral("Cannot open the database \"%1\": %2").arg(file, why);
        ShowErrorBox(lastError_);
        return false;
    }
    ++generation_;
    lastError_.clear();
    return true;
}

// Asks SQLite whether the file under the open handle has since been moved, renamed or deleted. A
// closed connection, or a file layer that does not know the question, counts as not replaced.
bool Connection::Replaced() const
{
    int moved = 0;
    return db_ && sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

bool Connection::ReopenIfReplaced()
{
    // Inside a transaction nothing is swapped: its uncommitted changes belong to the old file and
    // would be lost with the connection.
    if (InTransaction() || !Replaced()) return false;
    QString why;
    sqlite3 *now = openDatabase(FileName(), why);
    if (!now) return false;   // nothing in its place (yet): the old file stays open
    Close();
    db_ = now;
    // The connection may serve several tables. Each sees from the new number, in
    // readFromReplacedFile, that its rows came from the earlier file.
    ++generation_;
    return true;
}

void Connection::Close()
{
    // The _v2 form accepts a connection that still has statements and frees it when the last of
    // them is finalized, where sqlite3_close would refuse.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// A failure sets lastError_ and shows it. A success leaves lastError_ as it was, so the outcome
// has to be read from the return value.
bool Connection::execute(const char *sql)
{
    if (!db_) lastError_ = QStringLiteral("The connection to \"%1\" is not open").arg(FileName());
    else if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    else lastError_ = errorText(db_);
    ShowErrorBox(lastError_);
    return false;
}

// SQLite leaves autocommit mode exactly while a transaction is open, so this also notices one that
// SQLite ended by itself after an error.
bool Connection::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

// The write lock is taken at once: a file that another program holds is refused before the
// first change, not half-way.
bool Connection::Begin()
{
    // Has to come before BEGIN, since ReopenIfReplaced does nothing once a transaction is open.
    ReopenIfReplaced();
    return execute("BEGIN IMMEDIATE");
}

bool Connection::Commit() { return execute("COMMIT"); }

bool Connection::Rollback()
{
    // A full disk or a trigger's RAISE(ROLLBACK) may have ended the transaction already.
    if (db_ && !InTransaction()) return true;
    return execute("ROLLBACK");
}

// ---- Field ----

Cell Field::value() const
{
    // A field that was not found has index_ -1. It reads as NullCell, and set refuses it without a
    // message, as FieldByName has already shown one. Otherwise index_ is a column number of the
    // open table, so a Field has to be fetched again when the table is opened with other columns.
    if (index_ < 0) return NullCell;
    return table_->currentCell(index_);
}

QString Field::Name() const { return index_ < 0 ? QString() : table_->fields_[std::size_t(index_)].name; }
FieldKind Field::Kind() const { return index_ < 0 ? FieldKind::Text : table_->fields_[std::size_t(index_)].kind; }
int Field::Size() const { return index_ < 0 ? 0 : table_->fields_[std::size_t(index_)].size; }
bool Field::IsNull() const { return value().type == Cell::Null; }

// In a Boolean field any number but 0 reads "True", so -1 does as well as 1. A text stored in such
// a field is given as it stands.
QString Field::AsString() const
{
    const Cell v = value();
    if (Kind() == FieldKind::Boolean && isNumber(v)) return numberOf(v) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    return textOf(v);
}

// A text cell is viewed where it lies, without a copy, so the view ends when the rows are reloaded
// or laid out anew, or the edit buffer changes. Anything else is formatted into text_, and that
// view lasts until the next such call on this Field, at most as long as the Field itself.
QStringView Field::AsStringView() const
{
    const Cell v = value();
    if (v.type == Cell::Text) return viewOf(v);
    text_ = AsString();
    return text_;
}

// Numbers are rounded with halves away from zero: 2.5 gives 3 and -2.5 gives -3. An empty text
// reads as 0 without a message. A text such as "2.5" is no integer; it shows the message and then
// also gives 0, so the result alone does not tell the two apart.
qint64 Field::AsInteger() const
{
    const Cell v = value();
    if (v.type == Cell::Integer) return v.integer;
    if (v.type == Cell::Number) return qint64(std::llround(v.number));
    if (v.type == Cell::Text) {
        const QString s = textOf(v);
        qint64 n = 0;
        if (s.isEmpty() || parseInteger(s, n)) return n;
        table_->fail(QStringLiteral("Field %1 holds \"%2\", which is not an integer").arg(Name(), s));
    }
    return 0;
}

// A text is judged more strictly than a number: the number 2 is true, but the text "2" shows the
// message and reads as false. Null and blank texts are false without a message.
bool Field::AsBoolean() const
{
    const Cell v = value();
    if (isNumber(v)) return numberOf(v) != 0;
    if (v.type == Cell::Text) {
        const QString s = textOf(v);
        const QString t = s.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1") ||
            t == QLatin1String("-1"))
            return true;
        if (t.isEmpty() || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return false;
        table_->fail(QStringLiteral("Field %1 holds \"%2\", which is not a Boolean value").arg(Name(), s));
    }
    return false;
}

// A Decimal field that holds 0.1 comes back as about 0.10000000149, so comparing it with the
// double 0.1 fails. Other kinds give the stored double. An empty text reads as 0 without a
// message, an unreadable one as 0 with a message.
double Field::AsFloat() const
{
    const Cell v = value();
    double d = 0;
    if (isNumber(v)) d = numberOf(v);
    else if (v.type == Cell::Text) {
        const QString s = textOf(v);
        if (!s.isEmpty() && !parseFloat(s, d)) {
            table_->fail(QStringLiteral("Field %1 holds \"%2\", which is not a number").arg(Name(), s));
            return 0;
        }
    }
    // Decimal fields are read through a 32-bit floating-point value.
    if (Kind() == FieldKind::Decimal) return double(float(d));
    return d;
}

// Every setter ends here. Only the buffer changes; the file is written by Post. The field is
// marked as changed even when the new value equals the old one, so Post will write and compare it.
bool Field::set(Value v)
{
    if (index_ < 0) return false;
    Table &t = *table_;
    if (t.state_ != State::Edit && t.state_ != State::Insert)
        return t.fail(QStringLiteral("Table %1 is not in edit or insert mode").arg(t.tableName_));
    if (Kind() == FieldKind::AutoInc)
        return t.fail(QStringLiteral("Field %1 cannot be modified").arg(Name()));
    t.buffer_.values[std::size_t(index_)] = std::move(v);
    t.changed_[std::size_t(index_)] = true;
    t.modified_ = true;
    return true;
}

// The text is converted to the kind of the field before it is kept, so "12" in an Integer field
// becomes the number 12. An empty text is no valid number or Boolean value here; Clear is the way
// to make such a field null. An AutoInc field parses its text and is then refused by set.
bool Field::SetAsString(const QString &text)
{
    switch (Kind()) {
    case FieldKind::Text: return set(text);
    case FieldKind::AutoInc:
    case FieldKind::Integer: {
        qint64 n = 0;
        if (!parseInteger(text, n))
            return table_->fail(QStringLiteral("\"%1\" is not a valid integer value for field %2").arg(text, Name()));
        return set(n);
    }
    case FieldKind::Boolean: {
        const QString t = text.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return set(qint64(1));
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return set(qint64(0));
        return table_->fail(QStringLiteral("\"%1\" is not a valid Boolean value for field %2").arg(text, Name()));
    }
    case FieldKind::Decimal:
    case FieldKind::Float: {
        double d = 0;
        if (!parseFloat(text, d))
            return table_->fail(QStringLiteral("\"%1\" is not a valid number for field %2").arg(text, Name()));
        return set(d);
    }
    }
    return false;
}

// The number is brought to the kind of the field: 5 becomes "5" in a text field, 5.0 in a Decimal
// or Float field and 1 in a Boolean one.
bool Field::SetAsInteger(qint64 value)
{
    if (Kind() == FieldKind::Text) return set(QString::number(value));
    if (Kind() == FieldKind::Decimal || Kind() == FieldKind::Float) return set(double(value));
    if (Kind() == FieldKind::Boolean) return set(qint64(value != 0));
    return set(value);
}

bool Field::SetAsBoolean(bool value)
{
    if (Kind() == FieldKind::Text) return set(value ? QStringLiteral("True") : QStringLiteral("False"));
    return set(qint64(value ? 1 : 0));
}

bool Field::SetAsFloat(double value)
{
    // SQLite stores a NaN as NULL, so without this test a failed calculation would be posted as a
    // missing value.
    if (!std::isfinite(value))
        return table_->fail(QStringLiteral("Field %1 cannot hold a value that is not finite").arg(Name()));
    if (Kind() == FieldKind::Text) return set(numberText(value));
    if (Kind() == FieldKind::Integer || Kind() == FieldKind::Boolean) return set(qint64(std::llround(value)));
    return set(value);
}

bool Field::Clear() { return set(std::monostate{}); }

// ---- Table ----

bool Table::fail(const QString &text)
{
    // Always returns false, so that a caller can report and leave in one statement. Helpers that
    // only set lastError_, such as checkLengths and readSlot, leave showing the message to their
    // caller.
    lastError_ = text;
    ShowErrorBox(text);
    return false;
}

bool Table::CheckActive()
{
    if (state_ != State::Inactive) return true;
    return fail(QStringLiteral("Table %1 is not open").arg(tableName_));
}

int Table::fieldIndex(const QString &name) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

Field Table::FindField(const QString &name) { return Field(this, fieldIndex(name)); }

Field Table::FieldByName(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0) fail(QStringLiteral("Field %1 not found in table %2").arg(name, tableName_));
    return Field(this, i);
}

// During an edit the fields read from the buffer, so a caller sees its own values before they are
// posted. Such a cell borrows its text from the buffer and is good only until the field is set
// again.
Cell Table::currentCell(int index) const
{
    if (state_ == State::Edit || state_ == State::Insert) return cellOf(buffer_.values[std::size_t(index)]);
    if (cursor_ < 0) return NullCell;
    return rows_.slot(currentSlot())[index];
}

// The rowid comes first and the fields follow in the order of the list. appendSlot relies on
// exactly this sequence.
QString Table::selectList(const std::vector<FieldDef> &fields) const
{
    QString s = QStringLiteral("SELECT rowid");
    for (const FieldDef &f : fields) s += QLatin1Char(',') + quoted(f.name);
    return s + QStringLiteral(" FROM ") + quoted(tableName_);
}

// Fills only its two arguments, never the table's own rows. A load that fails half-way therefore
// costs nothing, which lets Refresh keep the old rows.
bool Table::load(std::vector<FieldDef> &fields, detail::Rows &rows)
{
    if (!connection_ || !connection_->Connected())
        return fail(QStringLiteral("Table %1: the connection is not open").arg(tableName_));
    sqlite3 *db = connection_->Handle();
    const QString where = QStringLiteral("Table %1 in \"%2\": ").arg(tableName_, connection_->FileName());
    {
        Statement info(db, QStringLiteral("PRAGMA table_info(") + quoted(tableName_) + QLatin1Char(')'));
        if (!info.ok()) return fail(where + info.error());
        int rc;
        while ((rc = info.step()) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 2)));
            // In the result of table_info column 1 is the name, 2 the declared type and 5 the
            // place in the primary key, which is 0 for a field outside it.
            const FieldKind kind = kindOf(type, sqlite3_column_int(info.get(), 5) != 0);
            fields.push_back({name, kind, sizeOf(type, kind)});
        }
        if (rc != SQLITE_DONE) return fail(where + info.error());
    }
    if (fields.empty()) return fail(where + QStringLiteral("no such table"));

    Statement query(db, selectList(fields));
    if (!query.ok()) return fail(where + query.error());
    rows.width = fields.size();
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) appendSlot(rows, query.get());
    if (rc != SQLITE_DONE) return fail(where + query.error());
    // At first the order is simply the slots as they were read; adopt sorts them.
    rows.order.resize(rows.rowids.size());
    for (std::size_t i = 0; i < rows.order.size(); ++i) rows.order[i] = std::uint32_t(i);
    return true;
}

void Table::adopt(std::vector<FieldDef> fields, detail::Rows rows)
{
    fields_ = std::move(fields);
    rows_ = std::move(rows);
    // Must be set before parseSort, which looks up field names only while the table is not
    // Inactive; otherwise every key would carry field -1. If a name no longer exists, its message
    // is shown, the keys are dropped and the rows are sorted by rowid alone.
    state_ = State::Browse;
    generation_ = connection_ ? connection_->Generation() : 0;
    // The sort order names fields that exist only now.
    if (!parseSort(sortText_, sortKeys_)) sortKeys_.clear();
    applySort();
    First();
    lastError_.clear();
}

bool Table::Open()
{
    Close();
    std::vector<FieldDef> fields;
    detail::Rows rows;
    if (!load(fields, rows)) return false;
    adopt(std::move(fields), std::move(rows));
    return true;
}

// sortText_ is kept, so the order given to SetSort applies again at the next Open. All the rows'
// texts go here, and views from AsStringView end with them.
void Table::Close()
{
    state_ = State::Inactive;
    rows_ = detail::Rows();
    fields_.clear();
    buffer_ = Row();
    changed_.clear();
    modified_ = false;
    cursor_ = -1;
    bof_ = eof_ = true;
}

bool Table::Refresh()
{
    if (state_ == State::Inactive) return Open();
    dropPending();
    const bool hadCurrent = cursor_ >= 0;
    // The record is remembered by its rowid, since its position may be another one after the
    // reload. If it is gone from the file, the cursor stays on the first row, where adopt has put
    // it.
    const qint64 current = hadCurrent ? rows_.rowids[currentSlot()] : 0;
    std::vector<FieldDef> fields;
    detail::Rows rows;
    if (connection_) connection_->ReopenIfReplaced();
    // A file that cannot be read now leaves the rows as they were.
    if (!load(fields, rows)) return false;
    adopt(std::move(fields), std::move(rows));
    if (!hadCurrent) return true;
    for (std::size_t p = 0; p < rows_.order.size(); ++p) {
        if (rows_.rowids[rows_.order[p]] == current) {
            cursor_ = int(p);
            bof_ = eof_ = false;
            break;
        }
    }
    return true;
}

// "[Part No] DESC, Name" gives two keys, the first descending. With more than one word the last is
// always taken as the direction, so a name that contains a blank has to be followed by ASC or
// DESC. While the table is closed only the form is checked and the keys get field -1; adopt parses
// the text again once the fields are known.
bool Table::parseSort(const QString &order, std::vector<SortKey> &keys)
{
    keys.clear();
    const QStringList parts = order.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QStringList words = part.simplified().split(QLatin1Char(' '));
        bool descending = false;
        if (words.size() > 1) {
            const QString dir = words.takeLast();
            if (dir.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) descending = true;
            else if (dir.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                return fail(QStringLiteral("Sort order \"%1\": \"%2\" is neither ASC nor DESC").arg(order, dir));
        }
        QString name = words.join(QLatin1Char(' '));
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) name = name.mid(1, name.size() - 2);
        const int f = state_ == State::Inactive ? -1 : fieldIndex(name);
        if (f < 0 && state_ != State::Inactive)
            return fail(QStringLiteral("Sort order \"%1\": field %2 not found").arg(order, name));
        keys.push_back({f, descending});
    }
    return true;
}

bool Table::SetSort(const QString &order)
{
    std::vector<SortKey> keys;
    // sortText_ changes only after the text has been parsed, so a wrong one leaves the previous
    // order in force. The keys are built in a local list for the same reason.
    if (!parseSort(order, keys)) return false;
    sortText_ = order.trimmed();
    if (state_ == State::Inactive) return true;   // applied when the table opens
    dropPending();
    sortKeys_ = std::move(keys);
    applySort();
    First();
    return true;
}

// The rowid decides between rows whose sort fields are all equal, ascending even where the fields
// are descending. This makes the order total, so a row has exactly one right place. applySort has
// to arrive at the same order.
bool Table::less(std::uint32_t slotA, std::uint32_t slotB) const
{
    const Cell *a = rows_.slot(slotA), *b = rows_.slot(slotB);
    for (const SortKey &k : sortKeys_) {
        const int c = compareCells(a[k.field], b[k.field]);
        if (c != 0) return k.descending ? c > 0 : c < 0;
    }
    return rows_.rowids[slotA] < rows_.rowids[slotB];
}

namespace {

// Tells texts apart by their characters.
std::uint64_t hashText(const char16_t *text, qint32 size)
{
    // The size goes into the starting value because the last few characters are filled up with
    // zero bytes: without it a text and the same text with a zero character appended could hash
    // alike. Equal hashes are only a hint, and idOf still compares the characters.
    constexpr std::uint64_t Mix = 0xFF51AFD7ED558CCDull;
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ std::uint64_t(size);
    const char *p = reinterpret_cast<const char *>(text);
    std::size_t bytes = std::size_t(size) * sizeof(char16_t);
    for (; bytes >= 8; p += 8, bytes -= 8) {
        std::uint64_t v;
        // Copied rather than read through a cast pointer, since a text may begin at any even
        // address.
        std::memcpy(&v, p, 8);
        h = (h ^ v) * Mix;
        h ^= h >> 32;
    }
    if (bytes > 0) {
        std::uint64_t v = 0;
        std::memcpy(&v, p, bytes);
        h = (h ^ v) * Mix;
        h ^= h >> 32;
    }
    // The table takes its index from the low bits, so the high ones are folded into them.
    return h ^ (h >> 29);
}

// The values of one sort field, each row's value given the rank of its value among them:
// equal values one rank, the ranks in the order compareCells gives (reversed for a descending
// field). Equal texts are found through a hash of their characters, so that only the distinct
// values are compared with one another.
class FieldRanks {
public:
    // The ranks of field `field` of the rows in `order`; returns the largest rank.
    std::uint32_t rank(const detail::Rows &rows, const std::vector<std::uint32_t> &order, int field, bool descending,
                       std::vector<std::uint32_t> &ranks)
    {
        // The first pass writes into ranks the number of each row's distinct value, and the last
        // line turns those into ranks. The texts "b", "a", "b" get the numbers 0, 1, 0; sorted,
        // "a" has rank 0 and "b" rank 1, so the result is 1, 0, 1 and the largest rank 1. An
        // object serves one field only, since its values and hash table are not cleared.
        const std::size_t n = order.size();
        ranks.resize(n);
        // A few rows at a time: their texts hashed and their places in the table fetched
        // ahead, so that the lookups do not wait for memory one after the other.
        constexpr std::size_t Batch = 16;
        const Cell *cells[Batch];
        std::uint64_t hashes[Batch];
        for (std::size_t p0 = 0; p0 < n; p0 += Batch) {
            const std::size_t m = std::min(Batch, n - p0);
            // Grows before the batch is looked up, so that the prefetched places stay the right
            // ones. It also keeps the table less than half full, so that a search in idOf always
            // meets an empty entry: with 1024 entries it grows once 496 texts are in.
            if ((texts_ + m) * 2 >= table_.size()) grow();
            for (std::size_t i = 0; i < m; ++i) {
                const Cell &c = rows.slot(order[p0 + i])[field];
                cells[i] = &c;
                hashes[i] = 0;
                if (c.type != Cell::Text) continue;
                hashes[i] = hashText(c.text, c.size);
                __builtin_prefetch(&table_[std::size_t(hashes[i]) & (table_.size() - 1)]);
            }
            for (std::size_t i = 0; i < m; ++i) ranks[p0 + i] = idOf(*cells[i], hashes[i]);
        }
        // The distinct values in their order: the null, the numbers as compareCells orders them,
        // then the texts by their characters.
        std::vector<std::uint32_t> byValue, numbers;
        if (nullId_ >= 0) byValue.push_back(std::uint32_t(nullId_));
        for (std::uint32_t i = 0; i < values_.size(); ++i)
            if (values_[i].type == Cell::Integer || values_[i].type == Cell::Number) numbers.push_back(i);
        std::sort(numbers.begin(), numbers.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return compareCells(values_[a], values_[b]) < 0; });
        byValue.insert(byValue.end(), numbers.begin(), numbers.end());
        sortTexts(byValue);
        std::vector<std::uint32_t> rankOf(values_.size());
        std::uint32_t r = 0;
        for (std::size_t i = 0; i < byValue.size(); ++i) {
            if (i > 0) {
                // Distinct texts are unequal; numbers may compare equal (1 and 1.0).
                const Cell &above = values_[byValue[i - 1]], &v = values_[byValue[i]];
                if ((above.type == Cell::Text && v.type == Cell::Text) || compareCells(above, v) != 0) ++r;
            }
            rankOf[byValue[i]] = r;
        }
        // For a descending field the ranks are mirrored at the largest: with r = 2, ranks 0, 1, 2
        // become 2, 1, 0. Nulls, which come first in ascending order, thus come last.
        for (std::uint32_t &v : ranks) v = descending ? r - rankOf[v] : rankOf[v];
        return r;
    }

private:
    // Twelve characters of a distinct text from a place in it, packed so that comparing the
    // numbers compares the characters, and how many characters it has from there (13 for more
    // than twelve): a shorter text sorts before a longer one that begins with it.
    struct Head {
        std::uint64_t part[3];
        std::uint32_t rest;
        std::uint32_t id;
        // Leaves out id, so two texts with the same twelve characters and the same rest count as
        // equal here and form one run in sortTexts.
        bool operator<(const Head &o) const
        {
            for (int i = 0; i < 3; ++i)
                if (part[i] != o.part[i]) return part[i] < o.part[i];
            return rest < o.rest;
        }
        bool sameStart(const Head &o) const
        {
            return part[0] == o.part[0] && part[1] == o.part[1] && part[2] == o.part[2] && rest == o.rest;
        }
    };
    static constexpr std::size_t HeadCharacters = 12;

    // The first character goes into the highest 16 bits of its number: "ab" gives part[0] =
    // 0x0061006200000000 and rest 2. Places past the end are 0, so rest is what sets a text that
    // ends there apart from one that goes on with zero characters.
    Head head(std::uint32_t id, std::size_t from) const
    {
        Head h{{0, 0, 0}, 0, id};
        const char16_t *t = characters_.data() + start_[id];
        const std::size_t size = std::size_t(values_[id].size);
        const std::size_t n = size > from ? std::min(size - from, HeadCharacters) : 0;
        for (std::size_t i = 0; i < n; ++i) h.part[i / 4] |= std::uint64_t(t[from + i]) << (16 * (3 - i % 4));
        h.rest = std::uint32_t(size > from ? std::min(size - from, HeadCharacters + 1) : 0);
        return h;
    }

    // The distinct texts, appended to `into` in the order of their characters: sorted by their
    // first twelve, each group that begins alike and goes on then by the next twelve.
    void sortTexts(std::vector<std::uint32_t> &into) const
    {
        std::vector<Head> heads;
        heads.reserve(texts_);
        for (std::uint32_t i = 0; i < values_.size(); ++i)
            if (values_[i].type == Cell::Text) heads.push_back(head(i, 0));
        struct Group {
            Head *first, *last;
            std::size_t from;
        };
        // Groups still to be sorted wait in this list instead of in recursive calls, so long
        // common beginnings do not deepen the call stack. Each group is a range of heads and is
        // sorted within it, so the groups may be taken in any order.
        std::vector<Group> groups{{heads.data(), heads.data() + heads.size(), 0}};
        while (!groups.empty()) {
            const Group g = groups.back();
            groups.pop_back();
            std::sort(g.first, g.last);
            for (Head *run = g.first; run != g.last;) {
                Head *end = run + 1;
                while (end != g.last && end->sameStart(*run)) ++end;
                // The texts are distinct, so two that begin alike must both go on, and their rest
                // is 13. Their heads are loaded again with the next twelve characters, in place:
                // two texts of 14 characters that differ only in the last are equal from 0 and
                // told apart from 12.
                if (end - run > 1 && run->rest > HeadCharacters) {
                    const std::size_t from = g.from + HeadCharacters;
                    for (Head *h = run; h != end; ++h) *h = head(h->id, from);
                    groups.push_back({run, end, from});
                }
                run = end;
            }
        }
        for (const Head &h : heads) into.push_back(h.id);
    }

    // A distinct text in the hash table: its hash, its number and its length.
    struct Entry {
        std::uint64_t hash;
        std::uint32_t id;   // value number + 1, 0 for an empty entry
        qint32 size;
    };

    // The value's number among the distinct values (h: a text's hash): equal texts and all
    // nulls one number each; numbers each their own, the sort then ranks the equal ones alike.
    // Distinct texts are copied one after the other, so that telling a text from them reads
    // little memory. The table has room for the text.
    std::uint32_t idOf(const Cell &c, std::uint64_t h)
    {
        // All nulls share one number, handed out when the first turns up.
        if (c.type == Cell::Null) {
            if (nullId_ < 0) nullId_ = add(c);
            return std::uint32_t(nullId_);
        }
        if (c.type != Cell::Text) return add(c);
        // The same address and length as the text before mean the same value, with no search.
        // Neighbouring rows often share a text this way once applySort or layOut has merged equal
        // ones.
        if (c.text == lastText_ && c.size == lastSize_) return lastId_;
        const std::size_t mask = table_.size() - 1;
        std::size_t at = std::size_t(h) & mask;
        // On a collision the search goes on to the next entry, round the end of the table, until
        // the text or an empty entry is found. Hash and size are compared first, so that
        // characters are read only for a likely match.
        for (; table_[at].id != 0; at = (at + 1) & mask) {
            const Entry &e = table_[at];
            if (e.hash == h && e.size == c.size &&
                (c.size == 0 || std::memcmp(characters_.data() + start_[e.id - 1], c.text, std::size_t(c.size) * sizeof(char16_t)) == 0))
                return remember(c, e.id - 1);
        }
        const std::uint32_t i = add(c);
        // The offset is kept, not a pointer, because characters_ moves as it grows.
        start_[i] = characters_.size();
        characters_.insert(characters_.end(), c.text, c.text + c.size);
        table_[at] = {h, i + 1, c.size};
        ++texts_;
        return remember(c, i);
    }
    // values_ and start_ grow together, so one number serves both. For nulls and numbers the start
    // stays 0 and is not used.
    std::uint32_t add(const Cell &c)
    {
        values_.push_back(c);
        start_.push_back(0);
        return std::uint32_t(values_.size() - 1);
    }
    std::uint32_t remember(const Cell &c, std::uint32_t i)
    {
        lastText_ = c.text;
        lastSize_ = c.size;
        lastId_ = i;
        return i;
    }
    // Sizes are powers of two from 1024 on, so size - 1 works as a mask for the index. The stored
    // hashes place the entries again without reading a text, and since all entries are distinct,
    // any empty place on the way will do.
    void grow()
    {
        std::vector<Entry> bigger(std::max<std::size_t>(table_.size() * 2, 1024), Entry{0, 0, 0});
        const std::size_t mask = bigger.size() - 1;
        for (const Entry &e : table_) {
            if (e.id == 0) continue;
            std::size_t at = std::size_t(e.hash) & mask;
            while (bigger[at].id != 0) at = (at + 1) & mask;
            bigger[at] = e;
        }
        table_.swap(bigger);
    }

    std::vector<Cell> values_;
    std::vector<std::size_t> start_;    // of a distinct text in characters_
    std::vector<char16_t> characters_;
    std::vector<Entry> table_;
    std::size_t texts_ = 0;
    qint64 nullId_ = -1;
    std::uint32_t lastId_ = 0;
    const char16_t *lastText_ = nullptr;
    // Starts at a size no text has, so that a first text with a null pointer and size 0 is not
    // mistaken for one seen before.
    qint32 lastSize_ = -1;
};

// Sorts `positions` by `keys` (keys[p] of position p), keeping the order of equal keys; the
// keys have `bits` significant bits. Returns the keys in their sorted order.
std::vector<std::uint64_t> radixSort(std::vector<std::uint32_t> &positions, const std::vector<std::uint64_t> &keys, unsigned bits)
{
    // Sorts from the lowest 11 bits upwards. Each pass keeps the order of rows with the same
    // digit, so the work of the earlier passes survives, and rows with equal keys end in the order
    // they came in. With bits = 0 no pass runs and the positions stay as they are.
    constexpr unsigned Digit = 11;
    const std::size_t n = positions.size();
    std::vector<std::uint64_t> key(n), keyTo(n);
    for (std::size_t i = 0; i < n; ++i) key[i] = keys[positions[i]];
    std::vector<std::uint32_t> to(n);
    std::vector<std::size_t> count(std::size_t(1) << Digit);
    for (unsigned shift = 0; shift < bits; shift += Digit) {
        std::fill(count.begin(), count.end(), 0);
        for (std::size_t i = 0; i < n; ++i) ++count[(key[i] >> shift) & (count.size() - 1)];
        // A digit that is the same in every row cannot change the order, so its pass is left out.
        // Without rows every count equals n, and all passes are skipped.
        if (std::find(count.begin(), count.end(), n) != count.end()) continue;   // one digit for all
        std::size_t sum = 0;
        // Turns the counts into the first target place of each digit: counts 2, 0, 3 become 0, 2,
        // 2.
        for (std::size_t &c : count) sum += std::exchange(c, sum);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = count[(key[i] >> shift) & (count.size() - 1)]++;
            keyTo[at] = key[i];
            to[at] = positions[i];
        }
        key.swap(keyTo);
        positions.swap(to);
    }
    return key;
}

} // namespace

void Table::applySort()
{
    const std::size_t n = rows_.order.size(), k = sortKeys_.size();
    std::vector<std::uint32_t> order = rows_.order;
    // The positions of the rows in the order of their rowids, which decide between equal values.
    const auto byRowid = [this](std::uint32_t a, std::uint32_t b) { return rows_.rowids[a] < rows_.rowids[b]; };
    // Both sorts below keep the order of equal rows, so starting from rowid order gives the same
    // tie-break as Table::less.
    if (!std::is_sorted(order.begin(), order.end(), byRowid)) std::sort(order.begin(), order.end(), byRowid);
    // The rows' numbers of the ranks of all sort fields, in the new order, when they fit in 64
    // bits, and each field's place in them.
    std::vector<std::uint64_t> sortedKeys;
    std::vector<unsigned> bits(k), shifts(k);
    if (k > 0) {
        // Each sort field's values ranked, the ranks of all fields one number a row when they fit
        // in 64 bits, the rows then sorted by it keeping the rowid order of equal ones.
        std::vector<std::vector<std::uint32_t>> ranks(k);
        unsigned total = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const std::uint32_t most = FieldRanks().rank(rows_, order, sortKeys_[j].field, sortKeys_[j].descending, ranks[j]);
            // The bits that the largest rank needs: 5 is 101 in binary, and 32 - 29 = 3. Zero is
            // handled apart because __builtin_clz has no defined result for it; a field with one
            // value throughout takes no bits.
            bits[j] = most == 0 ? 0 : unsigned(32 - __builtin_clz(most));
            total += bits[j];
        }
        // The last sort field gets the lowest bits, so the first one weighs most. With 3 and 2
        // bits the shifts are 2 and 0, and a row with ranks 5 and 1 gets the key 5 << 2 | 1 = 21.
        for (std::size_t j = k, shift = 0; j-- > 0; shift += bits[j]) shifts[j] = unsigned(shift);
        std::vector<std::uint32_t> positions(n);
        for (std::size_t p = 0; p < n; ++p) positions[p] = std::uint32_t(p);
        if (total <= 64) {
            std::vector<std::uint64_t> keys(n, 0);
            for (std::size_t j = 0; j < k; ++j)
                for (std::size_t p = 0; p < n; ++p) keys[p] = keys[p] << bits[j] | ranks[j][p];
            sortedKeys = radixSort(positions, keys, total);
        } else {
            // The ranks are too wide for one number and are compared field by field. sortedKeys
            // stays empty, which sends the sharing of texts below to the comparison by characters.
            std::stable_sort(positions.begin(), positions.end(), [&](std::uint32_t a, std::uint32_t b) {
                for (std::size_t j = 0; j < k; ++j)
                    if (ranks[j][a] != ranks[j][b]) return ranks[j][a] < ranks[j][b];
                return false;
            });
        }
        std::vector<std::uint32_t> sorted(n);
        for (std::size_t p = 0; p < n; ++p) sorted[p] = order[positions[p]];
        order.swap(sorted);
    }
    // Rows walked in the new order read one slot after the other.
    bool inPlace = rows_.unused == 0;
    for (std::size_t p = 0; p < n && inPlace; ++p) inPlace = order[p] == p;
    if (inPlace) return;
    if (rows_.unused != 0) {
        layOut(order);
        return;
    }
    permute(std::move(order));
    // A sort field's text equal to the one above it is kept once, so that rows of one machine
    // or assembly read one text. Equal ranks tell equal values without reading the texts.
    if (!sortedKeys.empty()) {
        for (std::size_t p = 1; p < n; ++p) {
            // Bits in which two neighbouring keys agree are 0 here. If a field's whole part is 0,
            // both rows have the same rank there and so the same value. For a field of no bits the
            // mask is 0 and the test always holds.
            const std::uint64_t differ = sortedKeys[p] ^ sortedKeys[p - 1];
            Cell *row = rows_.cells.data() + p * rows_.width, *above = row - rows_.width;
            for (std::size_t j = 0; j < k; ++j) {
                const std::size_t f = std::size_t(sortKeys_[j].field);
                const std::uint64_t mask = bits[j] == 0 ? 0 : ((std::uint64_t(1) << bits[j]) - 1) << shifts[j];
                if ((differ & mask) == 0 && row[f].type == Cell::Text && row[f].size > 0 && above[f].type == Cell::Text)
                    row[f].text = above[f].text;
            }
        }
        return;
    }
    for (std::size_t j = 0; j < k && n > 1; ++j) {
        const std::size_t f = std::size_t(sortKeys_[j].field);
        Cell *above = rows_.cells.data() + f;
        for (std::size_t p = 1; p < n; ++p) {
            Cell *c = above + rows_.width;
            // Only the pointer is replaced, as type and size are the same already. Going
            // downwards, a whole run of equal texts ends up at the address of its first row.
            if (sameText(*c, *above)) c->text = above->text;
            above = c;
        }
    }
}

void Table::permute(std::vector<std::uint32_t> order)
{
    // Slot p takes the row of slot order[p], one cycle of the permutation after the other.
    const std::size_t w = rows_.width;
    std::vector<Cell> held(w);
    Cell *cells = rows_.cells.data();
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        std::copy_n(cells + start * w, w, held.data());
        const qint64 heldRowid = rows_.rowids[start];
        std::size_t to = start;
        while (order[to] != start) {
            const std::size_t from = order[to];
            std::copy_n(cells + from * w, w, cells + to * w);
            rows_.rowids[to] = rows_.rowids[from];
            order[to] = std::uint32_t(to);
            to = from;
        }
        std::copy_n(held.data(), w, cells + to * w);
        rows_.rowids[to] = heldRowid;
        order[to] = std::uint32_t(to);
    }
    for (std::size_t p = 0; p < order.size(); ++p) rows_.order[p] = std::uint32_t(p);
}

void Table::layOut(const std::vector<std::uint32_t> &order)
{
    // The slots in `order`, the texts copied after one another; a text equal to the one above
    // it in the same field is kept once.
    detail::Rows next;
    // Everything is built in next while rows_ still exists, because the cells copied from point
    // into its texts. The assignment at the end lets go of the old blocks, and from then on
    // earlier slot numbers, cell pointers and text views are no longer valid.
    const std::size_t n = order.size(), w = rows_.width;
    next.width = w;
    next.cells.Extend(n * w);
    next.rowids.resize(n);
    next.order.resize(n);
    const Cell *above = nullptr;
    for (std::size_t p = 0; p < n; ++p) {
        const Cell *from = rows_.slot(order[p]);
        Cell *to = next.cells.data() + p * w;
        next.rowids[p] = rows_.rowids[order[p]];
        next.order[p] = std::uint32_t(p);
        for (std::size_t f = 0; f < w; ++f) {
            // A text without characters keeps its pointer, which is null or EmptyText and so
            // belongs to no block.
            Cell c = from[f];
            if (c.type == Cell::Text && c.size > 0)
                c.text = above && sameText(above[f], c) ? above[f].text : next.texts.Add(viewOf(c));
            to[f] = c;
        }
        // Points at the row just written, not at its source, so a shared text is one that lives in
        // the new store.
        above = to;
    }
    rows_ = std::move(next);
}

// A new layout copies all rows, so it waits until it pays: a small table collects 4097 unused
// slots first, one of 10000 rows 10001. Positions in the order stay the same and only slot numbers
// change, so cursor_ remains right while a slot number taken before the call does not.
void Table::settle()
{
    // Slots left behind by posts and deletes are given back once they outnumber the rows.
    if (rows_.unused > std::max<std::size_t>(rows_.order.size(), 4096)) layOut(rows_.order);
}

// Used by Post when the record just written cannot be read back. The texts are copied into the
// store because buffer_ is emptied soon afterwards.
std::uint32_t Table::addSlot(const Row &row)
{
    const std::uint32_t slot = std::uint32_t(rows_.rowids.size());
    rows_.rowids.push_back(row.rowid);
    Cell *to = rows_.cells.Extend(rows_.width);
    for (std::size_t f = 0; f < rows_.width; ++f) {
        Cell c = cellOf(row.values[f]);
        if (c.type == Cell::Text) c.text = rows_.texts.Add(viewOf(c));
        to[f] = c;
    }
    return slot;
}

// Needs rows_.order to be sorted as less sorts, and the slot not to be in it yet. Without sort
// keys the rowid alone gives the place.
std::size_t Table::sortedPosition(std::uint32_t slot) const
{
    const auto at = std::upper_bound(rows_.order.begin(), rows_.order.end(), slot,
                                     [this](std::uint32_t a, std::uint32_t b) { return less(a, b); });
    return std::size_t(at - rows_.order.begin());
}

// Every move of the cursor and every reload passes through here, so values not yet posted are
// dropped without a question. A caller that wants them kept has to call Post first.
void Table::dropPending()
{
    if (state_ == State::Edit || state_ == State::Insert) Cancel();
}

void Table::First()
{
    dropPending();
    cursor_ = IsEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = IsEmpty();
}

void Table::Last()
{
    dropPending();
    cursor_ = IsEmpty() ? -1 : RecordCount() - 1;
    eof_ = true;
    bof_ = IsEmpty();
}

// On the last row the cursor stays and only eof_ is set. A loop that calls First and then Next
// until eof_ thus sees each row once and ends with the last row still current. Prior does the same
// towards the top with bof_.
void Table::Next()
{
    dropPending();
    if (IsEmpty()) {
        bof_ = eof_ = true;
        return;
    }
    bof_ = false;
    if (cursor_ + 1 < RecordCount()) {
        ++cursor_;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void Table::Prior()
{
    dropPending();
    if (IsEmpty()) {
        bof_ = eof_ = true;
        return;
    }
    eof_ = false;
    if (cursor_ > 0) {
        --cursor_;
        bof_ = false;
    } else {
        bof_ = true;
    }
}

int Table::RecNo() const { return cursor_ < 0 ? 0 : cursor_ + 1; }

// Searches from the first row in the current order, not from the cursor, and stops at the first
// match. Without a match the cursor stays where it was. The arguments are checked before pending
// changes are dropped, so a misspelt field name does not cost the caller an edit.
bool Table::Locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    if (!CheckActive()) return false;
    const QStringList names = fieldNames.split(QLatin1Char(';'));
    if (names.size() != values.size())
        return fail(QStringLiteral("Locate on %1: %2 fields but %3 values").arg(fieldNames).arg(names.size()).arg(values.size()));
    // Each field with the value wanted, read once as the comparison needs it.
    struct Wanted {
        int field;
        const FieldDef *def;
        bool isNull;
        bool numeric;
        double number;
        QString text;
    };
    std::vector<Wanted> wanted;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const int f = fieldIndex(names[k].trimmed());
        if (f < 0) return fail(QStringLiteral("Field %1 not found in table %2").arg(names[k].trimmed(), tableName_));
        const QVariant &v = values[k];
        Wanted w{f, &fields_[std::size_t(f)], v.isNull(), false, 0, v.toString()};
        w.number = v.toDouble(&w.numeric);
        wanted.push_back(std::move(w));
    }
    dropPending();
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A null text reads as the empty one, and every text begins with that.
    const auto begins = [&](QStringView stored, const QString &wanted) {
        return wanted.isEmpty() || stored.startsWith(wanted, cs);
    };
    const auto matches = [&](const Cell &stored, const Wanted &w) {
        // Stored numbers are compared by value, so a wanted "12" finds 12, and a wanted text that
        // is no number finds none. With partialKey the number goes on to the text comparison
        // instead, where 123 begins with "12".
        if (w.def->kind != FieldKind::Text && isNumber(stored) && !options.partialKey) return w.numeric && numberOf(stored) == w.number;
        // In fields other than text, a null is found only by a null. In a text field it goes on as
        // the empty text and is also found by "".
        if (stored.type == Cell::Null && w.def->kind != FieldKind::Text) return w.isNull;
        if (stored.type == Cell::Text)
            return options.partialKey ? begins(viewOf(stored), w.text) : viewOf(stored).compare(w.text, cs) == 0;
        const QString s = textOf(stored);
        return options.partialKey ? begins(s, w.text) : s.compare(w.text, cs) == 0;
    };
    for (std::size_t p = 0; p < rows_.order.size(); ++p) {
        const Cell *row = rows_.slot(rows_.order[p]);
        bool all = true;
        for (std::size_t k = 0; k < wanted.size() && all; ++k) all = matches(row[wanted[k].field], wanted[k]);
        if (all) {
            cursor_ = int(p);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

bool Table::Append()
{
    if (!CheckActive()) return false;
    dropPending();
    // Remembered so that Cancel can return to the row that was current.
    cursorBeforeAppend_ = cursor_;
    buffer_ = Row();
    buffer_.values.assign(fields_.size(), Value{});
    // No field is marked yet. Post names only marked fields in its INSERT, so the others get the
    // defaults declared in the file.
    changed_.assign(fields_.size(), false);
    modified_ = false;
    state_ = State::Insert;
    bof_ = false;
    eof_ = true;
    return true;
}

bool Table::Edit()
{
    if (!CheckActive()) return false;
    // A second call keeps what has already been entered in the buffer.
    if (state_ == State::Edit || state_ == State::Insert) return true;
    if (cursor_ < 0) return fail(QStringLiteral("Table %1 has no current record to edit").arg(tableName_));
    const std::uint32_t slot = currentSlot();
    buffer_ = Row();
    buffer_.rowid = rows_.rowids[slot];
    const Cell *row = rows_.slot(slot);
    // The buffer gets copies, and the slot keeps the values as they were read. Post needs those to
    // find out whether the file still holds them.
    for (std::size_t f = 0; f < rows_.width; ++f) buffer_.values.push_back(valueOf(row[f]));
    changed_.assign(fields_.size(), false);
    modified_ = false;
    state_ = State::Edit;
    return true;
}

void Table::Cancel()
{
    // Has to run before state_ is changed, since only an Insert has a remembered cursor to
    // restore.
    if (state_ == State::Insert) cursor_ = cursorBeforeAppend_;
    if (state_ == State::Edit || state_ == State::Insert) state_ = State::Browse;
    buffer_ = Row();
    changed_.clear();
    modified_ = false;
    if (state_ == State::Browse && cursor_ >= 0) bof_ = eof_ = false;
    if (IsEmpty()) bof_ = eof_ = true;
}

// SQLite does not enforce the n of VARCHAR(n), so the limit is checked here. Only changed fields
// count: an overlong text already in the file does not block an edit of another field. Sets
// lastError_ without showing it, as Post does that.
bool Table::checkLengths(const Row &row, const std::vector<bool> &changed)
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!changed[i] || fields_[i].size <= 0) continue;
        const auto *s = std::get_if<QString>(&row.values[i]);
        if (s && s->size() > fields_[i].size) {
            lastError_ = QStringLiteral("Field %1 of table %2 holds at most %3 characters; the text has %4")
                             .arg(fields_[i].name, tableName_)
                             .arg(fields_[i].size)
                             .arg(s->size());
            return false;
        }
    }
    return true;
}

// The row is read again after a write because defaults, column types and triggers may have made
// the stored values differ from those sent. On success the new slot stands at the end of the
// cells, which may have moved; on failure nothing was added.
bool Table::readSlot(qint64 rowid, std::uint32_t &slot)
{
    Statement s(connection_->Handle(), selectList(fields_) + QStringLiteral(" WHERE rowid = ?"));
    if (!s.ok()) {
        lastError_ = s.error();
        return false;
    }
    s.bind(1, rowid);
    if (s.step() != SQLITE_ROW) {
        lastError_ = QStringLiteral("The record of table %1 is no longer in the file").arg(tableName_);
        return false;
    }
    slot = appendSlot(rows_, s.get());
    return true;
}

// For a marked text "Bolt" in Name and a null in Qty this gives: AND CAST("Name" AS TEXT) IS ? AND
// "Qty" IS NULL. It begins with AND and so has to follow another condition. The cast is needed
// because a blob is kept as text too and would not equal one in the file. bindRead supplies the
// values in the same sequence.
QString Table::matchRead(const Cell *row, const std::vector<bool> &fields) const
{
    QString s;
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        if (!fields[f]) continue;
        const QString name = quoted(fields_[f].name);
        switch (row[f].type) {
        case Cell::Null: s += QStringLiteral(" AND ") + name + QStringLiteral(" IS NULL"); break;
        case Cell::Text: s += QStringLiteral(" AND CAST(") + name + QStringLiteral(" AS TEXT) IS ?"); break;
        default: s += QStringLiteral(" AND ") + name + QStringLiteral(" IS ?"); break;
        }
    }
    return s;
}

// Called when a write touched no row, to tell the two reasons apart. asRead becomes false if the
// record is gone or differs in the marked fields, and true if it is unchanged and something else
// dropped the write. The return value only says whether the question could be answered.
bool Table::stillAsRead(qint64 rowid, const Cell *row, const std::vector<bool> &fields, bool &asRead)
{
    Statement s(connection_->Handle(),
                QStringLiteral("SELECT 1 FROM ") + quoted(tableName_) + QStringLiteral(" WHERE rowid=?") + matchRead(row, fields));
    if (!s.ok()) {
        lastError_ = s.error();
        return false;
    }
    s.bind(1, rowid);
    bindRead(s, 2, row, fields);
    const int rc = s.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        lastError_ = s.error();
        return false;
    }
    asRead = rc == SQLITE_ROW;
    return true;
}

bool Table::readFromReplacedFile()
{
    connection_->ReopenIfReplaced();
    // The numbers differ when this call, or another table on the same connection, has opened the
    // new file. Replaced still holds when the old file is gone but no swap was possible, because a
    // transaction is open or nothing usable lies in its place.
    return generation_ != connection_->Generation() || connection_->Replaced();
}

bool Table::refusedAsChanged()
{
    Cancel();
    fail(RecordChangedText);
    // The rows as the file holds them now; the change stays with the caller, to be made again.
    Refresh();
    // Set once more because Refresh overwrites it: adopt clears it, and a failed load puts its own
    // message there.
    lastError_ = RecordChangedText;
    return false;
}

// Asks the file rather than the loaded rows, so it also sees what other programs have written
// since. An empty result means that the question could not be answered, with the message already
// shown, and must not be taken for false. Cursor and pending changes stay as they are.
std::optional<bool> Table::FileHolds(const QString &fieldNames, const QVariantList &values)
{
    if (!CheckActive()) return std::nullopt;
    const QStringList names = fieldNames.split(QLatin1Char(';'));
    if (names.size() != values.size()) {
        fail(QStringLiteral("FileHolds on %1: %2 fields but %3 values").arg(fieldNames).arg(names.size()).arg(values.size()));
        return std::nullopt;
    }
    if (!connection_ || !connection_->Connected()) {
        fail(QStringLiteral("Table %1: the connection is not open").arg(tableName_));
        return std::nullopt;
    }
    connection_->ReopenIfReplaced();
    // As Locate compares: a text field by its text, a null text as the empty one.
    QString sql = QStringLiteral("SELECT 1 FROM ") + quoted(tableName_) + QStringLiteral(" WHERE 1");
    std::vector<Value> bound;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const int f = fieldIndex(names[k].trimmed());
        if (f < 0) {
            fail(QStringLiteral("Field %1 not found in table %2").arg(names[k].trimmed(), tableName_));
            return std::nullopt;
        }
        const QString name = quoted(fields_[std::size_t(f)].name);
        const QVariant &v = values[k];
        bool numeric = false;
        const double number = v.toDouble(&numeric);
        if (fields_[std::size_t(f)].kind == FieldKind::Text) {
            sql += QStringLiteral(" AND COALESCE(CAST(") + name + QStringLiteral(" AS TEXT), '') = ?");
            // An empty text is bound instead of a null one, since = compared with NULL is never
            // true.
            bound.emplace_back(v.toString().isNull() ? QString(QLatin1String("")) : v.toString());
        } else if (v.isNull()) {
            sql += QStringLiteral(" AND ") + name + QStringLiteral(" IS NULL");
        } else if (numeric) {
            sql += QStringLiteral(" AND ") + name + QStringLiteral(" = ?");
            bound.emplace_back(number);
        } else {
            sql += QStringLiteral(" AND CAST(") + name + QStringLiteral(" AS TEXT) = ?");
            bound.emplace_back(v.toString());
        }
    }
    Statement s(connection_->Handle(), sql + QStringLiteral(" LIMIT 1"));
    if (!s.ok()) {
        fail(s.error());
        return std::nullopt;
    }
    // bound holds only the values that have a question mark, as IS NULL takes none, so its index
    // and not the field's gives the parameter number.
    for (std::size_t i = 0; i < bound.size(); ++i) s.bind(int(i) + 1, bound[i]);
    const int rc = s.step();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(s.error());
    return std::nullopt;
}

bool Table::Post()
{
    // With nothing pending this is a success that writes nothing; only a closed table is reported.
    if (state_ != State::Edit && state_ != State::Insert) return CheckActive();
    // Every failure gives up the edit: the table is back in Browse before the message shows, and
    // the caller has to enter the change again.
    const auto failed = [this] {
        const QString error = lastError_;
        Cancel();
        return fail(error);
    };
    if (!connection_ || !connection_->Connected()) {
        lastError_ = QStringLiteral("Table %1: the connection is not open").arg(tableName_);
        return failed();
    }
    // Lengths are checked before the file is touched, and the swapped file is looked for before
    // any SQL is built, as a rowid from the old file could name another record in the new one.
    if (!checkLengths(buffer_, changed_)) return failed();
    if (readFromReplacedFile()) return refusedAsChanged();
    sqlite3 *db = connection_->Handle();

    // Holds the changed fields in ascending order. The names in the SQL and the bound values both
    // follow this list, which keeps each value with its field.
    std::vector<int> set;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (changed_[i]) set.push_back(int(i));

    qint64 rowid = buffer_.rowid;
    if (state_ == State::Insert) {
        QString sql = QStringLiteral("INSERT INTO ") + quoted(tableName_);
        // An INSERT with an empty list of fields is no valid SQL, so a record in which nothing was
        // set needs this form.
        if (set.empty()) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QString names, marks;
            for (int f : set) {
                names += (names.isEmpty() ? QString() : QStringLiteral(",")) + quoted(fields_[std::size_t(f)].name);
                marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
            }
            sql += QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
        }
        Statement s(db, sql);
        if (!s.ok()) {
            lastError_ = s.error();
            return failed();
        }
        for (std::size_t k = 0; k < set.size(); ++k) s.bind(int(k) + 1, buffer_.values[std::size_t(set[k])]);
        if (s.step() != SQLITE_DONE) {
            lastError_ = s.error();
            return failed();
        }
        // A trigger may drop the row without an error.
        if (sqlite3_changes(db) == 0) {
            lastError_ = QStringLiteral("The file did not store the new record of table %1").arg(tableName_);
            return failed();
        }
        // Has to be read before anything else is inserted on this connection.
        rowid = sqlite3_last_insert_rowid(db);
    } else if (!set.empty()) {
        // For a changed Qty this gives UPDATE "T" SET "Qty"=? WHERE rowid=? AND "Qty" IS ?, with
        // the new value as parameter 1, the rowid as 2 and the value read before as 3. Only the
        // fields written are compared, so changes that two programs make to different fields of
        // one record can both go in. An edit without changes skips all this, and its row is merely
        // read again.
        QString sql = QStringLiteral("UPDATE ") + quoted(tableName_) + QStringLiteral(" SET ");
        for (std::size_t k = 0; k < set.size(); ++k)
            sql += (k ? QStringLiteral(",") : QString()) + quoted(fields_[std::size_t(set[k])].name) + QStringLiteral("=?");
        // Only the row that holds what was read of the fields written.
        const Cell *read = rows_.slot(currentSlot());
        sql += QStringLiteral(" WHERE rowid=?") + matchRead(read, changed_);
        Statement s(db, sql);
        if (!s.ok()) {
            lastError_ = s.error();
            return failed();
        }
        for (std::size_t k = 0; k < set.size(); ++k) s.bind(int(k) + 1, buffer_.values[std::size_t(set[k])]);
        s.bind(int(set.size()) + 1, rowid);
        bindRead(s, int(set.size()) + 2, read, changed_);
        if (s.step() != SQLITE_DONE) {
            lastError_ = s.error();
            return failed();
        }
        if (sqlite3_changes(db) == 0) {
            bool asRead = false;
            // read still points into the cells here, as nothing has been added to them since.
            // readSlot below may move them, after which it must not be used.
            if (!stillAsRead(rowid, read, changed_, asRead)) return failed();
            if (!asRead) return refusedAsChanged();
            // A trigger may drop the change without an error.
            lastError_ = QStringLiteral("The file did not store the changed record of table %1").arg(tableName_);
            return failed();
        }
    }

    // The row as the file holds it now, in its place in the sort order.
    std::uint32_t slot = 0;
    if (!readSlot(rowid, slot)) {
        buffer_.rowid = rowid;
        slot = addSlot(buffer_);
    }
    if (state_ == State::Edit) {
        // The old entry is taken out first, while cursor_ still gives its position, so that
        // sortedPosition searches only the other rows. Its slot stays behind unused until settle
        // clears it away.
        rows_.order.erase(rows_.order.begin() + cursor_);
        ++rows_.unused;
    }
    const std::size_t at = sortedPosition(slot);
    rows_.order.insert(rows_.order.begin() + qsizetype(at), slot);
    // The cursor follows the record to its new place, which may be far off if a sort field was
    // changed.
    cursor_ = int(at);
    settle();
    state_ = State::Browse;
    buffer_ = Row();
    changed_.clear();
    modified_ = false;
    bof_ = eof_ = false;
    return true;
}

bool Table::Delete()
{
    if (!CheckActive()) return false;
    // A record that was never posted is not in the file, so deleting it just drops the buffer.
    if (state_ == State::Insert) {
        Cancel();
        return true;
    }
    dropPending();
    if (cursor_ < 0) return fail(QStringLiteral("Table %1 is empty: no record to delete").arg(tableName_));
    if (!connection_ || !connection_->Connected())
        return fail(QStringLiteral("Table %1: the connection is not open").arg(tableName_));
    if (readFromReplacedFile()) return refusedAsChanged();
    // Only the row that holds every value that was read.
    const qint64 rowid = rows_.rowids[currentSlot()];
    const Cell *read = rows_.slot(currentSlot());
    // Unlike Post this compares all fields, so a record that another program has changed anywhere
    // is not deleted unseen; the caller gets the reloaded rows instead.
    const std::vector<bool> all(fields_.size(), true);
    Statement s(connection_->Handle(),
                QStringLiteral("DELETE FROM ") + quoted(tableName_) + QStringLiteral(" WHERE rowid=?") + matchRead(read, all));
    if (!s.ok()) return fail(s.error());
    s.bind(1, rowid);
    bindRead(s, 2, read, all);
    if (s.step() != SQLITE_DONE) return fail(s.error());
    if (sqlite3_changes(connection_->Handle()) == 0) {
        bool asRead = false;
        if (!stillAsRead(rowid, read, all, asRead)) return fail(lastError_);
        if (!asRead) return refusedAsChanged();
        return fail(QStringLiteral("The file did not delete the record of table %1").arg(tableName_));
    }
    rows_.order.erase(rows_.order.begin() + cursor_);
    ++rows_.unused;
    settle();
    // The next row has moved up under the cursor, so the cursor changes only when the last row
    // went: it then steps back by one, or to -1 when no row is left.
    if (cursor_ >= RecordCount()) cursor_ = RecordCount() - 1;
    bof_ = eof_ = IsEmpty();
    return true;
}

} // namespace dataset
