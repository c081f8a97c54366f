#!/usr/bin/python3
"""rfc-export end to end: the workbook against suitedb's CSV of the same statement, and the
inputs that must leave the target folder as it was.

Run by CTest with Debian's /usr/bin/python3 (it sees Debian's openpyxl):
  rfc_export_test.py RFC_EXPORT SUITEDB READ_XLSX
"""
import csv
import io
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TOOL, SUITEDB, READER = sys.argv[1:4]
STATEMENT = "select * from zelto_fin.titulo_pagar order by sequencial_titulo_pagar"
EMPTY = "select * from zelto_fin.titulo_pagar where 1 = 0"
ODD_NAME = "Relatório de caixa #1 100% 'q' -x.xlsx"


def run(args, stdin, env=None, preexec=None):
    return subprocess.run([TOOL] + args, input=stdin.encode(), capture_output=True, env=env,
                          preexec_fn=preexec, timeout=120)


def read_xlsx(path):
    out = subprocess.run(["/usr/bin/python3", READER, path], capture_output=True, check=True)
    return json.loads(out.stdout)["sheets"]


def listing(folder):
    result = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            result[name] = f.read()
    return result


class RfcExport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="rfc-export-")
        cls.db = os.path.join(cls.tmp, "db")
        subprocess.run([SUITEDB, "demo", "--db", cls.db, "--scale", "small"], check=True,
                       capture_output=True)
        out = subprocess.run([SUITEDB, "query", "--db", cls.db], input=STATEMENT.encode(),
                             capture_output=True, check=True)
        cls.csv = list(csv.reader(io.StringIO(out.stdout.decode())))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def folder(self):
        return tempfile.mkdtemp(dir=self.tmp)

    def check_against_csv(self, sheet, expected):
        cells = {(r, c): (t, v, f) for r, c, t, v, f, *_ in sheet["cells"]}
        self.assertEqual(max((r for r, _ in cells), default=-1) + 1, len(expected))
        for c, name in enumerate(expected[0]):
            self.assertEqual(cells[(0, c)][:2], ("s", name))
        for r, row in enumerate(expected[1:], start=1):
            for c, text in enumerate(row):
                where = f"row {r} column {expected[0][c]}"
                if text == "":
                    self.assertNotIn((r, c), cells, where)  # NULL is an empty cell
                    continue
                kind, value, fmt = cells[(r, c)]
                if kind == "d":
                    day = text if len(text) > 10 else text + "T00:00:00"
                    self.assertEqual(value, day.replace(" ", "T"), where)
                    self.assertEqual(fmt, "dd/mm/yyyy" if len(text) == 10 else "dd/mm/yyyy hh:mm:ss", where)
                elif kind == "n":
                    self.assertAlmostEqual(value, float(text), places=6, msg=where)
                else:
                    self.assertEqual(kind, "s", where)
                    self.assertEqual(value, text, where)
                    # Texts stay texts even when they read as numbers.
        kinds = {cells[(1, c)][0] for c in range(len(expected[0])) if (1, c) in cells}
        self.assertTrue({"n", "d", "s"} <= kinds, kinds)

    def test_workbook_matches_the_statements_csv_cell_by_cell(self):
        for name in ("plain.xlsx", ODD_NAME, "-começo.xlsx"):
            with self.subTest(name=name):
                target = os.path.join(self.folder(), name)
                result = run(["--db", self.db, "--xlsx", target], STATEMENT)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("Exportação concluída!", result.stdout.decode())
                sheets = read_xlsx(target)
                self.assertEqual([s["name"] for s in sheets], ["Relatório", "Sheet2"])
                self.assertEqual(sheets[1]["cells"], [])
                self.check_against_csv(sheets[0], self.csv)
                self.assertEqual(os.listdir(os.path.dirname(target)), [name])

    def test_an_empty_result_gives_the_header_only(self):
        target = os.path.join(self.folder(), "empty.xlsx")
        result = run(["--db", self.db, "--xlsx", target], EMPTY)
        self.assertEqual(result.returncode, 0, result.stderr)
        cells = read_xlsx(target)[0]["cells"]
        self.assertEqual([v for r, c, t, v, f, *_ in cells], self.csv[0])
        self.assertTrue(all(r == 0 for r, *_ in cells))

    def test_what_cannot_be_written_exits_1_and_leaves_the_folder_as_it_was(self):
        def file_size_limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (16 * 1024, resource.RLIM_INFINITY))

        cases = [
            # name, files already there, target inside the folder, answer, limit, message part
            ("missing folder", {}, "missing/a.xlsx", "yes", None, "não existe"),
            ("path under a file", {"f": b"x"}, "f/a.xlsx", "yes", None, "não é uma pasta"),
            ("lock file", {".~lock.a.xlsx#": b"lock"}, "a.xlsx", "yes", None, "aberto em outro programa"),
            ("answer no", {"a.xlsx": b"old"}, "a.xlsx", "no", None, "Deseja sobrescrever"),
            ("file-size limit", {"a.xlsx": b"old"}, "a.xlsx", "yes", file_size_limit, "incompleto"),
        ]
        for name, files, target, answer, limit, message in cases:
            with self.subTest(case=name):
                folder = self.folder()
                for f, data in files.items():
                    with open(os.path.join(folder, f), "wb") as out:
                        out.write(data)
                before = listing(folder)
                env = dict(os.environ, RFC_OFFICE_PROGRAM="/nonexistent/office")
                result = run(["--db", self.db, "--xlsx", os.path.join(folder, target), "--answer", answer],
                             STATEMENT, env=env, preexec=limit)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                out = result.stdout.decode()
                self.assertIn(message, out)
                self.assertNotIn("Exportação concluída!", out)
                self.assertEqual(listing(folder), before)

    def test_bad_arguments_and_failing_statements_exit_2(self):
        target = os.path.join(self.folder(), "a.xlsx")
        cases = [
            ("no --db", ["--xlsx", target], STATEMENT),
            ("no --xlsx", ["--db", self.db], STATEMENT),
            ("bad answer", ["--db", self.db, "--xlsx", target, "--answer", "maybe"], STATEMENT),
            ("unknown option", ["--db", self.db, "--xlsx", target, "--sheet", "x"], STATEMENT),
            ("no statement", ["--db", self.db, "--xlsx", target], "  \n"),
            ("unknown table", ["--db", self.db, "--xlsx", target], "select * from zelto.nada"),
            ("missing database", ["--db", os.path.join(self.tmp, "none"), "--xlsx", target], STATEMENT),
        ]
        for name, args, statement in cases:
            with self.subTest(case=name):
                result = run(args, statement)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertFalse(os.path.exists(target))

    def test_yes_opens_the_workbook_with_the_office_program(self):
        folder = self.folder()
        record = os.path.join(self.tmp, "arguments.txt")
        script = os.path.join(self.tmp, "office.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done > "%s.part"\nmv "%s.part" "%s"\n'
                    % (record, record, record))
        os.chmod(script, 0o755)
        target = os.path.join(folder, ODD_NAME)
        result = run(["--db", self.db, "--xlsx", target, "--answer", "yes"], STATEMENT,
                     env=dict(os.environ, RFC_OFFICE_PROGRAM=script))
        self.assertEqual(result.returncode, 0, result.stderr)
        for _ in range(100):
            if os.path.exists(record):
                break
            time.sleep(0.05)
        with open(record) as f:
            arguments = f.read().splitlines()
        self.assertEqual(arguments, [target])
        self.assertNotIn("Advertência", result.stdout.decode())

        # No office program: the warning, and the workbook stays.
        other = os.path.join(folder, "b.xlsx")
        result = run(["--db", self.db, "--xlsx", other, "--answer", "yes"], STATEMENT,
                     env=dict(os.environ, RFC_OFFICE_PROGRAM="/nonexistent/office"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(".:: Advertência ::.\tNão foi possível iniciar o Microsoft Excel ou o OpenOffice.",
                      result.stdout.decode())
        self.assertTrue(os.path.exists(other))

    @unittest.skipUnless(shutil.which("soffice"), "LibreOffice Calc is not installed")
    def test_calc_reads_the_workbook(self):
        folder = self.folder()
        target = os.path.join(folder, ODD_NAME)
        statement = ("select 'a<&>b' as texto, '😀 ç' as emoji, 1.5 as numero from dual")
        self.assertEqual(run(["--db", self.db, "--xlsx", target], statement).returncode, 0)
        profile = "file://" + os.path.join(self.tmp, "lo-profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "csv",
                        "--outdir", folder, target], check=True, capture_output=True, timeout=180)
        with open(os.path.join(folder, ODD_NAME[:-5] + ".csv"), encoding="utf-8", errors="replace") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0], ["TEXTO", "EMOJI", "NUMERO"])
        self.assertEqual(rows[1][0], "a<&>b")
        self.assertEqual(rows[1][2], "1.5")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
