// Replays every kept input of every fuzz harness linked in: fuzz/corpus/<harness>/ (the seeds)
// and fuzz/regressions/<harness>/ (inputs that once crashed, hung or made a report), one test
// per harness and folder. An input passes when its harness returns.
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const fuzz::Target *findTarget(const std::string &name)
{
    for (const fuzz::Target &t : fuzz::Targets())
        if (name == t.name) return &t;
    return nullptr;
}

class KeptInputs : public testing::Test {
public:
    KeptInputs(std::string harness, QString folder) : harness_(std::move(harness)), folder_(std::move(folder)) {}
    void TestBody() override
    {
        const fuzz::Target *target = findTarget(harness_);
        ASSERT_NE(target, nullptr) << harness_ << " is not linked in";
        fuzz::EnsureApplication();
        const QDir dir(QStringLiteral(FUZZ_DATA_DIR "/%1/%2").arg(folder_, QString::fromStdString(harness_)));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        if (folder_ == QLatin1String("corpus")) {
            EXPECT_FALSE(files.isEmpty()) << "no seeds in " << dir.path().toStdString();
        }
        for (const QString &name : files) {
            SCOPED_TRACE(name.toStdString());
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            EXPECT_EQ(target->run(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())), 0);
        }
    }

private:
    std::string harness_;
    QString folder_;
};

// The harnesses by the names the build gives (FUZZ_HARNESSES, "," between them): their own
// registrations may run after this one.
const bool registered = [] {
    for (const QString &name : QStringLiteral(FUZZ_HARNESSES).split(QLatin1Char(','), Qt::SkipEmptyParts))
        for (const char *folder : {"corpus", "regressions"})
            testing::RegisterTest("FuzzInputs", (name.toStdString() + "_" + folder).c_str(), nullptr, nullptr,
                                  __FILE__, __LINE__, [name, folder]() -> testing::Test * {
                                      return new KeptInputs(name.toStdString(), QString::fromLatin1(folder));
                                  });
    return true;
}();

} // namespace
