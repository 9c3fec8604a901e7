#include "OpenNurbsLite/ON_BinaryArchive.h"

#include <cstring>
#include <limits>

namespace
{

// Stream bytes are little-endian; the value is assembled byte by byte so that the host order
// does not matter.
template <typename U>
void ToLittleEndian(U value, unsigned char* out)
{
	for (size_t i = 0; i < sizeof(U); ++i)
		out[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

template <typename U>
U FromLittleEndian(const unsigned char* in)
{
	U value = 0;
	for (size_t i = 0; i < sizeof(U); ++i)
		value |= static_cast<U>(static_cast<U>(in[i]) << (8 * i));
	return value;
}

} // namespace

ON_BinaryArchive::ON_BinaryArchive(ON_ArchiveMode mode)
	: m_mode(mode)
{
}

ON_BinaryArchive::~ON_BinaryArchive() = default;

ON_ArchiveMode ON_BinaryArchive::Mode() const
{
	return m_mode;
}

bool ON_BinaryArchive::ReadMode() const
{
	return m_mode == ON_ArchiveMode::read;
}

bool ON_BinaryArchive::WriteMode() const
{
	return m_mode == ON_ArchiveMode::write;
}

bool ON_BinaryArchive::WriteInt(unsigned int value)
{
	if (!WriteMode())
		return false;
	unsigned char b[4];
	ToLittleEndian<uint32_t>(value, b);
	return WriteBytes(b, 4);
}

bool ON_BinaryArchive::WriteInt(int value)
{
	return WriteInt(static_cast<unsigned int>(value));
}

bool ON_BinaryArchive::WriteBool(bool value)
{
	return WriteChar(value ? 1 : 0);
}

bool ON_BinaryArchive::WriteDouble(double value)
{
	if (!WriteMode())
		return false;
	uint64_t bits = 0;
	std::memcpy(&bits, &value, 8);
	unsigned char b[8];
	ToLittleEndian<uint64_t>(bits, b);
	return WriteBytes(b, 8);
}

bool ON_BinaryArchive::WriteChar(unsigned char value)
{
	return WriteMode() && WriteBytes(&value, 1);
}

bool ON_BinaryArchive::WriteString(const ON_wString& value)
{
	if (!WriteMode())
		return false;
	std::vector<unsigned char> bytes;
	const std::wstring& s = value.Str();
	bytes.reserve(4 + 2 * (s.size() + 1));
	bytes.resize(4);
	size_t units = 0;
	auto push = [&](uint32_t unit) {
		bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
		bytes.push_back(static_cast<unsigned char>((unit >> 8) & 0xFF));
		++units;
	};
	for (wchar_t wc : s)
	{
		uint32_t c = static_cast<uint32_t>(wc);
		if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
			c = 0xFFFD;
		if (c > 0xFFFF)
		{
			c -= 0x10000;
			push(0xD800 + (c >> 10));
			push(0xDC00 + (c & 0x3FF));
		}
		else
		{
			push(c);
		}
	}
	if (units != 0)
		push(0);
	if (units > std::numeric_limits<uint32_t>::max())
		return false;
	ToLittleEndian<uint32_t>(static_cast<uint32_t>(units), bytes.data());
	return WriteBytes(bytes.data(), bytes.size());
}

bool ON_BinaryArchive::ReadInt(unsigned int* value)
{
	if (value == nullptr || !ReadMode())
		return false;
	unsigned char b[4];
	if (!ReadBytes(b, 4))
		return false;
	*value = FromLittleEndian<uint32_t>(b);
	return true;
}

bool ON_BinaryArchive::ReadInt(int* value)
{
	unsigned int u = 0;
	if (value == nullptr || !ReadInt(&u))
		return false;
	*value = static_cast<int>(u);
	return true;
}

bool ON_BinaryArchive::ReadBool(bool* value)
{
	unsigned char c = 0;
	if (value == nullptr || !ReadChar(&c))
		return false;
	*value = c != 0;
	return true;
}

bool ON_BinaryArchive::ReadDouble(double* value)
{
	if (value == nullptr || !ReadMode())
		return false;
	unsigned char b[8];
	if (!ReadBytes(b, 8))
		return false;
	const uint64_t bits = FromLittleEndian<uint64_t>(b);
	std::memcpy(value, &bits, 8);
	return true;
}

bool ON_BinaryArchive::ReadChar(unsigned char* value)
{
	return value != nullptr && ReadMode() && ReadBytes(value, 1);
}

bool ON_BinaryArchive::ReadString(ON_wString& value)
{
	unsigned int count = 0;
	if (!ReadInt(&count))
		return false;
	if (count == 0)
	{
		value.Empty();
		return true;
	}
	const uint64_t needed = static_cast<uint64_t>(count) * 2;
	if (needed > RemainingBytes())
		return false;
	std::vector<unsigned char> bytes(static_cast<size_t>(needed));
	if (!ReadBytes(bytes.data(), bytes.size()))
		return false;
	std::wstring text;
	text.reserve(count);
	for (size_t i = 0; i < count; ++i)
	{
		const uint32_t u = FromLittleEndian<uint16_t>(&bytes[2 * i]);
		if (u == 0)
			break;
		if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count)
		{
			const uint32_t low = FromLittleEndian<uint16_t>(&bytes[2 * (i + 1)]);
			if (low >= 0xDC00 && low <= 0xDFFF)
			{
				text.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
				++i;
				continue;
			}
		}
		if (u >= 0xD800 && u <= 0xDFFF)
			text.push_back(static_cast<wchar_t>(0xFFFD));
		else
			text.push_back(static_cast<wchar_t>(u));
	}
	value = ON_wString(std::move(text));
	return true;
}

ON_BinaryFile::ON_BinaryFile(ON_ArchiveMode mode, FILE* file)
	: ON_BinaryArchive(mode)
	, m_file(file)
{
	if (m_file != nullptr && mode == ON_ArchiveMode::read)
	{
		const long here = std::ftell(m_file);
		if (here >= 0 && std::fseek(m_file, 0, SEEK_END) == 0)
		{
			const long end = std::ftell(m_file);
			if (end >= 0)
				m_length = static_cast<uint64_t>(end);
			std::fseek(m_file, here, SEEK_SET);
		}
	}
}

ON_BinaryFile::~ON_BinaryFile() = default;

uint64_t ON_BinaryFile::CurrentPosition() const
{
	if (m_file == nullptr)
		return 0;
	const long here = std::ftell(m_file);
	return here < 0 ? 0 : static_cast<uint64_t>(here);
}

bool ON_BinaryFile::WriteBytes(const void* data, size_t size)
{
	return m_file != nullptr && std::fwrite(data, 1, size, m_file) == size;
}

bool ON_BinaryFile::ReadBytes(void* data, size_t size)
{
	return m_file != nullptr && std::fread(data, 1, size, m_file) == size;
}

uint64_t ON_BinaryFile::RemainingBytes() const
{
	const uint64_t here = CurrentPosition();
	return here >= m_length ? 0 : m_length - here;
}

ON_BufferArchive::ON_BufferArchive(ON_ArchiveMode mode, std::vector<unsigned char> bytes)
	: ON_BinaryArchive(mode)
	, m_bytes(std::move(bytes))
{
}

ON_BufferArchive::~ON_BufferArchive() = default;

const std::vector<unsigned char>& ON_BufferArchive::Buffer() const
{
	return m_bytes;
}

uint64_t ON_BufferArchive::CurrentPosition() const
{
	return WriteMode() ? m_bytes.size() : m_position;
}

bool ON_BufferArchive::WriteBytes(const void* data, size_t size)
{
	const auto* p = static_cast<const unsigned char*>(data);
	m_bytes.insert(m_bytes.end(), p, p + size);
	return true;
}

bool ON_BufferArchive::ReadBytes(void* data, size_t size)
{
	if (size > m_bytes.size() - m_position)
		return false;
	std::memcpy(data, m_bytes.data() + m_position, size);
	m_position += size;
	return true;
}

uint64_t ON_BufferArchive::RemainingBytes() const
{
	return m_bytes.size() - m_position;
}
