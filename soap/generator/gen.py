#!/usr/bin/env python3
"""Turns the contract catalogue (soap/catalogue/*.json) into C++ data tables.

One source file per contract module holds its type descriptors and its registration steps, in the order the
module registers them; ContractCatalogue.cpp lists the modules in load order and holds the boleto field maps.
Files are rewritten only when their content changes, so an unchanged catalogue rebuilds nothing.

Usage: gen.py <catalogue-dir> <output-dir> [--check]
"""
import json
import os
import sys

# The modules in load order come from the catalogue's modules.json (the build reads the same list).
MODULE_ORDER = []
TRANSPORT = {'C': 'WSCargas', 'N': 'WSNFe', 'T': 'WSCTe', 'M': 'WSMDFe'}
LETTERS = ['C', 'N', 'T', 'M']
PRIMITIVES = {'string': 'String', 'int': 'Int', 'long': 'Long', 'double': 'Double', 'boolean': 'Boolean',
              'decimal': 'Decimal', 'dateTime': 'DateTime', 'short': 'Short', 'unsignedByte': 'UnsignedByte',
              'XML document': 'XmlDocument', 'Variant': 'Variant'}
SIMPLE_ITEMS = {'int': 'IntArray', 'string': 'StringArray', 'anyType': 'VariantArray', 'byte': 'ByteArray'}
REFERENCE_KINDS = {'String', 'Variant', 'Record', 'XmlDocument', 'RecordArray', 'StringArray', 'IntArray', 'EnumArray',
                   'VariantArray', 'ByteArray'}


class CatalogueError(Exception):
    pass


def load(directory, name):
    with open(os.path.join(directory, name), encoding='utf-8') as f:
        return json.load(f)


class Namespaces:
    def __init__(self, deployment):
        self.map = deployment['namespaces']
        self.base = self.map['dataContractBase']

    def contract(self, ns):
        """URI of a data-contract namespace as the catalogue writes it."""
        if ns == '@shipper':
            return self.base + self.map['@shipper']
        if ns.startswith('@'):
            return self.map[ns]
        if ns.startswith('urn:') or '://' in ns:
            return ns
        return self.base + ns

    def text(self, value):
        """Expands a leading @token of a service namespace or SOAP action."""
        if value.startswith('@'):
            token, _, rest = value.partition('/') if value.startswith('@ravex') else (value[:8], '', value[8:])
            if value.startswith('@ravex'):
                return self.map['@ravex'] + ('/' + rest if _ else '')
            for key in ('@default', '@safetrace', '@pamcard'):
                if value.startswith(key):
                    return self.map[key] + value[len(key):]
            raise CatalogueError('unknown namespace token in ' + value)
        return value


class Decl:
    """One registered type of one module: class (base or element), enumeration, array or named simple type."""

    def __init__(self, kind, module, name, xml, ns):
        self.kind, self.module, self.name, self.xml, self.ns = kind, module, name, xml, ns
        self.base = None          # element class: its base Decl
        self.props = []           # base class: list of dicts (name, kind, flags, item, type, array)
        self.values = []          # enumeration identifiers
        self.item_kind = None     # array: ValueKind of items
        self.item_type = None     # array: Decl of the item class or enumeration
        self.item_xml = None
        self.index = -1


class Module:
    def __init__(self, name):
        self.name = name
        self.decls = []           # declaration (= registration) order
        self.interfaces = []
        self.steps = []

    def add(self, d):
        d.index = len(self.decls)
        self.decls.append(d)
        return d

    def find(self, pred):
        return [d for d in self.decls if pred(d)]


def flags_default(kind):
    return 5 if kind in REFERENCE_KINDS else 1


def build_transport(cat, ns):
    enums, arrays, types = cat['enums'], cat['arrays'], cat['types']
    tipo_integracao = cat['deployment']['TipoIntegracao']
    modules = {}
    order = []
    for group in (types, enums, arrays):
        for t in group:
            if t['ns'] not in order:
                order.append(t['ns'])
    for letter in LETTERS:
        m = Module(TRANSPORT[letter])
        for space in order:
            uri = ns.contract(space)
            for e in enums:
                if e['ns'] == space and letter in e['modules']:
                    d = m.add(Decl('enum', m.name, e['declared'].get(letter, e['xml']), e['xml'], uri))
                    d.values = e['values'] if e['values'] is not None else tipo_integracao
                    d.key = (space, e['xml'])
            for a in arrays:
                if a['ns'] == space and a['module'] == letter:
                    d = m.add(Decl('array', m.name, a['declared'], a['xml'], uri))
                    d.key = (space, a['xml'])
                    d.item_xml = a['item']
            for t in types:
                if t['ns'] == space and letter in t['classes']:
                    base_name, elem_name = t['classes'][letter]
                    b = m.add(Decl('class', m.name, base_name, t['xml'], uri))
                    b.key = (space, t['xml'])
                    b.source = t
                    e = m.add(Decl('class', m.name, elem_name, t['xml'], uri))
                    e.base = b
                    e.key = (space, t['xml'])
        modules[letter] = m
    # Array items.
    for letter, m in modules.items():
        for d in m.decls:
            if d.kind != 'array':
                continue
            if d.item_xml in SIMPLE_ITEMS and d.key[0] in ('@arrays', '@message'):
                d.item_kind = SIMPLE_ITEMS[d.item_xml]
                continue
            enum = m.find(lambda x: x.kind == 'enum' and x.xml == d.item_xml)
            if enum:
                d.item_kind, d.item_type = 'EnumArray', enum[0]
                continue
            item = m.find(lambda x: x.kind == 'class' and x.base is None and x.key == (d.key[0], d.item_xml))
            if len(item) != 1:
                raise CatalogueError('%s: array %s has no item class %s' % (m.name, d.name, d.item_xml))
            d.item_kind, d.item_type = 'RecordArray', item[0]

    # Indexes over the four modules: each module's data declarations by (kind, namespace, XML name), and the
    # namespaces that declare each XML name, arrays apart from records and enumerations.
    index = {letter: {} for letter in LETTERS}
    spaces = {}
    for letter, m in modules.items():
        for d in m.decls:
            if d.base is None:
                index[letter][(d.kind,) + d.key] = d
                spaces.setdefault((d.kind == 'array', d.xml), set()).add(d.key[0])

    def resolve(owner, owner_letters, p):
        """Finds the type a property names: its XML name, and its namespace (typeNs) where several namespaces
        declare that XML name. Never guesses: a name declared in several namespaces without typeNs, a typeNs
        that does not declare the name, or a type missing from a module that declares the owner stops the
        build."""
        where = '%s/%s.%s' % (owner['ns'], owner['xml'], p['name'])
        want_array = p['items'] is not None
        name, space = p['type'], p.get('typeNs')
        found = spaces.get((want_array, name))
        if not found:
            raise CatalogueError('%s: unknown %s type %s (name types by their XML name)' % (
                where, 'array' if want_array else 'record or enumeration', name))
        if space is None:
            if len(found) > 1:
                raise CatalogueError('%s: type %s is ambiguous, declared in %s; give its namespace as typeNs' % (
                    where, name, ', '.join(sorted(found))))
            space = next(iter(found))
        elif space not in found:
            raise CatalogueError('%s: type %s is not declared in namespace %s (only in %s)' % (
                where, name, space, ', '.join(sorted(found))))
        kinds = ('array',) if want_array else ('class', 'enum')
        for letter in owner_letters:
            keys = [(k, space, name) for k in kinds if (k, space, name) in index[letter]]
            if len(keys) != 1:
                raise CatalogueError('%s: module %s declares the record but not its type %s of %s' % (
                    where, TRANSPORT[letter], name, space))
        return keys[0][0], keys[0][1:]

    for letter, m in modules.items():
        for d in m.decls:
            if d.kind != 'class' or d.base is not None:
                continue
            t = d.source
            owners = [x for x in LETTERS if x in t['classes']]
            for p in t['properties']:
                prop = dict(name=p['name'], item=p['items'], type=None, array=None)
                if p['type'] in PRIMITIVES:
                    prop['kind'] = PRIMITIVES[p['type']]
                else:
                    what, key = resolve(t, owners, p)
                    if what == 'array':
                        arr = index[letter][('array',) + key]
                        prop['kind'], prop['type'], prop['array'] = arr.item_kind, arr.item_type, arr
                    elif what == 'enum':
                        prop['kind'] = 'Enumeration'
                        prop['type'] = index[letter][('enum',) + key]
                    else:
                        prop['kind'], prop['type'] = 'Record', index[letter][('class',) + key]
                prop['flags'] = p['flags'] if p['flags'] is not None else flags_default(prop['kind'])
                d.props.append(prop)
    return [modules[x] for x in LETTERS]


def build_service_module(name, service_def, ns):
    m = Module(name)
    uri = ns.contract(service_def['namespace'])
    by_name = {}
    for raw in service_def['declarations']:
        kind = {'class': 'class', 'element': 'class', 'array': 'array', 'alias': 'alias'}[raw['kind']]
        d = m.add(Decl(kind, name, raw['name'], raw['xml'], uri))
        d.raw = raw
        by_name[d.name] = d
    for d in m.decls:
        raw = d.raw
        if raw['kind'] == 'element':
            d.base = by_name[raw['base']]
        elif raw['kind'] == 'array':
            d.item_type = by_name[raw['item']]
            d.item_kind, d.item_xml = 'RecordArray', d.item_type.xml
    for d in m.decls:
        if d.raw['kind'] != 'class':
            continue
        for p in d.raw['properties']:
            prop = dict(name=p['name'], item=p['items'], type=None, array=None, flags=p['flags'])
            if p['type'] in PRIMITIVES:
                prop['kind'] = PRIMITIVES[p['type']]
            else:
                target = by_name.get(p['type'])
                if target is None:
                    raise CatalogueError('%s: unknown type %s' % (name, p['type']))
                if target.kind == 'array':
                    prop['kind'], prop['type'], prop['array'] = 'RecordArray', target.item_type, target
                else:
                    prop['kind'], prop['type'] = 'Record', (target.base or target)
            d.props.append(prop)
    return m


def attr_ns(uri, item=None):
    if item:
        return '[Namespace="%s", ArrayItemName="%s"]' % (uri, item)
    return '[Namespace="%s"]' % uri


def interface_steps(m, interfaces, ns, scalar_with_info):
    steps = []
    mine = [i for i in interfaces if i['module'] == m.name]
    for i in mine:
        i['uri'] = ns.text(i['namespace'])
        steps.append(('Interface', i, i['uri'], i['encoding'], None, 0))
        steps.append(('Action', i, ns.text(i['soapAction']), None, None, 0))
        if i['document']:
            steps.append(('Options', i, None, None, None, 0))
    sgt = ns.contract('SGT.WebService')
    for i in mine:
        rule = i.get('infoRule')
        if rule == 'transport':
            for op in i['operations']:
                result = op['name'] + 'Result'
                steps.append(('Method', i, op['name'], '[ReturnName="%s"]' % result, None, 5))
                for p in op['params']:
                    info = param_info(m, op['name'], p, scalar_with_info)
                    if info is not None:
                        steps.append(('Parameter', i, op['name'], p['name'], info[0], info[1]))
                steps.append(('Parameter', i, op['name'], result, attr_ns(sgt), 4))
        elif rule == 'pamcard':
            op = i['operations'][0]
            steps.append(('Method', i, op['name'], '[ReturnName="return"]', None, 9))
            steps.append(('Parameter', i, op['name'], op['params'][0]['name'], '', 8))
            steps.append(('Parameter', i, op['name'], 'return', '[ArrayItemName="fields"]', 8))
    return steps


def param_info(m, op, p, scalar_with_info):
    t = p['type']
    if t == 'string':
        return ('', 4)
    if t == 'int':
        return None
    if t in ('decimal', 'boolean', 'dateTime'):
        return ('', 4) if '%s.%s' % (op, p['name']) in scalar_with_info else None
    hits = m.find(lambda x: x.name == t and x.kind in ('class', 'enum', 'array'))
    if len(hits) != 1:
        raise CatalogueError('%s: parameter %s.%s names unknown type %s' % (m.name, op, p['name'], t))
    d = hits[0]
    if d.kind == 'enum' or (d.kind == 'array' and d.item_kind == 'ByteArray'):
        return (attr_ns(d.ns), 0)
    if d.kind == 'array':
        return (attr_ns(d.ns, d.item_xml), 4)
    return (attr_ns(d.ns), 4)


def type_steps(m):
    steps = []
    for d in m.decls:
        if d.kind == 'class':
            ext = d.xml if d.name != d.xml else ''
            steps.append(('Class', d, d.ns, d.name, ext, 0))
            if d.base is None:
                for p in d.props:
                    if p['array'] is not None and p['item']:
                        steps.append(('Property', d, p['name'], '[ArrayItemName="%s"]' % p['item'], None, 0))
        else:
            ext = d.xml if d.name != d.xml else ''
            steps.append(('Type', d, d.ns, d.name, ext, 0))
    return steps


# ---------------------------------------------------------------- C++ output

def lit(text):
    if text is None:
        return 'nullptr'
    out = ['"']
    for b in text.encode('utf-8'):
        c = chr(b)
        if c == '"' or c == '\\':
            out.append('\\' + c)
        elif 32 <= b < 127:
            out.append(c)
        else:
            out.append('\\%03o' % b)
    out.append('"')
    return ''.join(out)


def emit_module(m, interfaces):
    w = []
    w.append('// Generated by soap/generator/gen.py from soap/catalogue; do not edit.')
    w.append('#include "soap/ContractModule.h"\n')
    w.append('using namespace soaprt;\n')
    w.append('namespace {\n')
    nt = len(m.decls)
    if nt:
        w.append('extern const TypeDesc kTypes[%d];\n' % nt)
    for d in m.decls:
        if d.kind == 'enum':
            w.append('const char *const kValues%d[] = {%s};' % (d.index, ', '.join(lit(v) for v in d.values)))
        if d.kind == 'class' and d.base is None and d.props:
            rows = []
            for p in d.props:
                rows.append('    {%s, ValueKind::%s, %d, %s, %s, %s},' % (
                    lit(p['name']), p['kind'], p['flags'], lit(p['item']),
                    '&kTypes[%d]' % p['type'].index if p['type'] is not None else 'nullptr',
                    '&kTypes[%d]' % p['array'].index if p['array'] is not None else 'nullptr'))
            w.append('const PropertyDesc kProps%d[] = {\n%s\n};' % (d.index, '\n'.join(rows)))
    if nt:
        rows = []
        for d in m.decls:
            kind = {'class': 'Class', 'enum': 'Enumeration', 'array': 'Array', 'alias': 'Alias'}[d.kind]
            data = d.base or d
            props = 'kProps%d, %d' % (data.index, len(data.props)) if data.props else 'nullptr, 0'
            values = 'kValues%d, %d' % (d.index, len(d.values)) if d.kind == 'enum' else 'nullptr, 0'
            rows.append('    {TypeKind::%s, %s, %s, %s, %s, %s, %s, %s, ValueKind::%s, %s, %s},' % (
                kind, lit(m.name), lit(d.name), lit(d.xml), lit(d.ns),
                '&kTypes[%d]' % d.base.index if d.base else 'nullptr', props, values,
                d.item_kind or 'String', '&kTypes[%d]' % d.item_type.index if d.item_type else 'nullptr',
                lit(d.item_xml)))
        w.append('\nconst TypeDesc kTypes[%d] = {\n%s\n};' % (nt, '\n'.join(rows)))
    mine = [i for i in interfaces if i['module'] == m.name]
    for n, i in enumerate(mine):
        for k, op in enumerate(i['operations']):
            if op['params']:
                rows = ', '.join('{%s, %s, ParamDirection::%s}' % (lit(p['name']), lit(p['type']),
                                 {'in': 'In', 'var': 'Var', 'out': 'Out'}[p['dir']]) for p in op['params'])
                w.append('const ParamDesc kParams%d_%d[] = {%s};' % (n, k, rows))
        rows = []
        for k, op in enumerate(i['operations']):
            params = 'kParams%d_%d, %d' % (n, k, len(op['params'])) if op['params'] else 'nullptr, 0'
            rows.append('    {%s, %s, %s},' % (lit(op['name']), params, lit(op['result'])))
        w.append('const OperationDesc kOps%d[] = {\n%s\n};' % (n, '\n'.join(rows)))
        i['cxx'] = 'kInterfaces[%d]' % n
    if mine:
        rows = ['    {%s, %s, %s, kOps%d, %d},' % (lit(m.name), lit(i['name']), lit(i['guid']), n,
                                                  len(i['operations'])) for n, i in enumerate(mine)]
        w.append('const InterfaceDesc kInterfaces[%d] = {\n%s\n};' % (len(mine), '\n'.join(rows)))
    rows = []
    for s in m.steps:
        kind, subject = s[0], s[1]
        ref = '&' + subject['cxx'] if isinstance(subject, dict) else '&kTypes[%d]' % subject.index
        rows.append('    {soap::StepKind::%s, %s, %s, %s, %s, %d},' % (kind, ref, lit(s[2]), lit(s[3]), lit(s[4]), s[5]))
    w.append('const soap::RegistrationStep kSteps[%d] = {\n%s\n};' % (len(rows), '\n'.join(rows)))
    w.append('int g_runCounter = 0;')
    w.append('\n} // namespace\n')
    w.append('namespace soap::generated {')
    w.append('extern const ContractModule k%s = {%s, kSteps, %d, %s, %d, %s, %d, &g_runCounter};' % (
        m.name, lit(m.name), len(rows), 'kInterfaces' if mine else 'nullptr', len(mine),
        'kTypes' if nt else 'nullptr', nt))
    w.append('} // namespace soap::generated')
    return '\n'.join(w) + '\n'


def emit_catalogue(field_maps):
    w = ['// Generated by soap/generator/gen.py from soap/catalogue; do not edit.',
         '#include "soap/ContractModule.h"', '#include "soap/services/UDeDadosParaJSON.h"\n',
         'namespace soap::generated {']
    for name in MODULE_ORDER:
        w.append('extern const ContractModule k%s;' % name)
    w.append('\nextern const ContractModule *const kContractModules[%d] = {%s};' % (
        len(MODULE_ORDER), ', '.join('&k%s' % n for n in MODULE_ORDER)))
    w.append('extern const int kContractModuleCount = %d;\n' % len(MODULE_ORDER))
    rows = []
    for n, lst in enumerate(field_maps):
        for e in lst['entries']:
            rows.append('    {%d, %s, %s, TJSONTipoCampo::%s, %s},' % (n, lit(e['key']), lit(e['column']), e['type'],
                                                                    lit(e['api'])))
    w.append('extern const FieldMapRow kFieldMapRows[%d] = {\n%s\n};' % (len(rows), '\n'.join(rows)))
    w.append('extern const int kFieldMapRowCount = %d;' % len(rows))
    w.append('} // namespace soap::generated')
    return '\n'.join(w) + '\n'


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    src, out = argv[1], argv[2]
    MODULE_ORDER[:] = load(src, 'modules.json')['loadOrder']
    deployment = load(src, 'deployment.json')
    if len(deployment['TipoIntegracao']) != 117:
        raise CatalogueError('TipoIntegracao must have 117 identifiers')
    ns = Namespaces(deployment)
    cat = dict(enums=load(src, 'transport_enums.json'), arrays=load(src, 'transport_arrays.json'),
               types=load(src, 'transport_types.json'), deployment=deployment)
    ifaces = load(src, 'interfaces.json')
    interfaces, scalar_with_info = ifaces['interfaces'], set(ifaces['scalarParametersWithInfo'])
    others = load(src, 'other_services.json')
    modules = {m.name: m for m in build_transport(cat, ns)}
    for name, service_def in others.items():
        modules[name] = build_service_module(name, service_def, ns)
    for name in MODULE_ORDER:
        modules.setdefault(name, Module(name))
    totals = {}
    for name in MODULE_ORDER:
        m = modules[name]
        m.steps = interface_steps(m, interfaces, ns, scalar_with_info) + type_steps(m)
        for s in m.steps:
            totals[s[0]] = totals.get(s[0], 0) + 1
    os.makedirs(out, exist_ok=True)
    changed = 0
    for name in MODULE_ORDER:
        changed += write_if_changed(os.path.join(out, 'module_%s.cpp' % name), emit_module(modules[name], interfaces))
    changed += write_if_changed(os.path.join(out, 'ContractCatalogue.cpp'),
                                emit_catalogue(load(src, 'field_maps.json')))
    if '--verbose' in argv:
        print('registration calls:', totals, 'total', sum(totals.values()))
        print('files rewritten:', changed)
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main(sys.argv))
    except (CatalogueError, KeyError, ValueError) as e:
        print('gen.py: catalogue error: %s' % e, file=sys.stderr)
        sys.exit(1)
