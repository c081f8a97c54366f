#!/usr/bin/env python3
"""Checks the contract table generator: it rewrites only files whose content changes, and it stops on a
catalogue it cannot resolve, naming the fault. Usage: check_generator.py <gen.py> <catalogue-dir>"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

GEN, CATALOGUE = sys.argv[1], sys.argv[2]
failures = []


def run(catalogue, out):
    p = subprocess.run([sys.executable, GEN, catalogue, out, '--verbose'], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


def mtimes(out):
    return {f: os.stat(os.path.join(out, f)).st_mtime_ns for f in sorted(os.listdir(out))}


def edit(catalogue, name, change):
    path = os.path.join(catalogue, name)
    with open(path, encoding='utf-8') as f:
        data = json.load(f)
    change(data)
    with open(path, 'w', encoding='utf-8') as f:
        json.dump(data, f, ensure_ascii=False)


def check(cond, what):
    if not cond:
        failures.append(what)


with tempfile.TemporaryDirectory() as tmp:
    out = os.path.join(tmp, 'out')
    code, log = run(CATALOGUE, out)
    check(code == 0, 'first run failed: ' + log)
    check('total 2319' in log, 'first run does not make 2319 registration calls: ' + log)
    before = mtimes(out)
    code, log = run(CATALOGUE, out)
    check(code == 0 and 'files rewritten: 0' in log, 'second run rewrote files: ' + log)
    check(mtimes(out) == before, 'second run touched files')

    # One changed value rewrites only the module that holds it.
    cat = os.path.join(tmp, 'changed')
    shutil.copytree(CATALOGUE, cat)
    def encoding(d):
        next(i for i in d['interfaces'] if i['name'] == 'ICargas')['encoding'] = 'UTF-16'
    edit(cat, 'interfaces.json', encoding)
    code, log = run(cat, out)
    after = mtimes(out)
    changed = [f for f in after if after[f] != before[f]]
    check(code == 0 and changed == ['module_WSCargas.cpp'], 'a changed encoding rewrote %s' % changed)

    def prop(d, space, xml, name):
        record = next(t for t in d if t['ns'] == space and t['xml'] == xml)
        return next(p for p in record['properties'] if p['name'] == name)

    carga = 'Dominio.ObjetosDeValor.WebService.Carga'
    frota = 'Dominio.ObjetosDeValor.Embarcador.Frota'
    faults = [
        ('transport_types.json', lambda d: d[0]['properties'][0].update(type='Inexistente'), 'unknown'),
        # An XML name declared in several namespaces is refused unless the catalogue names one.
        ('transport_types.json', lambda d: prop(d, carga, 'CargaIntegracao', 'Veiculo').pop('typeNs'),
         'CargaIntegracao.Veiculo: type Veiculo is ambiguous, declared in ' + frota),
        ('transport_types.json', lambda d: prop(d, carga, 'CargaIntegracao', 'NotasFiscais').pop('typeNs'),
         'NotasFiscais: type ArrayOfNotaFiscal is ambiguous'),
        ('transport_types.json', lambda d: prop(d, carga, 'CargaIntegracao', 'Filial').update(typeNs=frota),
         'type Filial is not declared in namespace ' + frota),
        # A module's own class name is no reference: it names other types in other modules.
        ('transport_types.json', lambda d: prop(d, carga, 'CargaIntegracao', 'Veiculo').update(type='Veiculo4'),
         'unknown record or enumeration type Veiculo4'),
        # The fleet vehicle is declared by all four modules; a cargo record only by one.
        ('transport_types.json', lambda d: prop(d, frota, 'Veiculo', 'Modelo').update(type='CargaIntegracao'),
         'module WSNFe declares the record but not its type CargaIntegracao'),
        ('deployment.json', lambda d: d['TipoIntegracao'].pop(), '117 identifiers'),
        ('interfaces.json',
         lambda d: next(i for i in d['interfaces'] if i['name'] == 'INFe')['operations'][0]['params'][2].update(type='Nada'),
         'names unknown type'),
        ('other_services.json', lambda d: d['WS_PamCard']['declarations'][1]['properties'][1].update(type='Nada'),
         'unknown type Nada'),
    ]
    for name, change, message in faults:
        cat = os.path.join(tmp, 'fault')
        shutil.rmtree(cat, ignore_errors=True)
        shutil.copytree(CATALOGUE, cat)
        edit(cat, name, change)
        code, log = run(cat, os.path.join(tmp, 'fault-out'))
        check(code != 0 and message in log and 'Traceback' not in log,
              'fault in %s: exit %d, log %s' % (name, code, log.strip()[-300:]))

for f in failures:
    print('FAIL:', f)
print('%d failure(s)' % len(failures))
sys.exit(1 if failures else 0)
