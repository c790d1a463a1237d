// Compares this project's token counting with the reference tokenizers, in
// one run on this machine, and prints the results as Markdown tables.
//
//   node bench/tokens/compare.mjs [--bench PATH] [--full]
// --bench  the C++ benchmark program (default: build/bench/tokens_bench)
// --full   also time the reference cores on the 1,000,000-letter text, which
//          takes them many minutes; otherwise their time there is
//          extrapolated from 100,000 and 200,000 letters.
//
// Installs the anchors (package.json, pinned in package-lock.json) into
// node_modules here and gathers the corpus (corpus.mjs) on first use.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { corpusPath, loadCorpus } from './corpus.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const full = args.includes('--full');
const benchIndex = args.indexOf('--bench');
const bench = resolve(benchIndex >= 0 ? args[benchIndex + 1] : join(here, '..', '..', 'build', 'bench', 'tokens_bench'));
if (!existsSync(bench)) throw new Error(`no benchmark program at ${bench}; build the target tokens_bench`);

if (!existsSync(join(here, 'node_modules', 'tiktoken'))) {
  execFileSync('npm', ['ci', '--no-audit', '--no-fund'], { cwd: here, stdio: 'inherit' });
}
loadCorpus();

const ENCODINGS = ['cl100k_base', 'o200k_base'];
const ENGINES = ['tiktoken', 'tiktoken-rs', 'gpt-tokenizer'];
const LABELS = { ours: 'quillmere', tiktoken: 'tiktoken (WASM)', 'tiktoken-rs': 'tiktoken-rs (napi)',
                 'gpt-tokenizer': 'gpt-tokenizer (JS)' };

function anchor(engine, encoding, task, n, timeoutMs = 30 * 60 * 1000) {
  const run = spawnSync(process.execPath, [join(here, 'anchors.mjs'), engine, encoding, task, String(n ?? '')],
                        { cwd: here, encoding: 'utf8', timeout: timeoutMs, maxBuffer: 1 << 20 });
  if (run.status !== 0) throw new Error(`${engine} ${encoding} ${task} failed: ${run.stderr}`);
  return JSON.parse(run.stdout);
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function ours(filter, cpus) {
  // With cpus, pinned to those cores (the batch then starts no more threads than that).
  let command = [bench, `--benchmark_filter=${filter}`, '--benchmark_format=json'];
  if (cpus) command = ['taskset', '-c', cpus, ...command];
  const run = spawnSync(command[0], command.slice(1), { encoding: 'utf8', maxBuffer: 1 << 24,
                                                       env: { ...process.env, QUILL_TOKENS_CORPUS: corpusPath } });
  if (run.status !== 0) throw new Error(`${bench} failed: ${run.stderr}`);
  return JSON.parse(run.stdout).benchmarks;
}

const results = {};  // results[encoding][engine] = { mbs, tokens, loadMs, letters: { n: { ms, tokens } } }
for (const encoding of ENCODINGS) results[encoding] = {};

// This machine's speed drifts over minutes, so the corpus runs of all engines
// take turns, round after round, and each engine's best round counts.
const ROUNDS = 3;
const index = (encoding) => ENCODINGS.indexOf(encoding);
for (const encoding of ENCODINGS) {
  results[encoding].ours = { mbs: 0, letters: {} };
  for (const engine of ENGINES) results[encoding][engine] = { mbs: 0, letters: {} };
}
for (let round = 1; round <= ROUNDS; ++round) {
  for (const encoding of ENCODINGS) {
    console.error(`round ${round}: corpus, ${encoding}...`);
    const [b] = ours(`BM_Corpus/${index(encoding)}/`);
    const r = results[encoding].ours;
    r.mbs = Math.max(r.mbs, b.bytes_per_second / 1e6);
    r.tokens = b.tokens;
    for (const engine of ENGINES) {
      const corpus = anchor(engine, encoding, 'corpus');
      const a = results[encoding][engine];
      a.mbs = Math.max(a.mbs, corpus.mb_per_s);
      a.tokens = corpus.tokens;
    }
  }
}

console.error('timing quillmere: load and letters...');
for (const b of ours('BM_IdenticalLetters')) {
  const [, arg, n] = b.name.split('/');
  results[ENCODINGS[Number(arg)]].ours.letters[n] = { ms: b.real_time, tokens: b.tokens };
}
// A first use is the first count in a fresh process, as for the anchors.
for (const encoding of ENCODINGS) {
  const firsts = [1, 2, 3, 4, 5].map(() => ours(`BM_FirstUse/${index(encoding)}/`)[0].real_time);
  results[encoding].ours.loadMs = median(firsts);
}
for (const encoding of ENCODINGS) {
  for (const engine of ENGINES) {
    console.error(`timing ${engine} ${encoding}: load and letters...`);
    const r = results[encoding][engine];
    r.loadMs = median([1, 2, 3, 4, 5].map(() => anchor(engine, encoding, 'load').ms));
    const sizes = engine === 'gpt-tokenizer' || full ? [100000, 200000, 1000000] : [100000, 200000];
    for (const n of sizes) r.letters[n] = anchor(engine, encoding, 'letters', n);
  }
}

// --- the table ----------------------------------------------------------------
const fmt = (x, digits = 1) => (x >= 100 ? x.toFixed(0) : x.toFixed(digits));
const million = 1000000;
function millionLetters(r) {
  if (r.letters[million]) return { ms: r.letters[million].ms, tokens: r.letters[million].tokens, estimated: false };
  // Growth exponent between 100k and 200k letters, carried on to 1M.
  const a = r.letters[100000].ms, b = r.letters[200000].ms;
  const exponent = Math.log(b / a) / Math.log(2);
  return { ms: b * Math.pow(5, exponent), estimated: true, exponent };
}

const lines = [];
const columns = ['ours', ...ENGINES];
lines.push(`| | ${columns.map((c) => LABELS[c]).join(' | ')} | quillmere ÷ best |`);
lines.push(`|---|${columns.map(() => '---:').join('|')}|---:|`);
for (const encoding of ENCODINGS) {
  const row = results[encoding];
  const best = Math.max(...ENGINES.map((e) => row[e].mbs));
  lines.push(`| ${encoding}: MB/s, one thread, ${(loadCorpus().length)} documents, best of ${ROUNDS} rounds | ${columns.map((c) => fmt(row[c].mbs)).join(' | ')} | ${fmt(row.ours.mbs / best)}× |`);
}
for (const encoding of ENCODINGS) {
  const row = results[encoding];
  const fastest = Math.min(...ENGINES.map((e) => row[e].loadMs));
  lines.push(`| ${encoding}: first use (loads the encoding), ms | ${columns.map((c) => fmt(row[c].loadMs)).join(' | ')} | ${fmt(row.ours.loadMs / fastest, 2)} of the fastest |`);
}
for (const encoding of ENCODINGS) {
  const row = results[encoding];
  const cells = columns.map((c) => {
    const m = millionLetters(row[c]);
    return m.estimated ? `~${fmt(m.ms / 1000)} s (est.)` : `${fmt(m.ms)} ms`;
  });
  const reference = Math.min(millionLetters(row.tiktoken).ms, millionLetters(row['tiktoken-rs']).ms);
  lines.push(`| ${encoding}: 1,000,000 × "a" | ${cells.join(' | ')} | ${fmt(reference / row.ours.letters[million].ms)}× faster than the faster reference core |`);
}
for (const encoding of ENCODINGS) {
  const r = results[encoding].ours.letters;
  const growth = [10000, 100000, 200000, 1000000].map((n) => `${n.toLocaleString('en')}: ${fmt(r[n].ms, 2)} ms`);
  lines.push(`| ${encoding}: quillmere on n × "a" | ${growth.join(', ')} | | | | |`);
}

// Identical counts: every engine's corpus total and 1M-letter count.
const mismatches = [];
for (const encoding of ENCODINGS) {
  for (const engine of ENGINES) {
    const ours = results[encoding].ours;
    const theirs = results[encoding][engine];
    if (theirs.tokens !== ours.tokens) mismatches.push(`${engine} ${encoding} corpus: ${theirs.tokens} vs ${ours.tokens}`);
    for (const [n, m] of Object.entries(theirs.letters))
      if (m.tokens !== ours.letters[n]?.tokens) mismatches.push(`${engine} ${encoding} ${n} letters: ${m.tokens} vs ${ours.letters[n]?.tokens}`);
  }
}

// Batch scaling: 10,000 texts on 1, 2, 4, ... cores.
const cores = availableParallelism();
const canPin = existsSync('/usr/bin/taskset');
const counts = canPin ? [1, 2, 4, 8, 16, 32].filter((n) => n < cores).concat([cores]) : [cores];
const scaling = [];
for (const n of counts) {
  console.error(`timing quillmere batch on ${n} cores...`);
  for (const b of ours('BM_Batch', canPin ? `0-${n - 1}` : null)) {
    const encoding = ENCODINGS[Number(b.name.split('/')[1])];
    scaling.push({ n, encoding, mbs: b.bytes_per_second / 1e6 });
  }
}
lines.push('');
lines.push(`| count_tokens_batch, 10,000 texts | ${counts.map((n) => `${n} core${n > 1 ? 's' : ''}`).join(' | ')} |`);
lines.push(`|---|${counts.map(() => '---:').join('|')}|`);
for (const encoding of ENCODINGS) {
  const row = scaling.filter((s) => s.encoding === encoding);
  const one = row[0].mbs;
  lines.push(`| ${encoding}: MB/s (speed-up) | ${row.map((s) => `${fmt(s.mbs)} (${(s.mbs / one).toFixed(1)}×)`).join(' | ')} |`);
}

lines.push('');
lines.push(mismatches.length === 0
  ? 'Counts: identical across all four tokenizers on the corpus and on every run of letters.'
  : `COUNTS DIFFER:\n${mismatches.join('\n')}`);
console.log(lines.join('\n'));
process.exitCode = mismatches.length === 0 ? 0 : 1;
