// Gathers about 20 MB of real text found on this machine: licence texts,
// package documentation, manual pages and C headers. Only valid UTF-8 files
// are taken, in a fixed order, so every engine sees the same documents.
//
// Written to corpus/docs.bin (gitignored) as, per document, its length in
// bytes in decimal, a newline, then its bytes.
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
export const corpusPath = join(here, 'corpus', 'docs.bin');

// [root, budget in bytes, which files]
const SOURCES = [
  ['/usr/share/common-licenses', 1_000_000, () => true],
  ['/usr/share/doc', 6_000_000, (name) => /^(README|NEWS|changelog|copyright|.*\.txt|.*\.md)/i.test(name)],
  ['/usr/share/man', 6_000_000, (name) => /\.[1-8]\w*(\.gz)?$/.test(name)],
  ['/usr/include', 7_000_000, (name) => /\.(h|hpp)$/.test(name)],
];
const MAX_DOCUMENT = 1_000_000;

function* walk(dir) {
  let entries;
  try {
    entries = readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1));
  } catch {
    return;
  }
  for (const entry of entries) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* walk(path);
    else if (entry.isFile()) yield path;
  }
}

const decoder = new TextDecoder('utf-8', { fatal: true });

function readText(path) {
  try {
    if (statSync(path).size > MAX_DOCUMENT * 4) return null;
    let bytes = readFileSync(path);
    if (path.endsWith('.gz')) bytes = gunzipSync(bytes);
    if (bytes.length === 0 || bytes.length > MAX_DOCUMENT || bytes.includes(0)) return null;
    return decoder.decode(bytes);
  } catch {
    return null;  // unreadable, not gzip after all, or not UTF-8
  }
}

// Returns the documents as strings, building corpus/docs.bin when it is missing.
export function loadCorpus() {
  const docs = [];
  if (existsSync(corpusPath)) {
    const data = readFileSync(corpusPath);
    for (let pos = 0; pos < data.length;) {
      const newline = data.indexOf(10, pos);
      const length = Number(data.subarray(pos, newline).toString('ascii'));
      docs.push(data.subarray(newline + 1, newline + 1 + length).toString('utf8'));
      pos = newline + 1 + length;
    }
    return docs;
  }
  const parts = [];
  for (const [root, budget, wanted] of SOURCES) {
    let taken = 0;
    for (const path of walk(root)) {
      if (taken >= budget) break;
      const name = path.slice(path.lastIndexOf('/') + 1);
      if (!wanted(name)) continue;
      const text = readText(path);
      if (text === null) continue;
      const bytes = Buffer.from(text, 'utf8');
      parts.push(Buffer.from(`${bytes.length}\n`, 'ascii'), bytes);
      docs.push(text);
      taken += bytes.length;
    }
  }
  mkdirSync(dirname(corpusPath), { recursive: true });
  writeFileSync(corpusPath, Buffer.concat(parts));
  return docs;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const docs = loadCorpus();
  const bytes = docs.reduce((n, d) => n + Buffer.byteLength(d, 'utf8'), 0);
  console.log(`${corpusPath}: ${docs.length} documents, ${(bytes / 1e6).toFixed(1)} MB`);
}
