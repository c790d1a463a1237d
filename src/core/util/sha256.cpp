#include "util/sha256.hpp"

#include <openssl/evp.h>

#include <memory>

namespace quillmere {
namespace {

// Fetching the algorithm costs a provider lookup; do it once per process.
const EVP_MD* sha256_md() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md;
}

struct ContextDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// One context per thread, reset by each digest, so hashing allocates nothing.
EVP_MD_CTX* thread_context() {
  thread_local std::unique_ptr<EVP_MD_CTX, ContextDeleter> ctx(EVP_MD_CTX_new());
  return ctx.get();
}

}  // namespace

std::optional<Sha256Digest> sha256(std::string_view data) {
  Sha256Digest digest{};
  EVP_MD_CTX* ctx = thread_context();
  unsigned int length = 0;
  if (!ctx || !sha256_md() || EVP_DigestInit_ex2(ctx, sha256_md(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx, data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx, digest.data(), &length) != 1 || length != digest.size()) {
    return std::nullopt;
  }
  return digest;
}

std::string sha256_hex(std::string_view data) {
  auto digest = sha256(data);
  return digest ? to_hex(*digest) : std::string();
}

std::string to_hex(const Sha256Digest& digest) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string text(64, '0');
  for (size_t i = 0; i < digest.size(); ++i) {
    text[2 * i] = kHexDigits[digest[i] >> 4];
    text[2 * i + 1] = kHexDigits[digest[i] & 0xf];
  }
  return text;
}

}  // namespace quillmere
