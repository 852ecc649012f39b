// The per-file mask over stored security ids (MSysObjects.Owner,
// MSysACEs.SID). Each stored SID is the plain SID XOR-ed with an RC4
// keystream whose key comes from the header page: the 32-bit low half of the
// creation date (0x72), XOR-ed with the 80 bytes at 0x42..0x91 (password
// field with its date mask removed, then the bytes that follow), each even
// byte shifted left by (i mod 24). The keystream restarts for every SID.
// Because the password is part of the key, setting it changes every SID.
// (jet-format.md 1.4; checked on adox_jet4.mdb and empty2007.accdb, whose
// SIDs decode to the built-in values 03 01, 02 01, 02 03, 02 04.)
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace jet {

class SidMask {
public:
    // header = the unmasked header page (at least 0x92 bytes).
    explicit SidMask(std::span<const std::uint8_t> header);

    // Masks a plain SID and unmasks a stored one (the operation is its own inverse).
    std::vector<std::uint8_t> Apply(std::span<const std::uint8_t> sid) const;

private:
    std::uint32_t m_key = 0;
};

} // namespace jet
