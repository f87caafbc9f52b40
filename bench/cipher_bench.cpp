// The cipher's buffer and block operations side by side with OpenSSL's
// table-driven Blowfish, one block per call, over the same bytes and key.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include "cipher/blowfish.h"
#include "ratio_report.h"

namespace {

// 32 MiB, a multiple of the 8-byte Blowfish block, as the OpenSSL loop needs: it steps by 8 with
// no tail handling, so its last block starts at 33554424 and ends exactly at the buffer's end.
constexpr uint32_t bufferBytes = 32u << 20;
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

void BM_OpenSslEcb(benchmark::State& state) {
    BF_KEY key;
    BF_set_key(&key, sizeof benchKey, benchKey);
    const std::vector<uint8_t>& in = sourceBytes();
    std::vector<uint8_t> out(bufferBytes);
    for (auto _ : state) {
        // BF_ecb_encrypt handles exactly one 8-byte block, so a pass makes 4194304 calls.
        for (uint32_t b = 0; b < bufferBytes; b += 8) BF_ecb_encrypt(in.data() + b, out.data() + b, &key, BF_ENCRYPT);
        benchmark::DoNotOptimize(out.data());
    }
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
    setBytes(state, bufferBytes);
}

// The input is the same random bytes, not ciphertext: any 8 bytes form a valid block to decrypt,
// so no encryption has to come first.
void BM_DecryptBuffer(benchmark::State& state) {
    tarvex::BlowfishContext context;
    context.setKey(benchKey, sizeof benchKey);
    const std::vector<uint8_t>& in = sourceBytes();
    std::vector<uint8_t> out(bufferBytes);
    for (auto _ : state) {
        context.decryptBuffer(in.data(), out.data(), bufferBytes);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, bufferBytes);
}

void BM_EncryptBufferInPlace(benchmark::State& state) {
    tarvex::BlowfishContext context;
    context.setKey(benchKey, sizeof benchKey);
    // A copy, because the passes overwrite it: each one encrypts the output of the pass before,
    // while the shared source stays as it was for the other benchmarks.
    std::vector<uint8_t> bytes = sourceBytes();
    for (auto _ : state) {
        context.encryptBuffer(bytes.data(), bytes.data(), bufferBytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state, bufferBytes);
}

// One block per call, each call depending on the last: the latency of a
// single block, as a caller without a buffer sees it.
void BM_OpenSslBlock(benchmark::State& state) {
    BF_KEY key;
    BF_set_key(&key, sizeof benchKey, benchKey);
    BF_LONG data[2] = {1, 2};
    constexpr int blocks = 1 << 16;
    for (auto _ : state) {
        // BF_encrypt replaces both halves in place, so each block has to wait for the one before
        // it.
        for (int i = 0; i < blocks; ++i) BF_encrypt(data, &key);
        benchmark::DoNotOptimize(data);
    }
    setBytes(state, 8u * blocks);
}

void BM_EncryptBlock(benchmark::State& state) {
    tarvex::BlowfishContext context;
    context.setKey(benchKey, sizeof benchKey);
    uint32_t left = 1;
    uint32_t right = 2;
    constexpr int blocks = 1 << 16;
    for (auto _ : state) {
        for (int i = 0; i < blocks; ++i) context.encryptBlock(left, right);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
    // 65536 blocks of 8 bytes, 524288 bytes a pass, the same count as the OpenSSL arm.
    setBytes(state, 8u * blocks);
}

// Times the key setup alone. No byte count is set, so it is reported as time per call and has no
// throughput to form a ratio from.
void BM_SetKey(benchmark::State& state) {
    tarvex::BlowfishContext context;
    for (auto _ : state) {
        context.setKey(benchKey, sizeof benchKey);
        benchmark::ClobberMemory();
    }
}

void BM_OpenSslSetKey(benchmark::State& state) {
    BF_KEY key;
    for (auto _ : state) {
        BF_set_key(&key, sizeof benchKey, benchKey);
        benchmark::ClobberMemory();
    }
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
    // Each row names a measured benchmark, its baseline and the goal for their ratio. The names
    // must match the registered functions exactly. Decryption is also held against OpenSSL's
    // encryption, as no OpenSSL decrypt arm is registered.
    return tarvex::bench::runWithRatios(
        argc, argv,
        {{"encrypt buffer vs OpenSSL ECB", "BM_EncryptBuffer", "BM_OpenSslEcb", 2.0},
         {"decrypt buffer vs OpenSSL ECB", "BM_DecryptBuffer", "BM_OpenSslEcb", 2.0},
         {"encrypt buffer in place vs OpenSSL ECB", "BM_EncryptBufferInPlace", "BM_OpenSslEcb", 2.0},
         {"one block vs OpenSSL one block", "BM_EncryptBlock", "BM_OpenSslBlock", 1.0}});
}
