// Runs one measurement of one reference tokenizer in this process and prints
// it as JSON; compare.mjs starts a fresh process for each, so that a load is
// a real first load.
//
//   node anchors.mjs ENGINE ENCODING load
//   node anchors.mjs ENGINE ENCODING corpus
//   node anchors.mjs ENGINE ENCODING letters N
// ENGINE: tiktoken (WASM build of the reference core), tiktoken-rs (napi build
// of the Rust core), gpt-tokenizer (pure JavaScript).
import { createRequire } from 'node:module';
import { loadCorpus } from './corpus.mjs';

const require = createRequire(import.meta.url);
const [engine, encoding, task, arg] = process.argv.slice(2);

// Each returns a function text -> token count, every special token allowed.
const engines = {
  tiktoken: async () => {
    const { get_encoding } = require('tiktoken');
    const enc = get_encoding(encoding);
    return (text) => enc.encode(text, 'all').length;
  },
  'tiktoken-rs': async () => {
    const { getEncoding } = require('tiktoken-rs-node-linux-x64-gnu/tiktoken-rs-node.linux-x64-gnu.node');
    const enc = getEncoding(encoding);
    return (text) => enc.encode(text).length;  // this binding allows special tokens
  },
  'gpt-tokenizer': async () => {
    const { countTokens } = await import(`gpt-tokenizer/encoding/${encoding}`);
    return (text) => countTokens(text, { allowedSpecial: 'all' });
  },
};

const now = () => performance.now();
let result;
if (task === 'load') {
  const start = now();
  const count = await engines[engine]();
  count('hello world');
  result = { ms: now() - start };
} else if (task === 'corpus') {
  const docs = loadCorpus();
  const bytes = docs.reduce((n, d) => n + Buffer.byteLength(d, 'utf8'), 0);
  const count = await engines[engine]();
  let best = Infinity;
  let tokens = 0;
  const started = now();
  for (let pass = 0; pass < 3 || (now() - started < 3000 && pass < 10); ++pass) {
    const start = now();
    tokens = 0;
    for (const doc of docs) tokens += count(doc);
    best = Math.min(best, now() - start);
  }
  result = { mb_per_s: bytes / 1e6 / (best / 1000), tokens, bytes };
} else if (task === 'letters') {
  const text = 'a'.repeat(Number(arg));
  const count = await engines[engine]();
  const start = now();
  const tokens = count(text);
  result = { ms: now() - start, tokens };
} else {
  throw new Error(`unknown task ${task}`);
}
console.log(JSON.stringify(result));
