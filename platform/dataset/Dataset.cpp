#include "dataset/Dataset.h"

#include "forms/DialogService.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace dataset {

void ShowErrorBox(const QString &text)
{
    forms::dialogs().message(text, QCoreApplication::applicationName(), forms::MsgButtons::Ok,
                             forms::MsgIcon::Error);
}

namespace {

QString errorText(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// One prepared statement, finalized when it goes.
class Statement {
public:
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
    void bind(int i, const Value &v)
    {
        if (const auto *n = std::get_if<qint64>(&v)) sqlite3_bind_int64(stmt_, i, *n);
        else if (const auto *d = std::get_if<double>(&v)) sqlite3_bind_double(stmt_, i, *d);
        else if (const auto *s = std::get_if<QString>(&v))
            sqlite3_bind_text16(stmt_, i, s->utf16(), int(s->size() * 2), SQLITE_TRANSIENT);
        else sqlite3_bind_null(stmt_, i);
    }
    int step() { return sqlite3_step(stmt_); }
    QString error() const { return errorText(db_); }

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
    int rc_;
};

Value columnValue(sqlite3_stmt *s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT: return sqlite3_column_double(s, i);
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_TEXT: {
        // The file's own UTF-8, converted once here.
        const char *t = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
        return QString::fromUtf8(t, sqlite3_column_bytes(s, i));
    }
    default: {   // a blob: its bytes as text
        const char *b = static_cast<const char *>(sqlite3_column_blob(s, i));
        return QString::fromUtf8(b, sqlite3_column_bytes(s, i));
    }
    }
}

// The texts of one column as they are read: a text that repeats down the column (a machine's
// name in every row of its tools) is stored once and shared. A column whose texts hardly repeat
// stops pooling after its first rows.
class ColumnTexts {
public:
    Value take(sqlite3_stmt *s, int i)
    {
        if (sqlite3_column_type(s, i) != SQLITE_TEXT) return columnValue(s, i);
        const char *t = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
        const int bytes = sqlite3_column_bytes(s, i);
        if (!pooling_) return QString::fromUtf8(t, bytes);
        key_.assign(t, std::size_t(bytes));
        auto [at, added] = texts_.try_emplace(key_);
        if (added) at->second = QString::fromUtf8(t, bytes);
        QString text = at->second;
        if ((++seen_ == Trial && texts_.size() > Trial / 2) || texts_.size() > Most) stop();
        return text;
    }

private:
    static constexpr std::size_t Trial = 512, Most = 65536;
    void stop()
    {
        pooling_ = false;
        texts_.clear();
    }
    std::unordered_map<std::string, QString> texts_;
    std::string key_;
    std::size_t seen_ = 0;
    bool pooling_ = true;
};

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
    if (kind != FieldKind::Text) return 0;
    const int open = declared.indexOf(QLatin1Char('('));
    const int close = declared.indexOf(QLatin1Char(')'), open + 1);
    if (open < 0 || close < 0) return 0;
    bool ok = false;
    const int n = declared.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

bool isNumber(const Value &v) { return std::holds_alternative<qint64>(v) || std::holds_alternative<double>(v); }
double numberOf(const Value &v)
{
    if (const auto *n = std::get_if<qint64>(&v)) return double(*n);
    return std::get<double>(v);
}

QString numberText(double d) { return QString::number(d, 'g', 15); }

QString textOf(const Value &v)
{
    if (const auto *s = std::get_if<QString>(&v)) return *s;
    if (const auto *n = std::get_if<qint64>(&v)) return QString::number(*n);
    if (const auto *d = std::get_if<double>(&v)) return numberText(*d);
    return QString();
}

// Null first, then numbers by value, then texts by their character codes.
int compareValues(const Value &a, const Value &b)
{
    const auto rank = [](const Value &v) { return v.index() == 0 ? 0 : isNumber(v) ? 1 : 2; };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 0) return 0;
    if (ra == 1) {
        if (std::holds_alternative<qint64>(a) && std::holds_alternative<qint64>(b)) {
            const qint64 x = std::get<qint64>(a), y = std::get<qint64>(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = numberOf(a), y = numberOf(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const int c = QString::compare(std::get<QString>(a), std::get<QString>(b), Qt::CaseSensitive);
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

const Value NullValue{};

} // namespace

// ---- Connection ----

Connection::~Connection() { Close(); }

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

bool Connection::Open()
{
    Close();
    const QString file = FileName();
    const auto failed = [&](const QString &why) {
        lastError_ = QStringLiteral("Cannot open the database \"%1\": %2").arg(file, why);
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        ShowErrorBox(lastError_);
        return false;
    };
    if (file.isEmpty()) return failed(QStringLiteral("no file named in the connection string"));
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return failed(db_ ? errorText(db_) : QStringLiteral("out of memory"));
    sqlite3_extended_result_codes(db_, 1);
    // A lock that another program holds is waited for before anything gives up.
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    // Reading the schema tells a database from any other file.
    Statement probe(db_, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!probe.ok() || probe.step() != SQLITE_ROW) return failed(errorText(db_));
    lastError_.clear();
    return true;
}

void Connection::Close()
{
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Connection::execute(const char *sql)
{
    if (!db_) lastError_ = QStringLiteral("The connection to \"%1\" is not open").arg(FileName());
    else if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    else lastError_ = errorText(db_);
    ShowErrorBox(lastError_);
    return false;
}

bool Connection::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

// The write lock is taken at once: a file that another program holds is refused before the
// first change, not half-way.
bool Connection::Begin() { return execute("BEGIN IMMEDIATE"); }

bool Connection::Commit() { return execute("COMMIT"); }

bool Connection::Rollback()
{
    // A full disk or a trigger's RAISE(ROLLBACK) may have ended the transaction already.
    if (db_ && !InTransaction()) return true;
    return execute("ROLLBACK");
}

// ---- Field ----

const Value &Field::value() const
{
    if (index_ < 0) return NullValue;
    return table_->currentValue(index_);
}

QString Field::Name() const { return index_ < 0 ? QString() : table_->fields_[std::size_t(index_)].name; }
FieldKind Field::Kind() const { return index_ < 0 ? FieldKind::Text : table_->fields_[std::size_t(index_)].kind; }
int Field::Size() const { return index_ < 0 ? 0 : table_->fields_[std::size_t(index_)].size; }
bool Field::IsNull() const { return value().index() == 0; }

QString Field::AsString() const
{
    const Value &v = value();
    if (Kind() == FieldKind::Boolean && isNumber(v)) return numberOf(v) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    return textOf(v);
}

qint64 Field::AsInteger() const
{
    const Value &v = value();
    if (const auto *n = std::get_if<qint64>(&v)) return *n;
    if (const auto *d = std::get_if<double>(&v)) return qint64(std::llround(*d));
    if (const auto *s = std::get_if<QString>(&v)) {
        qint64 n = 0;
        if (s->isEmpty() || parseInteger(*s, n)) return n;
        table_->fail(QStringLiteral("Field %1 holds \"%2\", which is not an integer").arg(Name(), *s));
    }
    return 0;
}

bool Field::AsBoolean() const
{
    const Value &v = value();
    if (isNumber(v)) return numberOf(v) != 0;
    if (const auto *s = std::get_if<QString>(&v)) {
        const QString t = s->trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1") ||
            t == QLatin1String("-1"))
            return true;
        if (t.isEmpty() || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return false;
        table_->fail(QStringLiteral("Field %1 holds \"%2\", which is not a Boolean value").arg(Name(), *s));
    }
    return false;
}

double Field::AsFloat() const
{
    const Value &v = value();
    double d = 0;
    if (isNumber(v)) d = numberOf(v);
    else if (const auto *s = std::get_if<QString>(&v)) {
        if (!s->isEmpty() && !parseFloat(*s, d)) {
            table_->fail(QStringLiteral("Field %1 holds \"%2\", which is not a number").arg(Name(), *s));
            return 0;
        }
    }
    // Decimal fields are read through a 32-bit floating-point value.
    if (Kind() == FieldKind::Decimal) return double(float(d));
    return d;
}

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
    lastError_ = text;
    ShowErrorBox(text);
    return false;
}

bool Table::ensureOpen()
{
    if (state_ != State::Inactive) return true;
    return fail(QStringLiteral("Table %1 is not open").arg(tableName_));
}

bool Table::CheckActive() { return ensureOpen(); }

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

const Value &Table::currentValue(int index) const
{
    if (state_ == State::Edit || state_ == State::Insert) return buffer_.values[std::size_t(index)];
    if (cursor_ < 0) return NullValue;
    return rows_[std::size_t(cursor_)].values[std::size_t(index)];
}

QString Table::selectList(const std::vector<FieldDef> &fields) const
{
    QString s = QStringLiteral("SELECT rowid");
    for (const FieldDef &f : fields) s += QLatin1Char(',') + quoted(f.name);
    return s + QStringLiteral(" FROM ") + quoted(tableName_);
}

bool Table::load(std::vector<FieldDef> &fields, std::vector<Row> &rows)
{
    if (!connection_ || !connection_->Connected())
        return fail(QStringLiteral("Table %1: the connection is not open").arg(tableName_));
    sqlite3 *db = connection_->Handle();
    const QString where = QStringLiteral("Table %1 in \"%2\": ").arg(tableName_, connection_->FileName());
    fields.clear();
    rows.clear();
    {
        Statement info(db, QStringLiteral("PRAGMA table_info(") + quoted(tableName_) + QLatin1Char(')'));
        if (!info.ok()) return fail(where + info.error());
        int rc;
        while ((rc = info.step()) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 2)));
            const FieldKind kind = kindOf(type, sqlite3_column_int(info.get(), 5) != 0);
            fields.push_back({name, kind, sizeOf(type, kind)});
        }
        if (rc != SQLITE_DONE) return fail(where + info.error());
    }
    if (fields.empty()) return fail(where + QStringLiteral("no such table"));

    Statement query(db, selectList(fields));
    if (!query.ok()) return fail(where + query.error());
    const int n = int(fields.size());
    std::vector<ColumnTexts> texts(static_cast<std::size_t>(n));
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        Row r;
        r.rowid = sqlite3_column_int64(query.get(), 0);
        r.values.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) r.values.push_back(texts[std::size_t(i)].take(query.get(), i + 1));
        rows.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) {
        rows.clear();
        return fail(where + query.error());
    }
    return true;
}

void Table::adopt(std::vector<FieldDef> fields, std::vector<Row> rows)
{
    fields_ = std::move(fields);
    rows_ = std::move(rows);
    state_ = State::Browse;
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
    std::vector<Row> rows;
    if (!load(fields, rows)) return false;
    adopt(std::move(fields), std::move(rows));
    return true;
}

void Table::Close()
{
    state_ = State::Inactive;
    rows_.clear();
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
    const qint64 current = hadCurrent ? rows_[std::size_t(cursor_)].rowid : 0;
    std::vector<FieldDef> fields;
    std::vector<Row> rows;
    // A file that cannot be read now leaves the rows as they were.
    if (!load(fields, rows)) return false;
    adopt(std::move(fields), std::move(rows));
    if (!hadCurrent) return true;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].rowid == current) {
            cursor_ = int(r);
            bof_ = eof_ = false;
            break;
        }
    }
    return true;
}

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
    if (!parseSort(order, keys)) return false;
    sortText_ = order.trimmed();
    if (state_ == State::Inactive) return true;   // applied when the table opens
    dropPending();
    sortKeys_ = std::move(keys);
    applySort();
    First();
    return true;
}

bool Table::less(const Row &a, const Row &b) const
{
    for (const SortKey &k : sortKeys_) {
        const int c = compareValues(a.values[std::size_t(k.field)], b.values[std::size_t(k.field)]);
        if (c != 0) return k.descending ? c > 0 : c < 0;
    }
    return a.rowid < b.rowid;
}

namespace {

// A sort field's value as the sort reads it: texts with their first eight characters packed so
// that comparing the numbers compares those characters, the value itself for the rest.
struct SortValue {
    const Value *value;
    quint64 head[2] = {0, 0};
    qsizetype size = -1;   // texts only

    explicit SortValue(const Value &v) : value(&v)
    {
        const auto *s = std::get_if<QString>(&v);
        if (!s) return;
        size = s->size();
        const ushort *u = s->utf16();
        for (qsizetype i = 0; i < std::min<qsizetype>(size, 8); ++i)
            head[i / 4] |= quint64(u[i]) << (16 * (3 - i % 4));
    }
};

int compareSortValues(const SortValue &a, const SortValue &b)
{
    if (a.size >= 0 && b.size >= 0) {
        for (int i = 0; i < 2; ++i)
            if (a.head[i] != b.head[i]) return a.head[i] < b.head[i] ? -1 : 1;
        // Equal first characters: texts of at most eight are told apart by their length.
        if (a.size <= 8 && b.size <= 8) return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
    }
    return compareValues(*a.value, *b.value);
}

} // namespace

void Table::applySort()
{
    // Sorted as positions with the sort fields' values side by side, then the rows moved once.
    const std::size_t n = rows_.size(), k = sortKeys_.size();
    if (k == 0) {
        // No sort fields: the file's order.
        std::sort(rows_.begin(), rows_.end(), [](const Row &a, const Row &b) { return a.rowid < b.rowid; });
        return;
    }
    std::vector<SortValue> keys;
    keys.reserve(n * k);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < k; ++j) keys.emplace_back(rows_[i].values[std::size_t(sortKeys_[j].field)]);
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = std::uint32_t(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const SortValue *ka = &keys[a * k], *kb = &keys[b * k];
        for (std::size_t j = 0; j < k; ++j) {
            const int c = compareSortValues(ka[j], kb[j]);
            if (c != 0) return sortKeys_[j].descending ? c > 0 : c < 0;
        }
        return rows_[a].rowid < rows_[b].rowid;
    });
    std::vector<Row> sorted;
    sorted.reserve(n);
    for (std::uint32_t i : order) sorted.push_back(std::move(rows_[i]));
    rows_ = std::move(sorted);
}

std::size_t Table::sortedPosition(const Row &row) const
{
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), row,
                                     [this](const Row &a, const Row &b) { return less(a, b); });
    return std::size_t(at - rows_.begin());
}

void Table::dropPending()
{
    if (state_ == State::Edit || state_ == State::Insert) Cancel();
}

void Table::First()
{
    dropPending();
    cursor_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
}

void Table::Last()
{
    dropPending();
    cursor_ = rows_.empty() ? -1 : int(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
}

void Table::Next()
{
    dropPending();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    bof_ = false;
    if (cursor_ + 1 < int(rows_.size())) {
        ++cursor_;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void Table::Prior()
{
    dropPending();
    if (rows_.empty()) {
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

bool Table::Locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    if (!ensureOpen()) return false;
    const QStringList names = fieldNames.split(QLatin1Char(';'));
    if (names.size() != values.size())
        return fail(QStringLiteral("Locate on %1: %2 fields but %3 values").arg(fieldNames).arg(names.size()).arg(values.size()));
    std::vector<int> idx;
    for (const QString &n : names) {
        const int f = fieldIndex(n.trimmed());
        if (f < 0) return fail(QStringLiteral("Field %1 not found in table %2").arg(n.trimmed(), tableName_));
        idx.push_back(f);
    }
    dropPending();
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto matches = [&](const Value &stored, const QVariant &wanted, const FieldDef &def) {
        if (def.kind != FieldKind::Text && isNumber(stored) && !options.partialKey) {
            bool ok = false;
            const double w = wanted.toDouble(&ok);
            return ok && numberOf(stored) == w;
        }
        if (stored.index() == 0 && def.kind != FieldKind::Text) return wanted.isNull();
        const QString s = textOf(stored);
        const QString w = wanted.toString();
        return options.partialKey ? s.startsWith(w, cs) : s.compare(w, cs) == 0;
    };
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        bool all = true;
        for (std::size_t k = 0; k < idx.size() && all; ++k)
            all = matches(rows_[r].values[std::size_t(idx[k])], values[qsizetype(k)], fields_[std::size_t(idx[k])]);
        if (all) {
            cursor_ = int(r);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

bool Table::Append()
{
    if (!ensureOpen()) return false;
    dropPending();
    cursorBeforeAppend_ = cursor_;
    buffer_ = Row();
    buffer_.values.assign(fields_.size(), Value{});
    changed_.assign(fields_.size(), false);
    modified_ = false;
    state_ = State::Insert;
    bof_ = false;
    eof_ = true;
    return true;
}

bool Table::Edit()
{
    if (!ensureOpen()) return false;
    if (state_ == State::Edit || state_ == State::Insert) return true;
    if (cursor_ < 0) return fail(QStringLiteral("Table %1 has no current record to edit").arg(tableName_));
    buffer_ = rows_[std::size_t(cursor_)];
    changed_.assign(fields_.size(), false);
    modified_ = false;
    state_ = State::Edit;
    return true;
}

void Table::Cancel()
{
    if (state_ == State::Insert) cursor_ = cursorBeforeAppend_;
    if (state_ == State::Edit || state_ == State::Insert) state_ = State::Browse;
    buffer_ = Row();
    changed_.clear();
    modified_ = false;
    if (state_ == State::Browse && cursor_ >= 0) bof_ = eof_ = false;
    if (rows_.empty()) bof_ = eof_ = true;
}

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

bool Table::readRow(qint64 rowid, Row &row)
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
    row.rowid = rowid;
    row.values.clear();
    for (int i = 0; i < int(fields_.size()); ++i) row.values.push_back(columnValue(s.get(), i + 1));
    return true;
}

bool Table::Post()
{
    if (state_ != State::Edit && state_ != State::Insert) return state_ != State::Inactive || ensureOpen();
    const auto failed = [this] {
        const QString error = lastError_;
        Cancel();
        return fail(error);
    };
    if (!connection_ || !connection_->Connected()) {
        lastError_ = QStringLiteral("Table %1: the connection is not open").arg(tableName_);
        return failed();
    }
    if (!checkLengths(buffer_, changed_)) return failed();
    sqlite3 *db = connection_->Handle();

    std::vector<int> set;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (changed_[i]) set.push_back(int(i));

    qint64 rowid = buffer_.rowid;
    if (state_ == State::Insert) {
        QString sql = QStringLiteral("INSERT INTO ") + quoted(tableName_);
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
        rowid = sqlite3_last_insert_rowid(db);
    } else if (!set.empty()) {
        QString sql = QStringLiteral("UPDATE ") + quoted(tableName_) + QStringLiteral(" SET ");
        for (std::size_t k = 0; k < set.size(); ++k)
            sql += (k ? QStringLiteral(",") : QString()) + quoted(fields_[std::size_t(set[k])].name) + QStringLiteral("=?");
        sql += QStringLiteral(" WHERE rowid=?");
        Statement s(db, sql);
        if (!s.ok()) {
            lastError_ = s.error();
            return failed();
        }
        for (std::size_t k = 0; k < set.size(); ++k) s.bind(int(k) + 1, buffer_.values[std::size_t(set[k])]);
        s.bind(int(set.size()) + 1, rowid);
        if (s.step() != SQLITE_DONE) {
            lastError_ = s.error();
            return failed();
        }
        if (sqlite3_changes(db) == 0) {
            lastError_ = QStringLiteral("The record of table %1 is no longer in the file").arg(tableName_);
            return failed();
        }
    }

    // The row as the file holds it now, in its place in the sort order.
    Row stored;
    const bool reread = readRow(rowid, stored);
    if (!reread) {
        stored = buffer_;
        stored.rowid = rowid;
    }
    if (state_ == State::Edit) rows_.erase(rows_.begin() + cursor_);
    const std::size_t at = sortedPosition(stored);
    rows_.insert(rows_.begin() + qsizetype(at), std::move(stored));
    cursor_ = int(at);
    state_ = State::Browse;
    buffer_ = Row();
    changed_.clear();
    modified_ = false;
    bof_ = eof_ = false;
    return true;
}

bool Table::Delete()
{
    if (!ensureOpen()) return false;
    if (state_ == State::Insert) {
        Cancel();
        return true;
    }
    dropPending();
    if (cursor_ < 0) return fail(QStringLiteral("Table %1 is empty: no record to delete").arg(tableName_));
    if (!connection_ || !connection_->Connected())
        return fail(QStringLiteral("Table %1: the connection is not open").arg(tableName_));
    Statement s(connection_->Handle(), QStringLiteral("DELETE FROM ") + quoted(tableName_) + QStringLiteral(" WHERE rowid=?"));
    if (!s.ok()) return fail(s.error());
    s.bind(1, rows_[std::size_t(cursor_)].rowid);
    if (s.step() != SQLITE_DONE) return fail(s.error());
    if (sqlite3_changes(connection_->Handle()) == 0)
        return fail(QStringLiteral("The file did not delete the record of table %1").arg(tableName_));
    rows_.erase(rows_.begin() + cursor_);
    if (cursor_ >= int(rows_.size())) cursor_ = int(rows_.size()) - 1;
    bof_ = eof_ = rows_.empty();
    return true;
}

} // namespace dataset
