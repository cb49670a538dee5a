/*
 * Computes SHA-256 with libcrypto functions looked up by name at run time. The first Sha256 made
 * fills a table of function pointers that later ones share. Each object owns one digest context,
 * which add() feeds in order and hex() finishes, so hex() comes last and once.
 */
#include "records/input_digest.h"

#include <openssl/evp.h>

#include "records/error.h"
#include "records/loaded_library.h"

namespace dune {
namespace {

// The functions of libcrypto the digests use.
#define DUNE_CRYPTO_FUNCTIONS(X) \
  X(EVP_MD_CTX_new) X(EVP_MD_CTX_free) X(EVP_DigestInit_ex) X(EVP_sha256) X(EVP_DigestUpdate) X(EVP_DigestFinal_ex)

struct CryptoLibrary {
  CryptoLibrary() {
    const LoadedLibrary lib(DUNE_CRYPTO_LIBRARY, "the run record needs libcrypto");
#define DUNE_CRYPTO_FIND(f) f = reinterpret_cast<decltype(f)>(lib.find(#f));
    DUNE_CRYPTO_FUNCTIONS(DUNE_CRYPTO_FIND)
#undef DUNE_CRYPTO_FIND
  }
// decltype does not evaluate its operand, so each pointer gets the type the header declares
// without a link-time reference to the function.
#define DUNE_CRYPTO_POINTER(f) decltype(&::f) f = nullptr;
  DUNE_CRYPTO_FUNCTIONS(DUNE_CRYPTO_POINTER)
#undef DUNE_CRYPTO_POINTER
};

const CryptoLibrary& crypto() {
  // Built on the first call; if the constructor throws, the next call tries again.
  static const CryptoLibrary library;
  return library;
}

}  // namespace

struct Sha256::Context {
  EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  const CryptoLibrary& c = crypto();
  context_->ctx = c.EVP_MD_CTX_new();
  if (context_->ctx == nullptr || c.EVP_DigestInit_ex(context_->ctx, c.EVP_sha256(), nullptr) != 1) {
    throw Error("the run record needs libcrypto: no SHA-256");
  }
}

Sha256::~Sha256() {
  if (context_->ctx != nullptr) crypto().EVP_MD_CTX_free(context_->ctx);
}

void Sha256::add(const char* bytes, std::size_t n) {
  if (n > 0) crypto().EVP_DigestUpdate(context_->ctx, bytes, n);
}

std::string Sha256::hex() {
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  crypto().EVP_DigestFinal_ex(context_->ctx, sum, &size);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (unsigned i = 0; i < size; ++i) {
    // High four bits first: byte 0xba gives 11, then 10, so "ba".
    s += kDigits[sum[i] >> 4];
    s += kDigits[sum[i] & 15];
  }
  return s;
}

}  // namespace dune
