// Writing a report to PDF: the target is replaced only by a complete file; a failure says which
// file and why, and leaves what was there before.
#include "platform/report/Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace report;

namespace {

// Lowers the largest file this process may write, as a full disk would stop it; SIGXFSZ is
// ignored so that the write fails with EFBIG instead of ending the process.
class FileSizeLimit
{
public:
    // Saves the current limit and the current signal handler before changing either. Only the soft
    // limit is lowered; the hard limit stays, because a process without privileges may raise its
    // soft limit again only up to the hard one, and the destructor has to do that.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_saved;
        lower.rlim_cur = bytes;
        // Records whether the system accepted the lower limit. The test asserts active(), because
        // without a limit in force the write would simply succeed.
        m_active = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    // The limit goes back before the handler, so SIGXFSZ stays ignored for as long as the low
    // limit is in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

// The report receives the pipeline by address, so data must stay alive while the report generates.
// The rows are added before generate() because that call reads them.
void fill(TppReport &report, MemoryPipeline &data)
{
    report.setDataPipeline(&data);
    report.DetailBand()->Height = 5;
    auto *t = report.DetailBand()->add<TppDBText>(QStringLiteral("item"));
    t->DataField = QStringLiteral("ITEM");
    t->Width = 80;
    for (int i = 0; i < 400; ++i)
        data.addRow({QStringLiteral("Linha %1 do relatório com algum texto").arg(i)});
    report.generate();
}

// Returns an empty array for a file that cannot be opened as well as for an empty one. Comparing
// with non-empty expected bytes therefore also catches a missing file.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PdfWriteTest, FailureNamesTheFileAndLeavesTheOldOne)
{
    struct Case
    {
        const char *name;
        bool missingFolder;
        double limit; // share of the complete file's size that fits on the disk; 0: no limit
    };
    for (const Case &c :
         {Case{"disk_full_at_start", false, 1e-9}, Case{"disk_full_midway", false, 0.5},
          Case{"disk_full_at_the_last_bytes", false, 0.99}, Case{"missing_folder", true, 0}}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString target = c.missingFolder ? dir.filePath(QStringLiteral("nao/existe/relatorio.pdf"))
                                               : dir.filePath(QStringLiteral("relatorio.pdf"));
        const QByteArray old("the previous report");
        // In the missing-folder case there is nothing to preserve. In the others the inner scope
        // closes the file, which flushes the old text to disk before the report is written.
        if (!c.missingFolder) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        TppReport report;
        MemoryPipeline data({QStringLiteral("ITEM")});
        fill(report, data);
        // The full size is measured in a second directory, so that complete.pdf does not show up
        // in the listing of the target's directory. It has to happen before the limit is lowered.
        QTemporaryDir scratch;
        report.writePdf(scratch.filePath(QStringLiteral("complete.pdf")));
        const qint64 complete = QFileInfo(scratch.filePath(QStringLiteral("complete.pdf"))).size();
        ASSERT_GT(complete, 1000);
        std::string message;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limit > 0) {
                // For a complete size of 20000 bytes the shares give 10000 at 0.5 and 19800 at
                // 0.99. At 1e-9 the product truncates to 0, and max raises it to 1.
                limit = std::make_unique<FileSizeLimit>(std::max<rlim_t>(1, rlim_t(complete * c.limit)));
                ASSERT_TRUE(limit->active()) << c.name;
            }
            try {
                report.writePdf(target);
            } catch (const std::runtime_error &e) {
                message = e.what();
            }
        }
        ASSERT_FALSE(message.empty()) << c.name << ": the failure was reported as success; complete size "
                                      << complete << ", written " << QFileInfo(target).size();
        EXPECT_NE(message.find(QDir::toNativeSeparators(target).toStdString()), std::string::npos) << message;
        // More than 30 bytes beyond the path are required, so a message that is little more than
        // the file name fails: a path of 40 bytes needs at least 71.
        EXPECT_GT(message.size(), QDir::toNativeSeparators(target).toUtf8().size() + 30)
            << "no cause in: " << message;
        if (!c.missingFolder)
            EXPECT_EQ(contents(target), old) << c.name;
        // Nothing half-written is left beside it.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Hidden files are listed too, so a temporary file whose name starts with a dot would also
        // be noticed.
        EXPECT_EQ(left, c.missingFolder ? QStringList() : QStringList{QStringLiteral("relatorio.pdf")})
            << c.name;
    }
}

TEST(PdfWriteTest, CompleteFileReplacesTheOldOne)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the previous report");
    }
    TppReport report;
    MemoryPipeline data({QStringLiteral("ITEM")});
    fill(report, data);
    report.writePdf(target);
    const QByteArray pdf = contents(target);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // The start and end markers together show that the content is neither the old text nor a
    // truncated file. trimmed() allows for a line break after the end marker.
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("relatorio.pdf")});
}

} // namespace
