#!/usr/bin/python3
"""Recalculates a workbook with LibreOffice Calc: recalc_xlsx.py IN.xlsx OUT_FOLDER.

The value stored with every formula of IN is first replaced by a poison value (-987654.32), so a
result that LibreOffice did not calculate itself shows as that value. The copy is then opened by
`soffice --headless` with a private profile set to recalculate workbooks on load, and saved as
OUT_FOLDER/recalculated.xlsx, whose stored values are LibreOffice's. Exits 77 (skipped) when
soffice is not installed, 1 when the conversion fails.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

POISON = "-987654.32"
FORMULA_VALUE = re.compile(r"(<c [^>]*>\s*<f>[^<]*</f>\s*<v>)[^<]*(</v>)")

PROFILE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
           xmlns:xs="http://www.w3.org/2001/XMLSchema"
           xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load">
  <prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop>
</item>
</oor:items>
"""


def poison(source, target):
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename.startswith("xl/worksheets/sheet"):
                data = FORMULA_VALUE.sub(lambda m: m.group(1) + POISON + m.group(2),
                                         data.decode("utf-8")).encode("utf-8")
            zout.writestr(item, data)


def main(source, out_folder):
    soffice = shutil.which("soffice")
    if not soffice:
        print("soffice is not installed", file=sys.stderr)
        return 77
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, "profile")
        os.makedirs(os.path.join(profile, "user"))
        with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
            f.write(PROFILE)
        copy = os.path.join(work, "recalculated.xlsx")
        poison(source, copy)
        os.makedirs(out_folder, exist_ok=True)
        result = subprocess.run(
            [soffice, "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
             "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", out_folder, copy],
            capture_output=True, text=True, timeout=300)
        target = os.path.join(out_folder, "recalculated.xlsx")
        if result.returncode != 0 or not os.path.exists(target):
            print(result.stdout + result.stderr, file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
