// Reading the bytes of a draco stream: a bounded cursor with little-endian values, varints and an
// LSB-first bit mode, and the two rANS decoders of the format (symbols and single bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace VornicDraco::Detail
{
class FBuffer
{
public:
	FBuffer() = default;
	FBuffer(const uint8_t* InData, size_t InSize) : Data(InData), Size(InSize) {}

	size_t Remaining() const { return Size - Pos; }
	const uint8_t* Head() const { return Data + Pos; }

	bool Advance(uint64_t Bytes)
	{
		if (Bytes > Remaining())
		{
			return false;
		}
		Pos += size_t(Bytes);
		return true;
	}

	bool ReadBytes(void* Out, size_t Count)
	{
		if (Count > Remaining())
		{
			return false;
		}
		if (Count > 0)
		{
			std::memcpy(Out, Data + Pos, Count);
		}
		Pos += Count;
		return true;
	}

	template <typename T>
	bool Read(T& Out)
	{
		static_assert(std::is_trivially_copyable_v<T>);
		return ReadBytes(&Out, sizeof(T));
	}

	// Unsigned LEB128; bits beyond the width of T are dropped, as the format's own reader does.
	template <typename T>
	bool ReadVarint(T& Out)
	{
		static_assert(std::is_unsigned_v<T>);
		constexpr int MaxBytes = int(sizeof(T)) + 2 + int(sizeof(T) >> 3);
		Out = 0;
		int Shift = 0;
		for (int Index = 0; Index < MaxBytes; ++Index)
		{
			uint8_t Byte = 0;
			if (!Read(Byte))
			{
				return false;
			}
			if (Shift < int(sizeof(T) * 8))
			{
				Out |= T(Byte & 0x7f) << Shift;
			}
			if ((Byte & 0x80) == 0)
			{
				return true;
			}
			Shift += 7;
		}
		return false;
	}

	// Bit mode: bits are read from the cursor onwards, least significant first; bits past the end
	// read as zero. EndBits moves the cursor past the bytes the bits used.
	void StartBits()
	{
		BitStart = Pos;
		BitOffset = 0;
	}
	bool StartBitsWithSize(uint64_t& OutSize)
	{
		if (!ReadVarint(OutSize))
		{
			return false;
		}
		StartBits();
		return true;
	}
	uint32_t ReadBits(int Count)
	{
		uint32_t Value = 0;
		for (int Bit = 0; Bit < Count; ++Bit)
		{
			const size_t Byte = BitStart + (BitOffset >> 3);
			if (Byte < Size)
			{
				Value |= uint32_t((Data[Byte] >> (BitOffset & 7)) & 1) << Bit;
				++BitOffset;
			}
		}
		return Value;
	}
	void EndBits() { Pos = BitStart + size_t((BitOffset + 7) / 8); }

private:
	const uint8_t* Data = nullptr;
	size_t Size = 0;
	size_t Pos = 0;
	size_t BitStart = 0;
	uint64_t BitOffset = 0;
};

// rANS over an alphabet whose probability table is stored in the stream.
class FSymbolDecoder
{
public:
	// PrecisionBits follows from the largest symbol bit length the encoder allowed.
	static int PrecisionForBitLength(int BitLength);

	bool Create(FBuffer& Buffer, int PrecisionBits);
	bool StartDecoding(FBuffer& Buffer);
	uint32_t NumSymbols() const { return uint32_t(Probabilities.size()); }
	uint32_t Decode()
	{
		while (State < LowerBound && Offset > 0)
		{
			State = State * 256 + Bytes[--Offset];
		}
		const uint32_t Quotient = State >> PrecisionBits;
		const uint32_t Remainder = State & (Precision - 1);
		const uint32_t Symbol = Lookup[Remainder];
		State = Quotient * Probabilities[Symbol] + Remainder - Cumulative[Symbol];
		return Symbol;
	}

private:
	int PrecisionBits = 12;
	uint32_t Precision = 1u << 12;
	uint32_t LowerBound = 4u << 12;
	std::vector<uint32_t> Probabilities;
	std::vector<uint32_t> Cumulative;
	// The symbol of every state remainder; a buffer kept by the thread (up to 4 MiB), so that
	// each table does not map and zero fresh pages.
	uint32_t* Lookup = nullptr;
	const uint8_t* Bytes = nullptr;
	int Offset = 0;
	uint32_t State = 0;
};

// rABS of single bits with an 8-bit probability of zero.
class FBitDecoder
{
public:
	bool StartDecoding(FBuffer& Buffer);
	bool DecodeBit()
	{
		const uint32_t P = 256u - ProbabilityZero;
		if (State < 4096u && Offset > 0)
		{
			State = State * 256 + Bytes[--Offset];
		}
		const uint32_t X = State;
		const uint32_t Quotient = X / 256;
		const uint32_t Remainder = X % 256;
		const uint32_t XN = Quotient * P;
		const bool bValue = Remainder < P;
		State = bValue ? XN + Remainder : X - XN - P;
		return bValue;
	}
	// The bits of a value, most significant first.
	uint32_t DecodeBits(int Count)
	{
		uint32_t Value = 0;
		for (int Bit = 0; Bit < Count; ++Bit)
		{
			Value = (Value << 1) + (DecodeBit() ? 1u : 0u);
		}
		return Value;
	}

private:
	uint8_t ProbabilityZero = 0;
	const uint8_t* Bytes = nullptr;
	int Offset = 0;
	uint32_t State = 0;
};

// Decodes NumValues entropy-coded symbols (tagged or raw scheme), NumComponents to a tag.
bool DecodeSymbols(uint32_t NumValues, int NumComponents, FBuffer& Buffer, uint32_t* OutValues);

inline int32_t SymbolToSigned(uint32_t Symbol)
{
	const int32_t Half = int32_t(Symbol >> 1);
	return (Symbol & 1) ? -Half - 1 : Half;
}
} // namespace VornicDraco::Detail
