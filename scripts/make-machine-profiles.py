#!/usr/bin/env python3
"""Writes simulated machine profiles (resources/machines/<model>.json).

A profile of a new machine comes from a real key table (every key with its name, type and size,
in the dump format of tests/fixtures/smc-keytables/), its model identifier and its fans (none for
a fanless machine, whose table has no fan keys and an FNum of 0):

    scripts/make-machine-profiles.py --table Macmini7,1.txt --model Macmini7,1 \\
        --fan Exhaust:1800:5500 [--identity identity.json] [--output DIR]

Without --table it writes the shipped profiles again: those built from the real key tables of
tests/fixtures/smc-keytables/ and those of the hand-made key lists below.

The fans must agree with the table: one fan per group of fan keys (F0Ac, F0Mn, F0Mx, ...), the
table's FNum, and speeds that fit the types of the fan keys. Values are plausible and fixed, not
measured; a value never leaves its type's range (a plausible value that does not fit is replaced
by one inside the range).
"""
import argparse
import hashlib
import json
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(ROOT, 'tests', 'fixtures', 'smc-keytables')
OUT = os.path.join(ROOT, 'resources', 'machines')
LINE = re.compile(r'^\[(.{4})\] type \[(.{4})\] ([0-9A-F]{8}) len \[ *(\d+)\] attr \[([0-9A-F]{2})\]')
VAL = re.compile(r'^\[(.{4})\] is ([0-9A-F]+)')
FAN_KEY = re.compile(r'^F([0-9])(Ac|Mn|Mx|Tg|ID|Md)$')
FIXED = re.compile(r'^(fp|sp)([0-9a-f])([0-9a-f])$')


class ProfileError(Exception):
    pass


def jitter(key, lo, hi):
    h = int(hashlib.sha1(key.encode()).hexdigest()[:8], 16) / 0xffffffff
    return lo + (hi - lo) * h


def number_range(t, size):
    """The lowest and highest number a type of that size holds; None for no number type."""
    if t in ('ui8 ', 'ui16', 'ui32') and 1 <= size <= 4:
        return 0, (1 << (8 * size)) - 1
    if t == 'si8 ' and size == 1:
        return -128, 127
    if t == 'flt ' and size == 4:
        return -3.4e38, 3.4e38
    m = FIXED.match(t)
    if m:
        signed = m.group(1) == 'sp'
        integer, frac = int(m.group(2), 16), int(m.group(3), 16)
        if integer + frac + (1 if signed else 0) == 8 * size:
            bits = 8 * size
            scale = 1 << frac
            if signed:
                return -(1 << (bits - 1)) / scale, ((1 << (bits - 1)) - 1) / scale
            return 0, ((1 << bits) - 1) / scale
    return None


def fits(t, size, v):
    limits = number_range(t, size)
    return limits is not None and limits[0] <= v <= limits[1]


def encode(t, size, v):
    """The bytes of a number in a type; None when the type holds no number or not this one."""
    if not fits(t, size, v):
        return None
    if t in ('ui8 ', 'ui16', 'ui32'):
        return int(round(v)).to_bytes(size, 'big')
    if t == 'si8 ':
        return struct.pack('b', int(round(v)))
    if t == 'flt ':
        return struct.pack('<f', v)
    m = FIXED.match(t)
    raw = int(round(v * (1 << int(m.group(3), 16))))
    return raw.to_bytes(size, 'big', signed=m.group(1) == 'sp')


def temperature(key):
    c = key[1]
    if c == 'C': return jitter(key, 44, 58)
    if c == 'G': return jitter(key, 42, 54)
    if c == 'B': return jitter(key, 29, 33)
    if c in 'as': return jitter(key, 31, 37)
    if c == 'A': return jitter(key, 27, 31)
    if c == 'H': return jitter(key, 37, 42)
    if c == 'M': return jitter(key, 40, 46)
    if c == 'P': return jitter(key, 48, 55)
    if c == 'W': return jitter(key, 40, 46)
    if c == 'h': return jitter(key, 44, 52)
    return jitter(key, 35, 48)


def voltage(key):
    c = key[1]
    if c == 'C': return jitter(key, 0.85, 1.15)
    if c == 'G': return jitter(key, 0.85, 1.05)
    if key[1:3] in ('D0', 'P0'): return jitter(key, 12.1, 12.5)
    if c == 'S': return jitter(key, 3.28, 3.35)
    return jitter(key, 1.0, 5.0)


def current(key):
    c = key[1]
    if c == 'C': return jitter(key, 1.5, 5.5)
    if c == 'D': return jitter(key, 1.5, 3.5)
    if c == 'B': return jitter(key, 0.3, 1.2)
    if c == 'G': return jitter(key, 0.5, 2.0)
    return jitter(key, 0.05, 1.5)


def power(key):
    if key == 'PSTR': return jitter(key, 18, 24)
    if key == 'PDTR': return jitter(key, 20, 28)
    if key in ('PCPT', 'PCPC'): return jitter(key, 8, 14)
    c = key[1]
    if c == 'C': return jitter(key, 2, 9)
    if c == 'G': return jitter(key, 1.5, 6)
    return jitter(key, 0.2, 3)


def sensor_value(key, t, size):
    """A plausible reading of a sensor key that its type holds."""
    v = {'T': temperature, 'V': voltage, 'I': current, 'P': power}[key[0]](key)
    limits = number_range(t, size)
    if limits is not None and not fits(t, size, v):
        # A narrow type (a 12 V rail in "sp2d", which ends at 4) reads in its upper half.
        v = jitter(key, 0.5, 0.9) * limits[1]
    return encode(t, size, v)


def value_for(key, t, size, fans, constants, count):
    if key in constants:
        return constants[key]
    if key == '#KEY':
        return require(encode(t, size, count), key, t, size, count)
    if key == 'FNum':
        return require(encode(t, size, len(fans)), key, t, size, len(fans))
    m = FAN_KEY.match(key)
    if m and int(m.group(1)) < len(fans):
        fan = fans[int(m.group(1))]
        f = m.group(2)
        if f == 'ID':
            name = fan['description'].encode()
            return (bytes([0, 0, 0, 0]) + name).ljust(size, b'\0')[:size]
        if f == 'Md':
            return bytes(size)
        speed = fan['maximum'] if f == 'Mx' else fan['minimum']
        return require(encode(t, size, speed), key, t, size, speed)
    if key[0] in 'TVPI':
        enc = sensor_value(key, t, size)
        # Integer keys of these kinds hold raw converter counts, chosen below.
        if enc is not None and t not in ('ui8 ', 'ui16', 'ui32'):
            return enc
    if key[0] in 'VI' and t == 'ui16':
        return encode(t, size, jitter(key, 1, 4) if key[0] == 'I' else jitter(key, 1, 12))
    return bytes(size)


def require(encoded, key, t, size, v):
    if encoded is None:
        raise ProfileError('%s: %s does not fit its type "%s" of %d bytes' % (key, v, t, size))
    return encoded


def parse_table(path):
    keys, constants = [], {}
    hidden = False
    with open(path, encoding='latin-1') as f:
        for line in f:
            if line.startswith('Hidden keys'):
                hidden = True
            m = LINE.match(line)
            if m:
                keys.append((m.group(1), m.group(2), int(m.group(4)), int(m.group(5), 16), hidden))
                continue
            m = VAL.match(line)
            if m and m.group(1) != '#KEY':
                constants[m.group(1)] = bytes.fromhex(m.group(2))
    if not keys:
        raise ProfileError('%s holds no key table' % path)
    return keys, constants


def check_fans(keys, constants, fans):
    """The fans must be the table's: one per fan-key group, as many as FNum says."""
    types = {k[0]: (k[1], k[2]) for k in keys}
    if 'FNum' not in types:
        raise ProfileError('the table has no FNum key')
    groups = sorted({int(FAN_KEY.match(k).group(1)) for k in types if FAN_KEY.match(k)})
    if groups != list(range(len(groups))):
        raise ProfileError('the table\'s fan keys skip a fan: F%s' % ', F'.join(map(str, groups)))
    if len(fans) != len(groups):
        raise ProfileError('%d fans given, the table has fan keys for %d' % (len(fans), len(groups)))
    if 'FNum' in constants and int.from_bytes(constants['FNum'], 'big') != len(fans):
        raise ProfileError('%d fans given, the table\'s FNum is %d' %
                           (len(fans), int.from_bytes(constants['FNum'], 'big')))
    for i, fan in enumerate(fans):
        for f in ('Ac', 'Mn', 'Mx'):
            if 'F%d%s' % (i, f) not in types:
                raise ProfileError('the table has no F%d%s key' % (i, f))
        if not 0 <= fan['minimum'] <= fan['maximum']:
            raise ProfileError('fan %d: needs 0 <= minimum <= maximum' % i)


def write(profile, path):
    with open(path, 'w') as f:
        f.write('{\n')
        items = [k for k in profile if k != 'keys']
        for k in items:
            f.write('  %s: %s,\n' % (json.dumps(k), json.dumps(profile[k])))
        f.write('  "keys": [\n')
        rows = []
        for key in profile['keys']:
            rows.append('    ' + json.dumps(key))
        f.write(',\n'.join(rows))
        f.write('\n  ]\n}\n')


def build(out, name, table, fans, identity, hid=None, extra_keys=None):
    if table:
        keys, constants = parse_table(table)
    else:
        keys, constants = sorted(extra_keys, key=lambda k: k[0].encode()), {}
    check_fans(keys, constants, fans)
    entries = []
    public = sum(1 for k in keys if not k[4])
    for key, t, size, attr, hidden in keys:
        b = value_for(key, t, size, fans, constants, public)
        assert b is not None and len(b) <= size, (key, t, size)
        b = b.ljust(size, b'\0')
        entry = {'key': key, 'type': t, 'size': size, 'attributes': '0x%02x' % attr, 'value': b.hex()}
        if hidden:
            entry['hidden'] = True
        entries.append(entry)
    profile = {'name': name, 'identity': identity, 'fans': fans}
    if hid is not None:
        profile['hid'] = hid
    profile['keys'] = entries
    write(profile, os.path.join(out, name + '.json'))
    return len(entries)


def battery(cycles, maxc, design):
    return {'cycle_count': cycles, 'max_capacity': maxc, 'raw_max_capacity': maxc, 'design_capacity': design}


def processor(n, threads):
    """The processor of an Intel Mac: n physical cores, one list entry per logical processor."""
    return {'core_count': n,
            'cores': [{'id': i, 'name': 'Core %d' % (i + 1), 'type': 'P'} for i in range(threads)]}


def keylist(listing):
    out = []
    for item in listing.split():
        key, t, size = item.split(':')
        out.append((key.replace('_', ' '), t.replace('_', ' '), int(size), 0x80, False))
    return out


def shipped(out):
    def table(name):
        return os.path.join(TABLES, name + '.txt')

    build(out, 'MacBookPro13,2', table('MacBookPro13,2'),
          [{'description': 'Left Side', 'minimum': 1200, 'maximum': 7200},
           {'description': 'Right Side', 'minimum': 1200, 'maximum': 7200}],
          {'model': 'MacBookPro13,2', 'machine_name': 'MacBook Pro (13-inch, 2016, Four Thunderbolt 3 Ports)',
           'model_number': 'MNQF2LL/A', 'serial_number': 'C02SIM13201',
           'cpu_brand': 'Intel(R) Core(TM) i5-6267U CPU @ 2.90GHz', **processor(2, 4),
           'graphics': [{'model': 'Intel Iris Graphics 550', 'vendor': 'Intel', 'cores': 0, 'vram': '1536 MB'}],
           'battery': battery(212, 4430, 4942),
           'disk': {'name': 'APPLE SSD SM0256L', 'model': 'APPLE SSD SM0256L', 'size': 251000193024, 'removable': False}})
    build(out, 'MacBookPro11,5', table('MacBookPro11,5'),
          [{'description': 'Left Side', 'minimum': 2000, 'maximum': 6000},
           {'description': 'Right Side', 'minimum': 2000, 'maximum': 6000}],
          {'model': 'MacBookPro11,5', 'machine_name': 'MacBook Pro (Retina, 15-inch, Mid 2015)',
           'model_number': 'MJLT2LL/A', 'serial_number': 'C02SIM11501',
           'cpu_brand': 'Intel(R) Core(TM) i7-4870HQ CPU @ 2.50GHz', **processor(4, 8),
           'graphics': [{'model': 'Intel Iris Pro Graphics', 'vendor': 'Intel', 'cores': 0, 'vram': '1536 MB'},
                        {'model': 'AMD Radeon R9 M370X', 'vendor': 'AMD', 'cores': 0, 'vram': '2 GB'}],
           'battery': battery(540, 7820, 8755),
           'disk': {'name': 'APPLE SSD SM0512G', 'model': 'APPLE SSD SM0512G', 'size': 500277790720, 'removable': False}})
    build(out, 'MacBookAir7,2', table('MacBookAir7,2'),
          [{'description': 'Exhaust', 'minimum': 1200, 'maximum': 6500}],
          {'model': 'MacBookAir7,2', 'machine_name': 'MacBook Air (13-inch, Early 2015)',
           'model_number': 'MJVE2LL/A', 'serial_number': 'C02SIM07201',
           'cpu_brand': 'Intel(R) Core(TM) i5-5250U CPU @ 1.60GHz', **processor(2, 4),
           'graphics': [{'model': 'Intel HD Graphics 6000', 'vendor': 'Intel', 'cores': 0, 'vram': '1536 MB'}],
           'battery': battery(331, 6700, 7150),
           'disk': {'name': 'APPLE SSD SM0128G', 'model': 'APPLE SSD SM0128G', 'size': 121332826112, 'removable': False}})

    t2 = keylist('''#KEY:ui32:4 FNum:ui8_:1
F0Ac:flt_:4 F0ID:{fds:16 F0Md:ui8_:1 F0Mn:flt_:4 F0Mx:flt_:4 F0Tg:flt_:4
F1Ac:flt_:4 F1ID:{fds:16 F1Md:ui8_:1 F1Mn:flt_:4 F1Mx:flt_:4 F1Tg:flt_:4
IC0R:flt_:4 ID0R:flt_:4 IG0C:flt_:4 IPBR:flt_:4 IBAC:sp78:2
PC0C:flt_:4 PC0R:flt_:4 PCPC:flt_:4 PCPG:flt_:4 PCPT:flt_:4 PDTR:flt_:4 PG0R:flt_:4 PSTR:flt_:4 PPBR:flt_:4
TA0V:sp78:2 TB0T:sp78:2 TB1T:sp78:2 TB2T:sp78:2 TC0E:sp78:2 TC0F:sp78:2 TC0P:sp78:2
TC1C:sp78:2 TC2C:sp78:2 TC3C:sp78:2 TC4C:sp78:2 TC5C:sp78:2 TC6C:sp78:2 TCGC:sp78:2 TCSA:sp78:2 TCXC:sp78:2
TG0D:sp78:2 TG0P:sp78:2 TG1D:sp78:2 TH0a:sp78:2 TH0b:sp78:2 TH0x:sp78:2 TM0P:sp78:2 TPCD:sp78:2 TW0P:sp78:2
TaLC:sp78:2 TaRC:sp78:2 Th1H:sp78:2 Ts0P:sp78:2 Ts1P:sp78:2 TTLD:sp78:2 TTRD:sp78:2
VC0C:flt_:4 VD0R:flt_:4 VG0C:flt_:4 VP0R:flt_:4
RPlt:ch8*:8''')
    build(out, 'MacBookPro15,1', None,
          [{'description': 'Left Side', 'minimum': 2160, 'maximum': 5927},
           {'description': 'Right Side', 'minimum': 2000, 'maximum': 5489}],
          {'model': 'MacBookPro15,1', 'machine_name': 'MacBook Pro (15-inch, 2018)',
           'model_number': 'MR932LL/A', 'serial_number': 'C02SIM15101',
           'cpu_brand': 'Intel(R) Core(TM) i7-8750H CPU @ 2.20GHz', **processor(6, 12),
           'graphics': [{'model': 'Intel UHD Graphics 630', 'vendor': 'Intel', 'cores': 0, 'vram': '1536 MB'},
                        {'model': 'Radeon Pro 555X', 'vendor': 'AMD', 'cores': 0, 'vram': '4 GB'}],
           'battery': battery(148, 7210, 7336),
           'disk': {'name': 'APPLE SSD AP0512M', 'model': 'APPLE SSD AP0512M', 'size': 500277790720, 'removable': False}},
          extra_keys=t2)

    m1 = keylist('''#KEY:ui32:4 FNum:ui8_:1
F0Ac:flt_:4 F0ID:{fds:16 F0Md:ui8_:1 F0Mn:flt_:4 F0Mx:flt_:4 F0Tg:flt_:4
IBAC:sp78:2 ID0R:flt_:4 IPBR:flt_:4
PC0R:flt_:4 PDTR:flt_:4 PPBR:flt_:4 PSTR:flt_:4
TB0T:flt_:4 TB1T:flt_:4 TB2T:flt_:4 TW0P:flt_:4 Ta0P:flt_:4 Th0H:flt_:4
Tp01:flt_:4 Tp05:flt_:4 Tp09:flt_:4 Tp0D:flt_:4 Tp0T:flt_:4 Tp0X:flt_:4 Tp0b:flt_:4 Tp0f:flt_:4
Tg05:flt_:4 Tg0D:flt_:4 Tg0L:flt_:4 Tg0T:flt_:4 Tm02:flt_:4 Tm06:flt_:4 Ts0P:flt_:4 Ts1P:flt_:4
VD0R:flt_:4 VP0R:flt_:4
RPlt:ch8*:8''')
    hid = [{'name': 'PMU tdie%d' % i, 'type': 0, 'value': round(jitter('d%d' % i, 38, 52), 2)} for i in range(1, 9)]
    hid += [{'name': 'PMU tdev%d' % i, 'type': 0, 'value': round(jitter('v%d' % i, 30, 40), 2)} for i in range(1, 9)]
    hid += [{'name': 'NAND CH0 temp', 'type': 0, 'value': 36.5},
            {'name': 'gas gauge battery', 'type': 0, 'value': 30.2},
            {'name': 'PMU tcal', 'type': 0, 'value': 51.8},
            {'name': 'PMU vbuck0', 'type': 2, 'value': 0.82},
            {'name': 'PMU vbuck1', 'type': 2, 'value': 0.74},
            {'name': 'PMU vbuck3', 'type': 2, 'value': 1.08}]
    cores_m1 = [{'id': i, 'name': 'Core %d' % (i + 1), 'type': 'E' if i < 4 else 'P'} for i in range(8)]
    build(out, 'MacBookPro17,1', None,
          [{'description': 'Center', 'minimum': 1200, 'maximum': 7200}],
          {'model': 'MacBookPro17,1', 'machine_name': 'MacBook Pro (13-inch, M1, 2020)',
           'model_number': 'MYD82LL/A', 'serial_number': 'FVFSIM17101',
           'cpu_brand': 'Apple M1', 'cores': cores_m1,
           'graphics': [{'model': 'Apple M1', 'vendor': 'Apple', 'cores': 8, 'vram': ''}],
           'battery': battery(96, 5010, 5103),
           'disk': {'name': 'APPLE SSD AP0512Q', 'model': 'APPLE SSD AP0512Q', 'size': 500277792768, 'removable': False}},
          hid=hid, extra_keys=m1)


def fan_argument(text):
    parts = text.rsplit(':', 2)
    try:
        if len(parts) != 3 or not parts[0]:
            raise ValueError
        return {'description': parts[0], 'minimum': int(parts[1]), 'maximum': int(parts[2])}
    except ValueError:
        raise argparse.ArgumentTypeError('a fan is DESCRIPTION:MINIMUM:MAXIMUM, not "%s"' % text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--table', help='the real key table of the machine')
    parser.add_argument('--model', help='the model identifier, such as Macmini7,1')
    parser.add_argument('--fan', action='append', type=fan_argument, default=[],
                        metavar='DESCRIPTION:MINIMUM:MAXIMUM',
                        help='one per fan, in fan order; none for a fanless machine')
    parser.add_argument('--identity', help='a JSON object of further identity fields '
                        '(machine_name, cpu_brand, core_count, cores, graphics, battery, disk)')
    parser.add_argument('--output', default=OUT, help='the folder to write into')
    args = parser.parse_args()
    try:
        if not args.table:
            if args.model or args.fan or args.identity:
                parser.error('--model, --fan and --identity go with --table')
            shipped(args.output)
            return 0
        if not args.model:
            parser.error('--table needs --model')
        identity = {}
        if args.identity:
            with open(args.identity) as f:
                identity = json.load(f)
            if not isinstance(identity, dict):
                raise ProfileError('%s is not a JSON object' % args.identity)
        identity['model'] = args.model
        count = build(args.output, args.model, args.table, args.fan, identity)
        print('%s: %d keys, %d fans' % (os.path.join(args.output, args.model + '.json'), count,
                                        len(args.fan)))
        return 0
    except (ProfileError, OSError, json.JSONDecodeError) as e:
        print('make-machine-profiles: %s' % e, file=sys.stderr)
        return 1


if __name__ == '__main__':
    sys.exit(main())
