/*
 * Encodes and decodes primitives against a byte vector held in memory. Everything goes through
 * Raw, which appends when writing and copies from m_position when reading; a read that asks for
 * more than is left fails and leaves the position where it was. A reader made in place also offers
 * PeekBytes and SkipBytes, which share that position, so peeked bytes count as read once they are
 * skipped.
 */
#pragma once

// An archive over a byte buffer with the .sim byte encoding of the primitives, for tests.

#include "VornicArchiveBase.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace VornicTest
{

class MemoryArchive : public Vornic::CVornicArchiveBase
{
public:
	// A reader made inPlace also hands out its bytes in place, as the reader of a whole file does.
	explicit MemoryArchive(bool reader, std::vector<uint8_t> bytes = {}, bool inPlace = false)
		: CVornicArchiveBase(reader)
		, m_bytes(std::move(bytes))
		, m_inPlace(inPlace && reader)
	{
	}

	const std::vector<uint8_t>& Bytes() const { return m_bytes; }
	uint64_t RemainingBytes() override { return IsReaderArchive() ? m_bytes.size() - m_position : UINT64_MAX; }
	const unsigned char* PeekBytes(size_t& available) override
	{
		available = m_inPlace ? m_bytes.size() - m_position : 0;
		return m_inPlace ? m_bytes.data() + m_position : nullptr;
	}
	bool SkipBytes(size_t size) override
	{
		// Skipping nothing succeeds for every archive; any other size fails here without moving
		// the position.
		if (!m_inPlace || size > m_bytes.size() - m_position)
			return size == 0;
		m_position += size;
		return true;
	}

	bool PerformReadWriteInt(unsigned int& value) override { return Raw(&value, 4); }
	bool PerformReadWriteBool(bool& value) override
	{
		uint8_t b = value ? 1 : 0;
		if (!Raw(&b, 1))
			return false;
		value = b != 0;
		return true;
	}
	bool PerformReadWriteDouble(double& value) override { return Raw(&value, 8); }
	bool PerformReadWriteChar(unsigned char& value) override { return Raw(&value, 1); }
	bool PerformReadWriteString(Vornic::CVornicString& value) override
	{
		if (!IsReaderArchive())
		{
			std::u16string units;
			for (wchar_t wc : value.toStdWString())
			{
				uint32_t c = static_cast<uint32_t>(wc);
				// Surrogate values and values past the Unicode range cannot be encoded alone and
				// become U+FFFD.
				if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
					c = 0xFFFD;
				if (c > 0xFFFF)
				{
					// For example U+1F600 leaves 0xF600, which gives the pair 0xD83D, 0xDE00.
					c -= 0x10000;
					units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
					units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
				}
				else
				{
					units.push_back(static_cast<char16_t>(c));
				}
			}
			// The count includes the closing zero: "AB" is stored as 3 and three units, 10 bytes
			// in all, while an empty string is just the count 0.
			unsigned int n = units.empty() ? 0 : static_cast<unsigned int>(units.size() + 1);
			if (!Raw(&n, 4))
				return false;
			for (char16_t u : units)
				if (!Raw(&u, 2))
					return false;
			if (n != 0)
			{
				char16_t zero = 0;
				return Raw(&zero, 2);
			}
			return true;
		}
		unsigned int n = 0;
		if (!Raw(&n, 4))
			return false;
		// Widened to 64 bits so that doubling a large count cannot wrap. As all units are known to
		// be present, the loop need not check Raw.
		if (static_cast<uint64_t>(n) * 2 > m_bytes.size() - m_position)
			return false;
		std::wstring text;
		for (unsigned int i = 0; i < n; ++i)
		{
			char16_t u = 0;
			Raw(&u, 2);
			if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n)
			{
				char16_t low = 0;
				Raw(&low, 2);
				++i;
				text.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
			}
			else if (u != 0)
			{
				// Zero units are dropped, which removes the closing zero from the text.
				text.push_back(static_cast<wchar_t>(u));
			}
		}
		value = Vornic::CVornicString(text);
		return true;
	}

private:
	// Little-endian host: the bytes of the value are the stream's bytes.
	bool Raw(void* value, size_t size)
	{
		if (!IsReaderArchive())
		{
			const auto* p = static_cast<const uint8_t*>(value);
			m_bytes.insert(m_bytes.end(), p, p + size);
			return true;
		}
		// The position never passes the end, so this subtraction cannot wrap.
		if (size > m_bytes.size() - m_position)
			return false;
		std::memcpy(value, m_bytes.data() + m_position, size);
		m_position += size;
		return true;
	}

	std::vector<uint8_t> m_bytes;
	size_t m_position = 0;
	bool m_inPlace = false;
};

} // namespace VornicTest
