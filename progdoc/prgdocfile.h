// The program document file form: a plain header carrying a freshly made
// RC4 state, then a body enciphered with it that holds the next-id counter
// and the root element group (element group form). CPrgDocData::Save and
// CPrgDocData::Load write and read it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CRc4SharedKeystream;
struct RC4_STATE;

inline constexpr uint32_t PRG_DOC_MAGIC = 0x00E6AC07;
inline constexpr int32_t PRG_DOC_VERSION = 0;
// Bytes before the enciphered body: magic, extension block count, version,
// the RC4 permutation, i, reserved, j, reserved.
inline constexpr int64_t PRG_DOC_HEADER_BYTES = 12 + 256 + 16;

// While one lives on a thread, the documents read on that thread whose
// cipher starts from a state read before share that state's keystream:
// the object files one build writes share a few states, and making the
// keystream is most of what reading such a file costs. Scopes do not nest:
// an inner one leaves the outer one at work.
class CPrgDocKeystreamShare {
public:
    CPrgDocKeystreamShare();
    ~CPrgDocKeystreamShare();
    CPrgDocKeystreamShare(const CPrgDocKeystreamShare&) = delete;
    CPrgDocKeystreamShare& operator=(const CPrgDocKeystreamShare&) = delete;

    // The shared keystream of the thread's scope for a start state; null
    // without a scope, or when the scope keeps as many as it may.
    static CRc4SharedKeystream* For(const RC4_STATE& state);

private:
    bool active_ = false;
    std::vector<std::unique_ptr<CRc4SharedKeystream>> keystreams_;
};
