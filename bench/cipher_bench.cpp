// The cipher's buffer and block operations side by side with OpenSSL's
// table-driven Blowfish, one block per call, over the same bytes and key.
// Every arm checks its bytes against the other cipher's: each half of a
// block is least significant byte first in ours, most in OpenSSL's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include "cipher/blowfish.h"
#include "ratio_report.h"

namespace {

const uint32_t bufferBytes = static_cast<uint32_t>(tarvex::bench::sized(32u << 20, 4096));
// Blocks in a pass of the one-block arms.
const int blocks = static_cast<int>(tarvex::bench::sized(1 << 16, 64));
const uint8_t benchKey[] = {0x1F, 0x08, 0x26, 0x0D, 0x1A, 0xC2, 0x46, 0x5E, 0x37, 0xD0, 0x6B, 0xB5};

// Built on the first call and kept for the whole run. The fixed seed gives each run the same
// bytes. The reference is to shared data, so a benchmark that writes must work on a copy.
std::vector<uint8_t>& sourceBytes() {
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(bufferBytes);
        std::mt19937 random(1);
        for (uint8_t& x : b) x = static_cast<uint8_t>(random());
        return b;
    }();
    return bytes;
}

// Must be called after the timing loop, when iterations() holds the final count; the throughput
// that the ratios compare comes from this total.
void setBytes(benchmark::State& state, uint64_t perIteration) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * perIteration));
}

// Each half of every block turned around: our byte order to OpenSSL's and
// back.
std::vector<uint8_t> halvesTurned(std::vector<uint8_t> bytes) {
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::swap(bytes[i], bytes[i + 3]);
        std::swap(bytes[i + 1], bytes[i + 2]);
    }
    return bytes;
}

// The source bytes through OpenSSL's ECB, `times` over, in our byte order.
std::vector<uint8_t> openSsl(std::vector<uint8_t> bytes, int mode, uint64_t times = 1) {
    BF_KEY key;
    BF_set_key(&key, sizeof benchKey, benchKey);
    bytes = halvesTurned(std::move(bytes));
    for (uint64_t t = 0; t < times; ++t)
        for (size_t b = 0; b + 8 <= bytes.size(); b += 8) BF_ecb_encrypt(&bytes[b], &bytes[b], &key, mode);
    return halvesTurned(std::move(bytes));
}

void check(benchmark::State& state, bool right) {
    if (!right) state.SkipWithError("not the other cipher's bytes");
}

void BM_OpenSslEcb(benchmark::State& state) {
    BF_KEY key;
    BF_set_key(&key, sizeof benchKey, benchKey);
    const std::vector<uint8_t>& in = sourceBytes();
    std::vector<uint8_t> out(bufferBytes);
    for (auto _ : state) {
        for (uint32_t b = 0; b < bufferBytes; b += 8) BF_ecb_encrypt(in.data() + b, out.data() + b, &key, BF_ENCRYPT);
        benchmark::DoNotOptimize(out.data());
    }
    tarvex::BlowfishContext ours;
    ours.setKey(benchKey, sizeof benchKey);
    std::vector<uint8_t> expected(bufferBytes);
    ours.encryptBuffer(halvesTurned(in).data(), expected.data(), bufferBytes);
    check(state, halvesTurned(out) == expected);
    setBytes(state, bufferBytes);
}

void BM_EncryptBuffer(benchmark::State& state) {
    tarvex::BlowfishContext context;
    context.setKey(benchKey, sizeof benchKey);
    const std::vector<uint8_t>& in = sourceBytes();
    std::vector<uint8_t> out(bufferBytes);
    for (auto _ : state) {
        context.encryptBuffer(in.data(), out.data(), bufferBytes);
        benchmark::DoNotOptimize(out.data());
    }
    check(state, out == openSsl(in, BF_ENCRYPT));
    setBytes(state, bufferBytes);
}

void BM_DecryptBuffer(benchmark::State& state) {
    tarvex::BlowfishContext context;
    context.setKey(benchKey, sizeof benchKey);
    const std::vector<uint8_t>& in = sourceBytes();
    std::vector<uint8_t> out(bufferBytes);
    for (auto _ : state) {
        context.decryptBuffer(in.data(), out.data(), bufferBytes);
        benchmark::DoNotOptimize(out.data());
    }
    check(state, out == openSsl(in, BF_DECRYPT));
    setBytes(state, bufferBytes);
}

void BM_EncryptBufferInPlace(benchmark::State& state) {
    tarvex::BlowfishContext context;
    context.setKey(benchKey, sizeof benchKey);
    std::vector<uint8_t> bytes = sourceBytes();
    for (auto _ : state) {
        context.encryptBuffer(bytes.data(), bytes.data(), bufferBytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    // Enciphered once a pass: the first blocks, deciphered as often, are the
    // source's again.
    const size_t sample = std::min<size_t>(bufferBytes, 4096);
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(sample));
    const std::vector<uint8_t> source(sourceBytes().begin(),
                                      sourceBytes().begin() + static_cast<std::ptrdiff_t>(sample));
    check(state, openSsl(head, BF_DECRYPT, state.iterations()) == source);
    setBytes(state, bufferBytes);
}

// One block per call, each call depending on the last: the latency of a
// single block, as a caller without a buffer sees it.
// The block (1, 2) enciphered `steps` times over by our block function.
void oursChained(uint32_t& left, uint32_t& right, uint64_t steps) {
    tarvex::BlowfishContext context;
    context.setKey(benchKey, sizeof benchKey);
    left = 1, right = 2;
    for (uint64_t i = 0; i < steps; ++i) context.encryptBlock(left, right);
}

void BM_OpenSslBlock(benchmark::State& state) {
    BF_KEY key;
    BF_set_key(&key, sizeof benchKey, benchKey);
    BF_LONG data[2] = {1, 2};
    for (auto _ : state) {
        for (int i = 0; i < blocks; ++i) BF_encrypt(data, &key);
        benchmark::DoNotOptimize(data);
    }
    uint32_t left = 0, right = 0;
    oursChained(left, right, static_cast<uint64_t>(state.iterations()) * blocks);
    check(state, data[0] == left && data[1] == right);
    setBytes(state, 8u * blocks);
}

void BM_EncryptBlock(benchmark::State& state) {
    tarvex::BlowfishContext context;
    context.setKey(benchKey, sizeof benchKey);
    uint32_t left = 1;
    uint32_t right = 2;
    for (auto _ : state) {
        for (int i = 0; i < blocks; ++i) context.encryptBlock(left, right);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
    BF_KEY key;
    BF_set_key(&key, sizeof benchKey, benchKey);
    BF_LONG data[2] = {1, 2};
    for (int64_t i = 0; i < static_cast<int64_t>(state.iterations()) * blocks; ++i) BF_encrypt(data, &key);
    check(state, data[0] == left && data[1] == right);
    setBytes(state, 8u * blocks);
}

// A keyed context enciphers a block as OpenSSL keyed alike does.
bool keyedAlike(const tarvex::BlowfishContext& context, const BF_KEY& key) {
    uint32_t left = 0x01234567, right = 0x89ABCDEF;
    context.encryptBlock(left, right);
    BF_LONG data[2] = {0x01234567, 0x89ABCDEF};
    BF_encrypt(data, &key);
    return data[0] == left && data[1] == right;
}

void BM_SetKey(benchmark::State& state) {
    tarvex::BlowfishContext context;
    for (auto _ : state) {
        context.setKey(benchKey, sizeof benchKey);
        benchmark::ClobberMemory();
    }
    BF_KEY key;
    BF_set_key(&key, sizeof benchKey, benchKey);
    check(state, keyedAlike(context, key));
}

void BM_OpenSslSetKey(benchmark::State& state) {
    BF_KEY key;
    for (auto _ : state) {
        BF_set_key(&key, sizeof benchKey, benchKey);
        benchmark::ClobberMemory();
    }
    tarvex::BlowfishContext context;
    context.setKey(benchKey, sizeof benchKey);
    check(state, keyedAlike(context, key));
}

}  // namespace

BENCHMARK(BM_OpenSslEcb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptBufferInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncryptBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslSetKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetKey)->Unit(benchmark::kMicrosecond);

// Our operations' throughput as a multiple of OpenSSL's, after the report.
int main(int argc, char** argv) {
    const int status = tarvex::bench::runWithRatios(
        argc, argv,
        {{"encrypt buffer vs OpenSSL ECB", "BM_EncryptBuffer", "BM_OpenSslEcb", 2.0},
         {"decrypt buffer vs OpenSSL ECB", "BM_DecryptBuffer", "BM_OpenSslEcb", 2.0},
         {"encrypt buffer in place vs OpenSSL ECB", "BM_EncryptBufferInPlace", "BM_OpenSslEcb", 2.0},
         {"one block vs OpenSSL one block", "BM_EncryptBlock", "BM_OpenSslBlock", 1.0}});
    return tarvex::bench::finish() | status;
}
