/*
 * Checks creating office objects by name, handing files to an external office program, and filling
 * and saving a spreadsheet. Where a program start is tested, the environment variable
 * RFC_OFFICE_PROGRAM points at a small shell script that writes its arguments to a file, and the
 * test reads that file back. The variable belongs to the whole process, so it has to be set before
 * the start under test and unset afterwards.
 */
#include "platform/automation/Automation.h"

#include "platform/automation/Excel.h"
#include "platform/automation/Office.h"
#include "platform/automation/OfficeProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace automation;

// An office program that writes its arguments, one a line, into `record`.
class RecordingProgram
{
public:
    RecordingProgram()
    {
        QFile script(dir.filePath("office.sh"));
        script.open(QIODevice::WriteOnly);
        // The arguments go to a ".part" file that is renamed at the end, so the awaited name
        // appears when its content is complete and a polling reader cannot see half a list. One
        // arg() call fills every %1; the %s of printf is no numbered marker and stays.
        script.write(
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.part\"\n"
                           "mv \"%1.part\" \"%1\"\n")
                .arg(record())
                .toUtf8());
        // Closing flushes the text and must come before the first start: Linux refuses to execute
        // a file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("RFC_OFFICE_PROGRAM", QFile::encodeName(script.fileName()));
    }
    // This body runs before `dir` is destroyed, so the variable stops naming the script before the
    // folder is deleted.
    ~RecordingProgram() { qunsetenv("RFC_OFFICE_PROGRAM"); }
    QString record() const { return dir.filePath("arguments.txt"); }
    // The arguments of the last start (the program runs detached, so it is awaited).
    QStringList arguments() const
    {
        // Waits at most 200 times 25 ms, about 5 seconds. If the program never ran, the open below
        // fails and the empty list makes the comparison in the test fail instead of hanging it.
        for (int i = 0; i < 200 && !QFile::exists(record()); ++i)
            QThread::msleep(25);
        QFile f(record());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        f.close();
        // Without this removal the next call would find the old record at once and return the
        // arguments of the previous start.
        QFile::remove(record());
        return lines;
    }
    QTemporaryDir dir;
};

TEST(Automation, ObjectsByRegisteredName)
{
    EXPECT_THROW(createObject("Word.Application"), AutomationError);
    EXPECT_THROW(activeObject("Word.Application"), AutomationError);
    try {
        activeObject("com.sun.star.ServiceManager");
        ADD_FAILURE() << "an object nobody made is running";
    } catch (const AutomationError &e) {
        EXPECT_TRUE(e.message().contains("com.sun.star.ServiceManager"));
    }
    auto excel = createObject("excel.application"); // names are not case-sensitive
    // Yields the very object created above, not a second one, although the name is spelled
    // differently.
    EXPECT_EQ(activeObject("Excel.Application"), excel);
    EXPECT_NE(as<ExcelApplication>(excel), nullptr);
    EXPECT_THROW(as<OfficeDesktop>(excel), AutomationError);
    // The temporaries of the calls above are gone by now, so this drops the last reference. The
    // lookup failing afterwards shows that the registry does not keep an object alive.
    excel.reset();
    EXPECT_THROW(activeObject("Excel.Application"), AutomationError); // gone with its last holder
}

TEST(Automation, OddFileNamesReachTheOfficeProgramIntact)
{
    QTemporaryDir files;
    RecordingProgram office;
    // Covers blanks, accented letters, characters with a meaning in URLs (# and %), both kinds of
    // quotes and a leading hyphen.
    const QStringList names = {"plain.xlsx", "com espaço e acentuação.xlsx", "#1 100%.xlsx",
                               "'aspas' \"duplas\".xlsx", "-começa com hífen.xlsx"};
    for (const QString &name : names) {
        const QString path = files.filePath(name);
        QFile(path).open(QIODevice::WriteOnly);

        auto excel = as<ExcelApplication>(createObject("Excel.Application"));
        excel->Workbooks().Open(path);
        // The file is passed on when the application becomes visible; Open alone succeeds even
        // with no program to start, as the next test shows.
        excel->setVisible(true);
        EXPECT_EQ(office.arguments(), QStringList{path}) << name.toStdString();

        auto manager = as<OfficeServiceManager>(createObject("com.sun.star.ServiceManager"));
        auto desktop = as<OfficeDesktop>(manager->createInstance("com.sun.star.frame.Desktop"));
        desktop->LoadComponentFromURL(fileUrl(path), "_blank", 0, {});
        const QStringList urls = office.arguments();
        ASSERT_EQ(urls.size(), 1) << name.toStdString();
        EXPECT_TRUE(urls[0].startsWith("file:///")) << urls[0].toStdString();
        EXPECT_FALSE(urls[0].contains(' ') || urls[0].contains('#') || urls[0].contains('"'));
        // Decoding must give the path back. In "#1 100%.xlsx" the # has to travel as %23 and the %
        // as %25, or the name would be cut or misread here.
        EXPECT_EQ(QUrl(urls[0]).toLocalFile(), path) << name.toStdString();
    }
}

TEST(Automation, WithoutAnOfficeProgramTheErrorNamesWhatWasLookedFor)
{
    qputenv("RFC_OFFICE_PROGRAM", "/nonexistent/office");
    QTemporaryDir files;
    const QString path = files.filePath("kept.xlsx");
    QFile(path).open(QIODevice::WriteOnly);
    auto excel = as<ExcelApplication>(createObject("Excel.Application"));
    excel->Workbooks().Open(path);
    try {
        excel->setVisible(true);
        ADD_FAILURE() << "started";
    } catch (const AutomationError &e) {
        EXPECT_TRUE(e.message().contains("/nonexistent/office (RFC_OFFICE_PROGRAM)")) << e.what();
    }
    // With the variable unset the search turns to PATH, which must lead nowhere so that an office
    // installed on the machine is not found.
    qputenv("PATH", "/nonexistent");
    qunsetenv("RFC_OFFICE_PROGRAM");
    try {
        officeProgram();
        ADD_FAILURE() << "found";
    } catch (const AutomationError &e) {
        EXPECT_TRUE(e.message().contains("soffice ou libreoffice no PATH")) << e.what();
    }
    EXPECT_TRUE(QFile::exists(path));
}

TEST(Automation, TheSpreadsheetModelSavesItsCellsAndQuits)
{
    QTemporaryDir files;
    auto excel = as<ExcelApplication>(createObject("Excel.Application"));
    // A template value of 0 is refused; the worksheet constant in the next line is accepted.
    EXPECT_THROW(excel->Workbooks().Add(0), AutomationError);
    ExcelWorksheet &sheet = excel->Workbooks().Add(ExcelWorkbooks::xlWBATWorksheet).Worksheets(1);
    EXPECT_DOUBLE_EQ(sheet.ColumnWidth(1), 8.43);
    sheet.setCells(1, 1, QStringLiteral("Nome"));
    sheet.setCells(2, 1, 1.5);
    sheet.setColumnWidth(1, 12);
    // Rows and columns count from 1, so row 0 is out of range and raises an error.
    EXPECT_THROW(sheet.setCells(0, 1, 1), AutomationError);
    EXPECT_EQ(sheet.Cells(2, 1), QVariant(1.5));
    excel->Workbooks().Item(1).SaveAs(files.filePath("a.xlsx"));
    EXPECT_TRUE(QFile::exists(files.filePath("a.xlsx")));
    // Saving does not create folders: "nada" does not exist, so the error must reach the caller.
    EXPECT_THROW(excel->Workbooks().Item(1).SaveAs(files.filePath("nada/a.xlsx")), AutomationError);
    // Quitting discards the workbooks, so `sheet` is not used from here on.
    excel->Quit();
    EXPECT_EQ(excel->Workbooks().Count(), 0);
}

} // namespace
