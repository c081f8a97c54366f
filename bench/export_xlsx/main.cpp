// bench_export_xlsx: 200,000 rows x 8 fields (numbers, dates, texts) from a suite database query
// written by exportar_excel2, against libxlsxwriter writing the same cells and formats from memory
// in the same run. Prints the peak resident memory the export adds over the open query
// ("memory MB") and, last, the time ratio export / library alone ("ratio").

#include "forms/C_Print_Form5.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "suitedb/Database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace {

// The program fills an in-memory database, opens one query over it and copies each cell into a
// Cells object before anything is measured. The export then runs over the query, and after it the
// library writes the copied cells, so both time figures cover the same rows. Everything that must
// not count towards the export's memory is built before the first memory reading, and the peak is
// read before the library run starts. Reordering these steps would change what the figures mean.
constexpr int kRows = 200000;
constexpr int kFields = 8;

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the match cover the whole key, not just the start of a longer one. For
    // "VmRSS:   51200 kB" the rest of the line is trimmed to "51200 kB" and its first part gives
    // 51200. A missing key or an unreadable file gives -1.
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Restarts the peak counter (VmHWM) from the current resident size; false when the kernel refuses.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // QFile buffers the write, so a count of 1 does not yet mean that the kernel took it. The
    // flush passes it on and brings back the refusal.
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1 && f.flush();
}

// Flat arrays without row objects: row r starts at index r * 3 in numbers and texts and at r * 2
// in dates. The loop that fills them and the one in baseline must keep the same order within a
// row.
struct Cells
{
    std::vector<double> numbers;     // N, V, W per row
    std::vector<lxw_datetime> dates; // D, DT per row
    std::vector<QByteArray> texts;   // T1, T2, T3 per row
    QStringList header;
};

double baseline(Cells &cells, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    lxw_workbook_options options{};
    // In this mode the library keeps just the current row in memory and writes it out when a later
    // row begins. Cells must therefore be written in rising row order, the header first.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Relatório");
    workbook_add_worksheet(book, nullptr);
    lxw_format *day = workbook_add_format(book);
    format_set_num_format(day, "dd/mm/yyyy");
    lxw_format *moment = workbook_add_format(book);
    format_set_num_format(moment, "dd/mm/yyyy hh:mm:ss");
    for (int c = 0; c < kFields; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), cells.header[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < kRows; ++r) {
        // Row 0 holds the header, so data row 0 goes to sheet row 1 and the last one, 199,999, to
        // sheet row 200,000.
        const lxw_row_t row = lxw_row_t(r + 1);
        worksheet_write_number(sheet, row, 0, cells.numbers[size_t(r) * 3], nullptr);
        worksheet_write_number(sheet, row, 1, cells.numbers[size_t(r) * 3 + 1], nullptr);
        worksheet_write_number(sheet, row, 2, cells.numbers[size_t(r) * 3 + 2], nullptr);
        worksheet_write_datetime(sheet, row, 3, &cells.dates[size_t(r) * 2], day);
        worksheet_write_datetime(sheet, row, 4, &cells.dates[size_t(r) * 2 + 1], moment);
        for (int t = 0; t < 3; ++t)
            worksheet_write_string(sheet, row, lxw_col_t(5 + t),
                                   cells.texts[size_t(r) * 3 + size_t(t)].constData(), nullptr);
    }
    // Closing the workbook assembles the file and frees the book with its sheets and formats, so
    // it has to happen inside the timed part. A failure is reported, but the time is still
    // returned.
    if (workbook_close(book) != LXW_NO_ERROR)
        std::fprintf(stderr, "baseline workbook failed\n");
    return timer.nsecsElapsed() / 1e9;
}

lxw_datetime toLxw(const QDateTime &v)
{
    return lxw_datetime{v.date().year(), v.date().month(),  v.date().day(),
                        v.time().hour(), v.time().minute(), double(v.time().second())};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("RFC_OFFICE_PROGRAM", "/nonexistent/office");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;

    auto suite = suitedb::Database::createInMemory();
    suite->addUser(QStringLiteral("BENCH"), QStringLiteral("pw-bench"), true);
    db::Database connection;
    connection.setDriver(std::make_shared<db::SuiteDbDriver>(suite));
    connection.setDatabaseName(QStringLiteral("Data_Base"));
    connection.Params().Assign({QStringLiteral("USER NAME=BENCH"), QStringLiteral("PASSWORD=pw-bench")});

    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    // Level 1 gives N 1, V 1.25, D 45001 and a DT one second later than D, since 1 / 86400 of a
    // day is a second. T1 differs in each row while T2 and T3 repeat, and the <&> in T3 has to be
    // escaped in the sheet's XML.
    query.SQL().setText(
        QStringLiteral(
            "select level as N, level * 1.25 as V, 1000000 - level / 3 as W, 45000 + mod(level, 3000) as D, "
            "45000 + mod(level, 3000) + mod(level, 86400) / 86400 as DT, 'Título ' || level as T1, "
            "'Fornecedor número ' || mod(level, 977) as T2, 'Observação <&> ' || mod(level, 31) as T3 "
            "from dual connect by level <= %1")
            .arg(kRows));
    // The statement computes D and DT as plain numbers, so their date types have to be declared
    // here, before Open. The order follows the select list because the fields are read by position
    // below.
    const QList<QPair<QString, db::FieldType>> types = {
        {"N", db::FieldType::Integer}, {"V", db::FieldType::Float},     {"W", db::FieldType::Float},
        {"D", db::FieldType::Date},    {"DT", db::FieldType::DateTime}, {"T1", db::FieldType::String},
        {"T2", db::FieldType::String}, {"T3", db::FieldType::String}};
    for (const auto &[name, type] : types)
        query.declareField(name, type);
    query.Open();
    out << "rows " << query.RecordCount() << " fields " << query.FieldCount() << Qt::endl;

    // The same cells, in memory, for the library alone.
    Cells cells;
    for (int c = 0; c < kFields; ++c)
        cells.header << query.Fields(c).DisplayName();
    // Reserving the final sizes (600,000 numbers, 400,000 dates, 600,000 texts) avoids regrowing
    // the arrays while they fill.
    cells.numbers.reserve(size_t(kRows) * 3);
    cells.dates.reserve(size_t(kRows) * 2);
    cells.texts.reserve(size_t(kRows) * 3);
    for (query.First(); !query.Eof(); query.Next()) {
        cells.numbers.push_back(query.Fields(0).AsInteger());
        cells.numbers.push_back(query.Fields(1).AsFloat());
        cells.numbers.push_back(query.Fields(2).AsFloat());
        cells.dates.push_back(toLxw(query.Fields(3).AsDateTime()));
        cells.dates.push_back(toLxw(query.Fields(4).AsDateTime()));
        // Converting to UTF-8 here keeps that work out of the library's timed loop.
        for (int t = 5; t < 8; ++t)
            cells.texts.push_back(query.Fields(t).DisplayText().toUtf8());
    }

    ui::ScopedDialogResponder answerNo([](const ui::DialogRequest &) { return int(ui::mrNo); });
    std::unique_ptr<TF_Print_Form5> window(ui::Application::instance()->CreateForm<TF_Print_Form5>());

    // The starting size is read after the copy and the form exist, so neither counts as memory
    // added by the export.
    const long before = statusKb("VmRSS");
    if (!resetPeak())
        std::fprintf(stderr, "the peak counter could not be reset: memory is the process's peak\n");
    QElapsedTimer timer;
    timer.start();
    const bool written = window->exportar_excel2(&query, dir.filePath(QStringLiteral("export.xlsx")));
    const double exportSeconds = timer.nsecsElapsed() / 1e9;
    // Read before baseline runs, because the peak covers the whole process and would take in the
    // library's memory too.
    const long peak = statusKb("VmHWM");
    if (!written) {
        std::fprintf(stderr, "the export failed\n");
        return 1;
    }
    const double baselineSeconds = baseline(cells, dir.filePath(QStringLiteral("baseline.xlsx")));

    out << "export s " << exportSeconds << Qt::endl;
    out << "baseline s " << baselineSeconds << Qt::endl;
    // Both readings are in kB: a rise of 307,200 kB prints as 300.
    out << "memory MB " << double(peak - before) / 1024.0 << Qt::endl;
    out << "ratio " << exportSeconds / baselineSeconds << Qt::endl;
    return 0;
}
