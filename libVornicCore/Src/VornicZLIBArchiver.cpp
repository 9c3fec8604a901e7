#include "VornicZLIBArchiver.h"

#include "VornicArchiveBase.h"
#include "VornicBasicTable.h"
#include "VornicPolygonsTable.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Vornic
{

namespace
{
void PutWord(std::vector<unsigned char>& raw, uint32_t word)
{
	raw.push_back(static_cast<unsigned char>(word >> 24));
	raw.push_back(static_cast<unsigned char>(word >> 16));
	raw.push_back(static_cast<unsigned char>(word >> 8));
	raw.push_back(static_cast<unsigned char>(word));
}

void PutFloat(std::vector<unsigned char>& raw, double value)
{
	const float f = static_cast<float>(value);
	uint32_t bits = 0;
	std::memcpy(&bits, &f, 4);
	PutWord(raw, bits);
}

uint32_t GetWord(const unsigned char* p)
{
	return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// IEEE 754 single precision, bit for bit.
float GetFloat(const unsigned char* p)
{
	const uint32_t bits = GetWord(p);
	float f = 0.0f;
	std::memcpy(&f, &bits, 4);
	return f;
}

// Deflate cannot expand data by more than about 1032 to 1; a larger raw size is a damaged block.
bool PlausibleSizes(uint64_t compressed, uint64_t raw)
{
	return raw <= CVornicZLIBArchiver::kMaxRawSize && raw <= compressed * 1032 + 64;
}
} // namespace

CVornicZLIBArchiver::CVornicZLIBArchiver(CVornicArchiveBase* archive)
	: m_archive(archive)
{
}

CVornicZLIBArchiver::~CVornicZLIBArchiver() = default;

float CVornicZLIBArchiver::GetMantissa(int bits)
{
	return 1.0f + static_cast<float>(bits & 0x7FFFFF) / 8388608.0f;
}

bool CVornicZLIBArchiver::WriteBlock(const std::vector<unsigned char>& raw)
{
	if (raw.size() > kMaxRawSize)
		return false;
	uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
	std::vector<unsigned char> compressed(compressedSize);
	// A failed compression fails the write: a file without the block could not be read back.
	if (compress2(compressed.data(), &compressedSize, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK)
		return false;
	unsigned int c = static_cast<unsigned int>(compressedSize);
	unsigned int r = static_cast<unsigned int>(raw.size());
	return m_archive->ReadWrite(c) && m_archive->ReadWrite(r) && m_archive->PerformReadWriteBytes(compressed.data(), compressedSize);
}

bool CVornicZLIBArchiver::ReadBlock(std::vector<unsigned char>& raw, bool& ok)
{
	ok = false;
	unsigned int c = 0;
	unsigned int r = 0;
	if (!m_archive->ReadWrite(c) || !m_archive->ReadWrite(r))
		return false;
	if (c > m_archive->RemainingBytes() || !PlausibleSizes(c, r))
		return false;
	std::vector<unsigned char> compressed(c);
	if (!m_archive->PerformReadWriteBytes(compressed.data(), c))
		return false;
	raw.assign(r, 0);
	uLongf length = r;
	// A zero-length output buffer needs a valid pointer for zlib.
	unsigned char dummy = 0;
	const int result = uncompress(r == 0 ? &dummy : raw.data(), &length, compressed.data(), c);
	ok = result == Z_OK && length == r;
	if (!ok)
		raw.clear();
	return true;
}

bool CVornicZLIBArchiver::WriteVerticesTable(CVornicBasicVerticesTable* table)
{
	std::vector<unsigned char> raw;
	const unsigned long n = table != nullptr ? table->Size() : 0;
	if (auto* packed = dynamic_cast<CVornicBasicFloatVerticesTable*>(table))
	{
		// The float form already holds the rounded values.
		raw.reserve(static_cast<size_t>(n) * 12);
		for (float f : packed->Packed())
			PutFloat(raw, f);
	}
	else
	{
		raw.reserve(static_cast<size_t>(n) * 12);
		for (unsigned long i = 0; i < n; ++i)
		{
			const CVornic3DVertex* v = table->At(i);
			PutFloat(raw, v->X());
			PutFloat(raw, v->Y());
			PutFloat(raw, v->Z());
		}
	}
	return WriteBlock(raw);
}

bool CVornicZLIBArchiver::WriteTextureCoordinatesTable(CVornicBasicTextureCoordinatesTable* table)
{
	std::vector<unsigned char> raw;
	const unsigned long n = table != nullptr ? table->Size() : 0;
	raw.reserve(static_cast<size_t>(n) * 8);
	for (unsigned long i = 0; i < n; ++i)
	{
		const CVornicTextureCoordinate* t = table->At(i);
		PutFloat(raw, t->U());
		PutFloat(raw, t->V());
	}
	return WriteBlock(raw);
}

bool CVornicZLIBArchiver::WritePolygonsTable(CVornicPolygonsTable* table)
{
	std::vector<unsigned char> raw;
	std::vector<CVornic3DPolygon*> empty;
	std::vector<CVornic3DPolygon*>& polygons = table != nullptr ? table->Polygons() : empty;
	raw.reserve(polygons.size() * 12);
	for (const CVornic3DPolygon* polygon : polygons)
		for (unsigned int corner = 0; corner < polygon->NumberOfCorners(); ++corner)
			PutWord(raw, polygon->VertexIndex(corner));
	if (!WriteBlock(raw))
		return false;
	for (const CVornic3DPolygon* polygon : polygons)
	{
		unsigned int corners = polygon->NumberOfCorners();
		if (!m_archive->ReadWrite(corners))
			return false;
	}
	return true;
}

bool CVornicZLIBArchiver::WriteByteBuffer(const unsigned char* data, unsigned int size)
{
	if (data == nullptr || size == 0)
	{
		unsigned int zero = 0;
		unsigned int zero2 = 0;
		return m_archive->ReadWrite(zero) && m_archive->ReadWrite(zero2);
	}
	return WriteBlock(std::vector<unsigned char>(data, data + size));
}

bool CVornicZLIBArchiver::ReadVerticesFromArchive(CVornicBasicVerticesTable* table)
{
	std::vector<unsigned char> raw;
	bool ok = false;
	if (!ReadBlock(raw, ok))
		return false;
	if (!ok || table == nullptr)
		return true;
	const size_t triples = raw.size() / 12;
	if (auto* packed = dynamic_cast<CVornicBasicFloatVerticesTable*>(table))
		packed->Reserve(packed->Size() + static_cast<unsigned long>(triples));
	for (size_t i = 0; i < triples; ++i)
	{
		const unsigned char* p = raw.data() + 12 * i;
		table->PushBack(new CVornic3DVertex(GetFloat(p), GetFloat(p + 4), GetFloat(p + 8)));
	}
	return true;
}

bool CVornicZLIBArchiver::ReadTextureCoordinatesFromArchive(CVornicBasicTextureCoordinatesTable* table)
{
	std::vector<unsigned char> raw;
	bool ok = false;
	if (!ReadBlock(raw, ok))
		return false;
	if (!ok || table == nullptr)
		return true;
	const size_t pairs = raw.size() / 8;
	for (size_t i = 0; i < pairs; ++i)
	{
		const unsigned char* p = raw.data() + 8 * i;
		table->PushBack(new CVornicTextureCoordinate(GetFloat(p), GetFloat(p + 4)));
	}
	return true;
}

// A corner count of 0, or one that reaches beyond the decoded indices, fails the read.
bool CVornicZLIBArchiver::ReadPolygonsFromArchive(std::vector<CVornic3DPolygon*>& polygons)
{
	std::vector<unsigned char> raw;
	bool ok = false;
	if (!ReadBlock(raw, ok))
		return false;
	if (!ok)
		return true;
	const size_t total = raw.size() / 4;
	std::vector<int> indices(total);
	for (size_t i = 0; i < total; ++i)
		indices[i] = static_cast<int>(GetWord(raw.data() + 4 * i));
	size_t taken = 0;
	while (taken < total)
	{
		unsigned int n = 0;
		if (!m_archive->ReadWrite(n) || n == 0 || n > total - taken)
			return false;
		polygons.push_back(new CVornic3DPolygon(indices.data() + taken, static_cast<int>(n)));
		taken += n;
	}
	return true;
}

bool CVornicZLIBArchiver::ReadByteBuffer(std::vector<unsigned char>& out)
{
	out.clear();
	unsigned int c = 0;
	unsigned int r = 0;
	if (!m_archive->ReadWrite(c) || !m_archive->ReadWrite(r))
		return false;
	if (c == 0)
		return true;
	if (c > m_archive->RemainingBytes() || !PlausibleSizes(c, r))
		return false;
	std::vector<unsigned char> compressed(c);
	if (!m_archive->PerformReadWriteBytes(compressed.data(), c))
		return false;
	out.resize(r);
	uLongf length = r;
	unsigned char dummy = 0;
	if (uncompress(r == 0 ? &dummy : out.data(), &length, compressed.data(), c) != Z_OK || length != r)
		out.clear();
	return true;
}

} // namespace Vornic
