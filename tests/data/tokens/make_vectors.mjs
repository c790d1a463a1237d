// Writes reference_vectors.txt: token counts of varied texts under the five
// encodings, as the reference tokenizer (npm package tiktoken, pinned below)
// gives them with every special token allowed: encode(text, "all").
//
// Usage: node tests/data/tokens/make_vectors.mjs
// Installs the pinned package into a temporary folder. The long text slices
// are taken from licence texts and C headers found on the machine.
//
// Output lines (after '#' comments and the "encodings" line):
//   text BASE64 COUNT...            the UTF-8 text, standard base64 ("-" for empty)
//   repeat N BASE64 COUNT...        the text repeated N times
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const PACKAGE = 'tiktoken';
const VERSION = '1.0.22';
const INTEGRITY = 'sha512-PKvy1rVF1RibfF3JlXBSP0Jrcw2uq3yXdgcEXtKTYn3QJ/cBRBHDnrJ5jHky+MENZ6DIPwNUGWpkVx+7joCpNA==';
const ENCODINGS = ['r50k_base', 'p50k_base', 'p50k_edit', 'cl100k_base', 'o200k_base'];

// --- the texts --------------------------------------------------------------

// Deterministic so that regenerating gives the same file.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6D2B79F5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const fixed = [
  '', 'hello world', 'Hello World', 'HELLO WORLD', ' ', '  ', '   x', 'a', 'b b', '\n', '\r\n', '\r', '\t',
  // special tokens, alone, together, glued to text, and near misses
  '<|endoftext|>', '<|fim_prefix|>', '<|fim_middle|>', '<|fim_suffix|>', '<|endofprompt|>',
  'a<|endoftext|>b', '<|endoftext|><|endoftext|>', '  <|endoftext|>  ', ' <|endoftext|>\n\n',
  'text <|fim_prefix|>def f():<|fim_suffix|>\n<|fim_middle|>', '<|endoftext', '<|endoftext|', '<|<|endoftext|>|>',
  '<|ENDOFTEXT|>', '<||>', '<|', '|>', '<<|endofprompt|>>', 'x\n<|endoftext|>   \ny',
  // contractions in both cases, and what is not one
  "I'm", "I'M", "you're", "YOU'RE", "we've", "WE'VE", "he'll", "HE'LL", "she'd", "SHE'D", "it's", "IT'S",
  "don't", "DON'T", "Don'T", "'s", "'S", "'t", "'re", "'Re", "'rE", "'ll", "'lL", "'ve", "'m", "'d", "'x", "'",
  "''", "'''s", "can't've", "O'Neil's", "rock'n'roll", "'ſ", "it'ſ", "IT'ſ x", "' s", "l'été", "'sound", "'Sound",
  "'ŝ", "’s", "he said 'hello'", "x's's's", "'ſa", "x'ſound", "'ſt", "IT'ſOK", "'ſ'ſ",
  // runs of spaces and of digits
  ...[1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64, 100, 257, 1000].map((n) => ' '.repeat(n)),
  ...[1, 2, 3, 8, 50].map((n) => ' '.repeat(n) + 'word'),
  ...[1, 2, 3, 8, 50].map((n) => 'word' + ' '.repeat(n) + 'word'),
  ...[1, 2, 5].map((n) => ' '.repeat(n) + '\n'), '\t\t\tx', ' \t \t x', '\t\n \n  \n   x', '  \n  ', 'a  \n\n  b',
  ...Array.from({ length: 21 }, (_, n) => '1234567890123456789012'.slice(0, n + 1)),
  ' 1', ' 12', ' 123', ' 1234', 'abc123def', 'x1y22z333w4444', '3.14159', '1,000,000', '12:34:56', '0x1F2E3D',
  '١٢٣٤٥', '১২৩', '½ ¼ ¾', 'x²+y³', 'Ⅻ Ⅳ', '①②③', '𝟙𝟚𝟛',
  // scripts
  '日本語のテキスト', '中文测试文本。还有一句。', '한국어 텍스트 입니다', 'ＡＢＣ１２３', 'カタカナとひらがな',
  'Ελληνικά κείμενα', 'Привет, мир! ПРИВЕТ', 'مرحبا بالعالم', 'שלום עולם', 'नमस्ते दुनिया', 'สวัสดีชาวโลก',
  'ქართული', 'Հայերեն', 'ትግርኛ', 'ᚠᚢᚦ', 'ꓐꓑꓒ',
  // letters with marks, title case, modifier letters
  'café', 'cafe\u0301', 'naïve', 'Ünïcödé', '\u0301', 'a\u0301\u0301b', '\u0301abc', ' \u0301x', '!\u0301', 'A\u0301B',
  'ǅungla ǈ ǋ', 'ʰʲʷ', 'aʰb', 'Aʰ', 'ʰA', 'ABCdef', 'abcDEF', 'McDonald', 'iPhone', 'HTTPServer', 'XMLHttpRequest',
  'ÀÉÎõü', 'ÀÉÎ', 'Straße STRASSE', 'İstanbul ıi', 'ǈa', 'aǈ', 'Lǈ', '中A', 'A中', 'a中', '中a', '中Aa', 'ʰ\u0301',
  // emoji and symbols
  '😀', '👨‍👩‍👧‍👦', '🇺🇸🇩🇪', 'emoji 😀😀😀 end', '❤️', '👍🏽', '🏳️‍🌈', '∑∫√∞', '€$£¥', '→←↑↓', '♠♣♥♦',
  // unicode white space and look-alikes
  '\u00a0', 'a\u00a0b', '\u00a0\u00a0word', '\u3000', 'x\u3000y', '\u2028', 'a\u2029b', '\u0085', 'a\u0085b',
  '\u0085\u0085x', '\u180e', 'a\u200bb', '\ufeffx', '\u2003word', '\u000b\u000c', 'x\u000by', '\u001c\u001d\u001e\u001f',
  // mixed newlines
  'a\nb\r\nc\rd\n\n\ne', '\n\n\n', 'line1\r\n\r\nline2', 'x \n y', 'x\n\ty', '\r\r\n\n\r', ' \r\n \r\n', 'a\n\n\n\n\nb',
  '\n x', '\n\n  x', 'end\n', 'end \n', 'end  \n  ', '  \r\n\t\r\n', 'x!\n\ny', '?!\r\n\r\n', 'a.\r\nb',
  // slashes (o200k keeps / with trailing newlines)
  'a/b//c', '!\n/\n/', '?\r\n/x', '//', ' //', '/\n', '</div>\n/', 'path/to/file', ')/\n/\r/',
  // code and markup
  'int main(void) {\n    return 0;\n}\n', 'def f(x):\n\treturn x ** 2  # square\n', '{"key": [1, 2, 3], "n": null}',
  '<div class="x">Hi</div>', 'https://example.com/path?x=1&y=%20', '/usr/bin/env python3', 'a+=b;c-=d;', '#!/bin/sh\nset -eu\n',
  'SELECT * FROM t WHERE id = 42;', '$x = @array[0]; %hash', '==>', '!==', '...', '---', '***', '\\n\\t', '\'\'\'', '"""',
];

// Random strings over an alphabet that touches every class the split patterns tell apart.
const alphabet = [
  'a', 'b', 'e', 'l', 'm', 'r', 's', 't', 'v', 'd', 'x', 'A', 'B', 'E', 'L', 'M', 'R', 'S', 'T', 'V', 'D', 'Z',
  '0', '1', '7', "'", "'", "'", ' ', ' ', ' ', ' ', '\t', '\n', '\r', '.', ',', '!', '/', '/', '-', '(', ')', '<', '|',
  '>', '_', '"', 'ſ', 'é', 'É', 'ǅ', 'ʰ', 'ª', '中', 'あ', '\u0301', '\u0903', '٣', '½', 'Ⅻ', '\u00a0', '\u0085',
  '\u3000', '😀', '€', '\u200b', 'ß', 'ı', 'Ω', 'ω', '<|endoftext|>', '<|fim_middle|>', '<|endofprompt|>',
];
const random = [];
{
  const next = rng(20240521);
  for (let i = 0; i < 200; ++i) {
    const length = 1 + Math.floor(next() * (i < 150 ? 40 : 300));
    let s = '';
    for (let k = 0; k < length; ++k) s += alphabet[Math.floor(next() * alphabet.length)];
    random.push(s);
  }
}

// A sweep over the code space: every 97th code point (no surrogates) next to
// a letter, a number, a space, a newline and punctuation.
const sweep = [];
{
  let s = '';
  for (let cp = 0; cp <= 0x10ffff; cp += 97) {
    if (cp >= 0xd800 && cp <= 0xdfff) continue;
    const c = String.fromCodePoint(cp);
    s += `a${c}A${c}1${c} ${c}\n${c}.${c}${c} `;
    if (s.length > 3000) { sweep.push(s); s = ''; }
  }
  if (s) sweep.push(s);
}
// Dense sweeps of blocks whose classes changed in recent Unicode versions.
for (const [first, last] of [[0x10d40, 0x10d8f], [0x105c0, 0x105ff], [0x11bc0, 0x11bff], [0x16100, 0x1613f],
                             [0x16d40, 0x16d7f], [0x11380, 0x113ff], [0x1e5d0, 0x1e5ff], [0x1cc00, 0x1ccff],
                             [0x0897, 0x089f], [0x1c89, 0x1c8a], [0xa7c0, 0xa7dc], [0x1f8b0, 0x1f8bb]]) {
  let s = '';
  for (let cp = first; cp <= last; ++cp) s += `x${String.fromCodePoint(cp)}1 `;
  sweep.push(s);
}

// Characters whose class is easy to get wrong, each in the contexts where
// the patterns tell the classes apart.
for (const cp of [0x85, 0xa0, 0xad, 0x17f, 0x1c5, 0x2b0, 0x345, 0x903, 0x0e31, 0x16ee, 0x180e, 0x200b, 0x200d,
                  0x2028, 0x2029, 0x202f, 0x205f, 0x2160, 0x2183, 0x3000, 0x3007, 0xfeff, 0xff10, 0x1f600]) {
  const c = String.fromCodePoint(cp);
  sweep.push([`x${c}y`, `${c}${c}x`, ` ${c}`, `${c} `, `1${c}1`, `A${c}a`, `'${c}`, `\n${c}\n`, `${c}'s`,
              `a${c}'S`, `${c}${c}${c} x`, `  ${c}  `, `/${c}/`, `${c}\r\n/`, `!${c}a`, `${c}1234`]
               .join(''));
}

// Slices of real text, up to 5,000 characters.
const slices = [];
for (const path of ['/usr/share/common-licenses/GPL-3', '/usr/share/common-licenses/Apache-2.0',
                    '/usr/share/common-licenses/Artistic', '/usr/include/stdio.h', '/usr/include/string.h',
                    '/usr/include/unistd.h']) {
  if (!existsSync(path)) continue;
  const text = readFileSync(path, 'utf8');
  const next = rng(text.length);
  for (const length of [200, 1000, 5000]) {
    const start = Math.floor(next() * Math.max(1, text.length - length));
    slices.push(text.slice(start, start + length));
  }
}
if (slices.length === 0) throw new Error('no licence texts or C headers found for the long slices');

// Long single pieces: the merge's worst cases.
const repeats = [
  [10000, 'a'], [3000, 'ab'], [2000, 'abc'], [10000, ' '], [5000, '\n'], [4000, '1'], [3000, '😀'], [2000, '中'],
  [3000, 'é'], [4000, '\u0301'], [1000, '<|endoftext|>'], [2000, 'x '], [1500, '!?'],
];

// --- the counts -------------------------------------------------------------

const here = dirname(fileURLToPath(import.meta.url));
const work = mkdtempSync(join(tmpdir(), 'token-vectors-'));
try {
  execFileSync('npm', ['install', '--no-audit', '--no-fund', '--prefix', work, `${PACKAGE}@${VERSION}`],
               { stdio: 'inherit' });
  const lock = JSON.parse(readFileSync(join(work, 'package-lock.json'), 'utf8'));
  if (lock.packages[`node_modules/${PACKAGE}`].integrity !== INTEGRITY)
    throw new Error(`${PACKAGE}@${VERSION} does not have the pinned integrity`);
  const { get_encoding } = createRequire(join(work, 'package.json'))(PACKAGE);
  const encoders = ENCODINGS.map((name) => get_encoding(name));
  const counts = (text) => encoders.map((e) => e.encode(text, 'all').length).join(' ');
  const b64 = (text) => (text === '' ? '-' : Buffer.from(text, 'utf8').toString('base64'));

  const lines = [
    `# Token counts from the npm package ${PACKAGE}@${VERSION}, encode(text, "all"); written by make_vectors.mjs.`,
    `encodings ${ENCODINGS.join(' ')}`,
  ];
  for (const text of [...fixed, ...random, ...sweep, ...slices]) lines.push(`text ${b64(text)} ${counts(text)}`);
  for (const [n, unit] of repeats) lines.push(`repeat ${n} ${b64(unit)} ${counts(unit.repeat(n))}`);
  writeFileSync(join(here, 'reference_vectors.txt'), lines.join('\n') + '\n');
  for (const e of encoders) e.free();
  console.log(`reference_vectors.txt: ${lines.length - 2} cases`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
