#!/usr/bin/env node
// Writes tests/data/core/number_text_cases.json: expected ECMAScript number texts from this Node, for
// seeded random doubles and edge cases. Run from the repository root:
//   node tools/gen_number_text_cases.js > tests/data/core/number_text_cases.json
// Each line is one case; doubles are written as the 16 hex digits of their IEEE bits:
//   ["s", bits, String(x)]            Number-to-String
//   ["f", bits, digits, x.toFixed(digits)]
//   ["p", bits, digits, x.toPrecision(digits)]
//   ["n", text, bits of Number(text)]  StringToNumber
'use strict';

let seed = 0x2545f491;
function random() {  // mulberry32
  seed = (seed + 0x6d2b79f5) | 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
function randomInt(n) { return Math.floor(random() * n); }

const view = new DataView(new ArrayBuffer(8));
function bits(x) {
  view.setFloat64(0, x);
  return view.getBigUint64(0).toString(16).padStart(16, '0');
}
function fromBits(hi, lo) {
  view.setUint32(0, hi);
  view.setUint32(4, lo);
  return view.getFloat64(0);
}

const doubles = [
  0, -0, 1, -1, 0.5, -0.5, 1.5, 2.5, -2.5, 1.005, 1.45, 0.000001, -0.0001, 123.456, 99.99, 0.000001234,
  1.234e-7, 123456, 5, 1e21, 1e20, 1e-7, 1.5e-7, 1 / 3, 2 ** 53, 2 ** 60, 5e-324, Number.MAX_VALUE,
  Number.MIN_VALUE * 3, 2.2250738585072014e-308, 0.1, 0.2, 0.3, 0.125, 0.375, 9.5, 999.5, 0.05, 0.045,
  1e-6, 1e-5, 123e-20, 4.35, 8.345, 1.0000000000000002, 0.9999999999999999, 1e15, 1e16, 1e17, 9.999999999999999e20,
  Infinity, -Infinity, NaN,
];
for (let i = 0; i < 300; ++i) {  // every exponent range: random bit patterns
  doubles.push(fromBits(randomInt(2 ** 32), randomInt(2 ** 32)));
}
for (let i = 0; i < 300; ++i) {  // everyday magnitudes
  doubles.push((random() - 0.5) * 10 ** (randomInt(30) - 12));
}
for (let i = 0; i < 400; ++i) {  // short dyadic fractions: exact ties for toFixed and toPrecision
  doubles.push((randomInt(2 ** 24) - 2 ** 23) / 2 ** randomInt(12));
}
for (let i = 0; i < 200; ++i) {  // short decimals, as typed into cells
  doubles.push(Number((randomInt(2000000) - 1000000) / 10 ** randomInt(7)));
}

const lines = [];
const emit = (row) => lines.push(JSON.stringify(row));
doubles.forEach((x, index) => {
  if (Number.isNaN(x) && lines.some((l) => l.startsWith('["s","7ff8'))) return;
  emit(['s', bits(x), String(x)]);
  // Small digit counts always, the whole range (up to 100) for every fourth number.
  const fixedDigits = [randomInt(4), randomInt(21)];
  const precisionDigits = [1 + randomInt(4), 1 + randomInt(21)];
  if (index % 4 === 0) {
    fixedDigits.push(randomInt(101));
    precisionDigits.push(1 + randomInt(100));
  }
  for (const f of new Set(fixedDigits)) emit(['f', bits(x), f, x.toFixed(f)]);
  for (const p of new Set(precisionDigits)) emit(['p', bits(x), p, x.toPrecision(p)]);
});

const texts = [
  '', ' ', ' 42 ', '\u3000 7 \u00a0', '\ufeff1\u2028', '0x1F', '0X1f', '0b101', '0B0', '0o17', '0O777', '0x',
  '0b', '0b2', '0o8', '0xg', '-0x10', '+0x10', '+Infinity', '-Infinity', 'Infinity', 'infinity', 'inf', 'NaN',
  '.5', '5.', '.', '-.', '1e', '1e+', '1e-5', '1E5', '1e1000', '-1e-1000', '-0', '+0', '1 000', '１２',
  '00012', '1_000', '1,5', '12abc', '0.0000001', '1e-400', '2.4703282292062327e-324',
  '2.4703282292062328e-324', '1.7976931348623158e308', '1.7976931348623157e308', '179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497791',
  '0x1fffffffffffff', '0x20000000000001', '0x20000000000003', '0x1' + 'f'.repeat(300),
  '0b' + '1'.repeat(54), '0b1' + '0'.repeat(53) + '1', '0o' + '7'.repeat(20), '9007199254740993',
  '9007199254740995', '0.1e-99999999999', '0e99999999999', '1' + '0'.repeat(400), '\t\n\v\f\r3\r',
  '\u2000-5e2\u200a', '\u200b5', '\u00855', '5\u180e', 'e5', '+', '-', '++1', '--1', '1e+-5', '0x-1',
];
for (let i = 0; i < 400; ++i) {
  const x = doubles[randomInt(doubles.length)];
  if (!Number.isFinite(x)) continue;
  const forms = [String(x), x.toExponential(randomInt(20)), x.toFixed(randomInt(20)), x.toPrecision(1 + randomInt(25))];
  texts.push(forms[randomInt(forms.length)]);
}
for (let i = 0; i < 200; ++i) {  // long digit strings near halfway points
  let t = String(randomInt(10)) + '.';
  const n = 15 + randomInt(30);
  for (let j = 0; j < n; ++j) t += String(randomInt(10));
  texts.push(t + 'e' + (randomInt(600) - 300));
}
for (const t of texts) emit(['n', t, bits(Number(t))]);

process.stdout.write(lines.join('\n') + '\n');
