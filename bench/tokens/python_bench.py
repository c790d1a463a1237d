#!/usr/bin/env python3
"""Times quillmere_ai's count_tokens and count_tokens_batch as a Python caller sees them.

  python3 bench/tokens/python_bench.py

Imports quillmere_ai from the interpreter's path (PYTHONPATH may point at a
staged build). Uses the corpus that corpus.mjs gathers (node bench/tokens/corpus.mjs).
"""
import pathlib
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus" / "docs.bin"


def load_corpus():
    data = CORPUS.read_bytes()
    docs, pos = [], 0
    while pos < len(data):
        newline = data.index(b"\n", pos)
        length = int(data[pos:newline])
        docs.append(data[newline + 1:newline + 1 + length].decode("utf-8"))
        pos = newline + 1 + length
    return docs


def first_use_ms(model):
    """The first count in a fresh interpreter: loading the encoding, after the import."""
    code = ("import time, quillmere_ai._core as c\n"
            "t = time.perf_counter(); c.count_tokens('hello world', %r)\n"
            "print((time.perf_counter() - t) * 1000)\n" % model)
    runs = sorted(float(subprocess.check_output([sys.executable, "-c", code], text=True)) for _ in range(5))
    return runs[len(runs) // 2]


def main():
    from quillmere_ai import _core

    if not CORPUS.exists():
        sys.exit("no corpus: run node bench/tokens/corpus.mjs first")
    docs = load_corpus()
    megabytes = sum(len(d.encode("utf-8")) for d in docs) / 1e6
    print(f"corpus: {len(docs)} documents, {megabytes:.1f} MB")
    for encoding, model in (("cl100k_base", "gpt-4"), ("o200k_base", "gpt-4o")):
        print(f"{encoding}: first use {first_use_ms(model):.1f} ms")
        best, total = float("inf"), 0
        for _ in range(3):
            start = time.perf_counter()
            total = sum(_core.count_tokens(d, model) for d in docs)
            best = min(best, time.perf_counter() - start)
        print(f"{encoding}: count_tokens per document {megabytes / best:.1f} MB/s, {total} tokens")
        texts = [d[i:i + 2000] for d in docs for i in range(0, len(d), 2000)][:10000]
        text_mb = sum(len(t.encode("utf-8")) for t in texts) / 1e6
        best = float("inf")
        for _ in range(3):
            start = time.perf_counter()
            _core.count_tokens_batch(texts, model)
            best = min(best, time.perf_counter() - start)
        print(f"{encoding}: count_tokens_batch of {len(texts)} texts {text_mb / best:.1f} MB/s")


if __name__ == "__main__":
    main()
