// RC4 keystream. The format uses it in three places: the fixed mask over the
// header page, the per-file mask over stored security ids (SidMask), and the
// page encryption of old encrypted Jet 4 files.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace jet {

class Rc4 {
public:
    explicit Rc4(std::span<const std::uint8_t> key);
    // Key = a 32-bit value stored as 4 little-endian bytes (how the format keys RC4).
    static Rc4 FromU32(std::uint32_t key);

    // XORs the next bytes of the keystream onto data (encrypts and decrypts).
    void Apply(std::span<std::uint8_t> data);

private:
    std::array<std::uint8_t, 256> m_state{};
    std::uint8_t m_i = 0;
    std::uint8_t m_j = 0;
};

} // namespace jet
