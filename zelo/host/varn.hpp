// The host's utility library: memory, text, hashing, the message service, the console and the
// bases of all exceptions.

#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#pragma GCC visibility push(default)

// ---- Exceptions ----

namespace Quorvane::System {

class IException : public std::exception {
 public:
  ~IException() override;
};

/// An error that the host reports to its user, under an identifier.
class IUserException : public IException {
 public:
  ~IUserException() override;
  /// The message text.
  char const* what() const noexcept override;
  virtual std::string const& GetID() const = 0;
  virtual std::string const& GetMessageTxt() const = 0;
};

/// A broken invariant; it carries nothing that a user could act on.
class IInternalException : public IException {
 public:
  ~IInternalException() override;
};

class InternalException : public IInternalException {
 public:
  ~InternalException() override;
};

/// The user interrupted the running code.
class InterruptException : public IException {
 public:
  ~InterruptException() override;
};

/// The user told the debugger to abandon the running code.
class DebugQuitException : public IException {
 public:
  ~DebugQuitException() override;
};

/// Brackets a call into the language, inside the array library's contexts.
class _varnCleanupControl {
 public:
  _varnCleanupControl() noexcept;
  ~_varnCleanupControl();
  _varnCleanupControl(_varnCleanupControl const&) = delete;
  _varnCleanupControl& operator=(_varnCleanupControl const&) = delete;
};

}  // namespace Quorvane::System

// ---- Memory ----
// Null means that memory is exhausted, and nothing else: a request for no bytes gives a block.

void* varnMalloc(std::size_t size) noexcept;
void* varnCalloc(std::size_t count, std::size_t size) noexcept;
/// On failure `block` is untouched and still the caller's.
void* varnRealloc(void* block, std::size_t size) noexcept;
/// Accepts null.
void varnFree(void* block) noexcept;

/// An allocator, which also knows the registered message tables.
struct varnMemoryContext;

varnMemoryContext* varnGetMemoryContext() noexcept;
void* varn_mem_calloc(varnMemoryContext* context, std::size_t count, std::size_t size) noexcept;
void varn_mem_free(varnMemoryContext* context, void* block) noexcept;

// ---- Text ----

/// 0 for null.
std::size_t varnStrlen(char const* text) noexcept;
/// A copy to free with varnFree; null for null, and when memory is exhausted.
char* varnStrdup(char const* text) noexcept;
/// Lowers the ASCII letters in place.
void varnLowerCase(char* text) noexcept;
/// Whether `pattern` matches somewhere in `subject`. Null reads as the empty text, and a malformed
/// pattern matches nothing.
bool varnRegexp(char const* subject, char const* pattern);

// ---- Hashing ----
// Each function continues the hash `seed`; start with 0.

std::uint32_t varn_hash_string(std::uint32_t seed, char const* text) noexcept;
/// Ignores the case of ASCII letters.
std::uint32_t varn_hash_stringi(std::uint32_t seed, char const* text) noexcept;
std::uint32_t varn_hash_int(std::uint32_t seed, std::int32_t value) noexcept;
std::uint32_t varn_hash_uint(std::uint32_t seed, std::uint32_t value) noexcept;
std::uint32_t varn_hash_pointer(std::uint32_t seed, void const* pointer) noexcept;
/// A good bucket count: the nearest at or above `size`, or at or below it when `direction` < 0.
std::uint32_t varn_hash_next_quasiprime(std::uint32_t size, int direction) noexcept;

/// A pool of interned names: equal texts have one address, for the life of the process.
struct varnNameHash;

/// The pool that the host's libraries share.
varnNameHash* varnGetNameHash();
char const* varn_namehash_add(varnNameHash* names, char const* text);
/// Null when `text` was never added.
char const* varn_namehash_find(varnNameHash const* names, char const* text) noexcept;

// ---- Messages ----
// A message's number is its facility in the upper 16 bits and its index in the lower. The service
// keeps pointers to the tables that it is given, and accepts a table that it already holds.

/// A facility's messages in English, with printf conversions.
struct varnMessageTable {
  std::uint32_t count;
  std::uint32_t facility;
  std::uint32_t const* numbers;  ///< In rising order.
  char const* const* keys;
  char const* const* texts;
  char const* remark;  ///< The empty text.
};

/// A facility's messages in another language, with the placeholders %1, %2, ...
struct varnLanguageModule {
  std::uint32_t facility;
  std::int32_t state;  ///< -1; the service may write it.
  std::uint32_t const* numbers;
  char const* const* texts;
  int (*addTables)();
  int (*removeTable)();
};

/// A count, with that many texts directly behind it.
template <std::size_t N>
struct varnCountedTexts {
  std::uint64_t count;
  char const* texts[N];
};

/// What varn_mem_add_language takes.
struct varnLanguageTable {
  varnLanguageModule* module;
  std::uint32_t const* const* numbers;  ///< &module->numbers
  char const* const* const* texts;      ///< &module->texts
  std::uint64_t const* count;           ///< The count of the texts' varnCountedTexts.
};

static_assert(sizeof(varnMessageTable) == 40 && offsetof(varnMessageTable, numbers) == 8);
static_assert(sizeof(varnLanguageModule) == 40 && offsetof(varnLanguageModule, texts) == 16);
static_assert(sizeof(varnLanguageTable) == 32 && offsetof(varnCountedTexts<1>, texts) == 8);

/// Chooses the language.
struct varnMessageContext;

varnMessageContext* varnGetMessageContext() noexcept;
void varn_mem_add_primary_message_table(varnMemoryContext* context, varnMessageTable const* table);
void varn_mem_remove_primary_message_table(varnMemoryContext* context,
                                           varnMessageTable const* table);
void varn_mem_add_language(varnMemoryContext* context, char const* language,
                           varnLanguageTable const* table);
/// Formats message `number` in the context's language, cut to fit `size` bytes with its zero.
void varn_vsprintm(varnMessageContext* context, char* buffer, std::size_t size,
                   std::uint32_t number, std::va_list arguments);

// ---- Console ----

[[gnu::format(printf, 1, 2)]] void varnPrintf(char const* format, ...);
/// Whether the console shows hyperlinks.
bool varnPrintfIsHot() noexcept;

// ---- Number formats ----

/// Names the machine's own number format.
int varnGetFormatType() noexcept;
/// 1 when `formatType` is big-endian, else 0.
int varnGetFormatEndian(int formatType) noexcept;

// ---- Timing ----

/// Accounts time to numbered bins. Callers enter and revert bins only while it is active.
class varnCpuCycleCounter {
 public:
  bool isActive() const noexcept { return active_; }
  void setActive(bool active) noexcept { active_ = active; }
  int currentBin() const noexcept { return bin_; }

  /// Returns the previous bin, which is never negative, for privateRevertBin.
  int privateEnterBin(int bin) noexcept;
  void privateRevertBin(int previous) noexcept;

 private:
  bool active_ = false;
  int bin_ = 0;
};

void varnTimeInfoClear();
void varnTimeInfoDisplay();

#pragma GCC visibility pop
