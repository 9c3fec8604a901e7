#include "VornicZLIBArchiver.h"

#include "VornicArchiveBase.h"
#include "VornicBasicTable.h"
#include "VornicPolygonsTable.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Vornic
{

namespace
{
void PutWord(unsigned char* p, uint32_t word)
{
	p[0] = static_cast<unsigned char>(word >> 24);
	p[1] = static_cast<unsigned char>(word >> 16);
	p[2] = static_cast<unsigned char>(word >> 8);
	p[3] = static_cast<unsigned char>(word);
}

void PutFloat(unsigned char* p, float f)
{
	uint32_t bits = 0;
	std::memcpy(&bits, &f, 4);
	PutWord(p, bits);
}

uint32_t GetWord(const unsigned char* p)
{
	return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint32_t GetLittleEndianWord(const unsigned char* p)
{
	return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A big-endian word as read from memory into a host word.
uint32_t FromBigEndian(uint32_t word)
{
	if constexpr (std::endian::native == std::endian::little)
		return __builtin_bswap32(word);
	else
		return word;
}

// IEEE 754 single precision, bit for bit.
float GetFloat(const unsigned char* p)
{
	const uint32_t bits = GetWord(p);
	float f = 0.0f;
	std::memcpy(&f, &bits, 4);
	return f;
}

// A zlib stream inflated piece by piece into buffers the caller hands it, so that the reader can
// use each piece while it is still in cache (libdeflate decodes whole buffers only). zlib inflates
// the deflate data; the header and the Adler-32 of the output are checked here, the sum with
// libdeflate's vectorised one on each piece as it comes. Succeeded() once the stream has ended at
// exactly the stated size with a matching sum; EndedShort() when it ended well before it.
class FPiecewiseInflate
{
public:
	static constexpr size_t kPiece = 128 * 1024;

	FPiecewiseInflate(const unsigned char* in, size_t inSize, size_t size)
		: m_size(size)
	{
		// Deflate with a window of at most 32 KiB, no preset dictionary, and the header's check bits.
		const bool header = inSize >= 2 && inSize <= UINT_MAX && (in[0] & 0x0F) == 8 && (in[0] >> 4) <= 7 && (in[1] & 0x20) == 0 &&
			((static_cast<unsigned int>(in[0]) << 8) | in[1]) % 31 == 0;
		m_open = header && inflateInit2(&m_stream, -15) == Z_OK;
		m_state = m_open ? Z_OK : Z_DATA_ERROR;
		if (m_open)
		{
			m_stream.next_in = const_cast<unsigned char*>(in + 2);
			m_stream.avail_in = static_cast<uInt>(inSize - 2);
		}
	}
	~FPiecewiseInflate()
	{
		if (m_open)
			inflateEnd(&m_stream);
	}
	FPiecewiseInflate(const FPiecewiseInflate&) = delete;
	FPiecewiseInflate& operator=(const FPiecewiseInflate&) = delete;

	// The bytes the next piece may take: up to a piece, never past the stated size.
	size_t Room() const { return std::min(kPiece, m_size - m_produced); }
	// Inflates the next piece into out (Room() bytes); false once the stream has ended or failed.
	bool Next(unsigned char* out)
	{
		if (m_state != Z_OK)
			return false;
		// Past the stated size one spare byte shows whether the stream holds more than it.
		const size_t room = Room();
		unsigned char spare = 0;
		m_stream.next_out = room > 0 ? out : &spare;
		m_stream.avail_out = room > 0 ? static_cast<uInt>(room) : 1;
		const uInt before = m_stream.avail_out;
		m_state = inflate(&m_stream, Z_NO_FLUSH);
		const size_t written = before - m_stream.avail_out;
		if ((m_state != Z_OK && m_state != Z_STREAM_END) || (room == 0 && written > 0))
		{
			m_state = Z_DATA_ERROR;
			return false;
		}
		m_sum = static_cast<uint32_t>(libdeflate_adler32(m_sum, out, written));
		m_produced += written;
		if (m_state == Z_STREAM_END && (m_stream.avail_in < 4 || GetWord(m_stream.next_in) != m_sum))
		{
			m_state = Z_DATA_ERROR;
			return false;
		}
		return true;
	}
	size_t Produced() const { return m_produced; }
	bool Succeeded() const { return m_state == Z_STREAM_END && m_produced == m_size; }
	// A sound stream that holds fewer bytes than stated.
	bool EndedShort() const { return m_state == Z_STREAM_END && m_produced < m_size; }

private:
	z_stream m_stream{};
	size_t m_size;
	size_t m_produced = 0;
	uint32_t m_sum = 1;
	bool m_open = false;
	int m_state;
};

// The inflated corner words of a polygon block from the first one still needed: it grows with the
// bytes actually inflated, never with the size the block states, and words before the first one
// still needed are dropped when room is made, so that a block whose faces are made as it inflates
// needs about two pieces of memory.
class FCornerWindow
{
public:
	// Room for bytes more after the filled ones; words before first are no longer needed, and at
	// most still more bytes can come.
	unsigned char* MakeRoom(size_t bytes, size_t first, size_t still)
	{
		const size_t dead = (first - m_base) * 4;
		if (m_filled + bytes > m_capacity)
		{
			const size_t live = m_filled - dead;
			if (dead >= m_capacity / 2 && live + bytes <= m_capacity)
			{
				if (live > 0)
					std::memmove(m_data.get(), m_data.get() + dead / 4, live);
			}
			else
			{
				const size_t capacity = std::max(live + bytes, std::min(2 * m_capacity, live + still));
				std::unique_ptr<unsigned int[]> grown(new unsigned int[(capacity + 3) / 4]);
				// The first window has nothing to keep (and no block to copy from).
				if (live > 0)
					std::memcpy(grown.get(), m_data.get() + dead / 4, live);
				m_data = std::move(grown);
				m_capacity = capacity;
			}
			m_base = first;
			m_filled = live;
		}
		return reinterpret_cast<unsigned char*>(m_data.get()) + m_filled;
	}
	void Filled(size_t bytes) { m_filled += bytes; }
	// The word of the block's corner index i (not dropped, inflated).
	unsigned int* Word(size_t i) { return m_data.get() + (i - m_base); }
	// Whole words inflated so far, counted from the block's start.
	size_t Words() const { return m_base + m_filled / 4; }

private:
	std::unique_ptr<unsigned int[]> m_data;
	size_t m_capacity = 0;
	size_t m_filled = 0;
	size_t m_base = 0;
};

// A raw size no real block reaches for its compressed size is a damaged or crafted block (the
// few bytes more cover the fixed cost of a tiny stream).
bool PlausibleSizes(uint64_t compressed, uint64_t raw)
{
	return raw <= CVornicZLIBArchiver::kMaxRawSize && raw <= compressed * CVornicZLIBArchiver::kMaxInflateRatio + 64;
}

// The zlib stream of in inflated into out, exactly size bytes or false (out then empty): a writer
// states the size it compressed, so a stream of another length is a damaged block and none of its
// numbers are taken. out starts with room for what the compressed bytes hold at a real mesh's ratio and doubles only once the
// stream has filled it, so that memory grows with the bytes that come, never to the stated size
// first. libdeflate decodes whole buffers (in about two thirds of zlib's time): a stream that
// outgrows its room is decoded again into the doubled room, which at most doubles the work.
template <typename Bytes>
bool InflateGrowing(const unsigned char* in, size_t inSize, size_t size, Bytes& out)
{
	out.clear();
	libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
	if (decompressor == nullptr)
		return false;
	// A zero-length output buffer needs a valid pointer.
	unsigned char dummy = 0;
	size_t room = std::min(size, std::max<size_t>(8 * inSize, 64 * 1024));
	bool whole = false;
	for (;;)
	{
		out.resize(room);
		size_t produced = 0;
		const libdeflate_result result = libdeflate_zlib_decompress(decompressor, in, inSize, room == 0 ? &dummy : out.data(), room, &produced);
		if (result == LIBDEFLATE_INSUFFICIENT_SPACE && room < size)
		{
			room = std::min(size, 2 * room);
			continue;
		}
		whole = result == LIBDEFLATE_SUCCESS && produced == size;
		break;
	}
	libdeflate_free_decompressor(decompressor);
	if (!whole)
		out.clear();
	return whole;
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

namespace
{
// Raw bytes are made and deflated a slice at a time, each while it is in cache, instead of all
// into one block first; zlib's stream does not depend on how its input is cut.
constexpr size_t kSliceBytes = 64 * 1024;

// One level-1 zlib stream of a block's raw bytes, given in pieces: the same bytes compress2 makes
// of the whole.
class CDeflatedBlock
{
public:
	explicit CDeflatedBlock(size_t rawSize)
		: m_capacity(compressBound(static_cast<uLong>(rawSize)))
		// Filled by zlib: no need to clear it first.
		, m_out(new unsigned char[m_capacity])
	{
		m_ok = deflateInit(&m_stream, 1) == Z_OK;
		m_started = m_ok;
		m_stream.next_out = m_out.get();
		m_stream.avail_out = static_cast<uInt>(m_capacity);
	}
	~CDeflatedBlock()
	{
		if (m_started)
			deflateEnd(&m_stream);
	}
	CDeflatedBlock(const CDeflatedBlock&) = delete;
	CDeflatedBlock& operator=(const CDeflatedBlock&) = delete;

	void Add(const unsigned char* data, size_t size) { Deflate(data, size, Z_NO_FLUSH); }
	// The stream's bytes, or null when zlib failed.
	const unsigned char* Finish(size_t& size)
	{
		Deflate(nullptr, 0, Z_FINISH);
		size = m_capacity - m_stream.avail_out;
		return m_ok ? m_out.get() : nullptr;
	}

private:
	void Deflate(const unsigned char* data, size_t size, int flush)
	{
		// avail_in is a uInt: a large piece goes in parts.
		do
		{
			const size_t part = std::min<size_t>(size, UINT_MAX);
			m_stream.next_in = const_cast<unsigned char*>(data);
			m_stream.avail_in = static_cast<uInt>(part);
			const int last = part == size ? flush : Z_NO_FLUSH;
			const int result = m_ok ? deflate(&m_stream, last) : Z_STREAM_ERROR;
			// compressBound leaves room for the whole stream, so every input is taken at once.
			m_ok = m_ok && m_stream.avail_in == 0 && (last == Z_FINISH ? result == Z_STREAM_END : result == Z_OK);
			data = data != nullptr ? data + part : nullptr;
			size -= part;
		} while (size > 0 && m_ok);
	}

	z_stream m_stream{};
	size_t m_capacity;
	std::unique_ptr<unsigned char[]> m_out;
	bool m_ok = false;
	bool m_started = false;
};
} // namespace

bool CVornicZLIBArchiver::WriteBlock(const unsigned char* raw, size_t size)
{
	return WriteBlock(size, [raw, size](unsigned char*, size_t, const unsigned char*& piece) {
		piece = raw;
		return size;
	});
}

bool CVornicZLIBArchiver::WriteBlock(size_t rawSize, const CVornicBlockFill& fill)
{
	if (rawSize > kMaxRawSize)
		return false;
	CDeflatedBlock block(rawSize);
	std::unique_ptr<unsigned char[]> slice(new unsigned char[kSliceBytes]);
	for (size_t done = 0; done < rawSize;)
	{
		const unsigned char* piece = slice.get();
		const size_t n = fill(slice.get(), std::min(kSliceBytes, rawSize - done), piece);
		if (n == 0 || n > rawSize - done)
			return false;
		block.Add(piece, n);
		done += n;
	}
	size_t compressedSize = 0;
	const unsigned char* compressed = block.Finish(compressedSize);
	// A failed compression fails the write: a file without the block could not be read back.
	if (compressed == nullptr)
		return false;
	unsigned int c = static_cast<unsigned int>(compressedSize);
	unsigned int r = static_cast<unsigned int>(rawSize);
	return m_archive->ReadWrite(c) && m_archive->ReadWrite(r) && m_archive->PerformReadWriteBytes(const_cast<unsigned char*>(compressed), compressedSize);
}

bool CVornicZLIBArchiver::ReadSizes(unsigned int& c, unsigned int& r)
{
	c = 0;
	r = 0;
	if (!m_archive->ReadWrite(c) || !m_archive->ReadWrite(r))
		return false;
	return c <= m_archive->RemainingBytes() && PlausibleSizes(c, r);
}

bool CVornicZLIBArchiver::ReadCompressed(std::vector<unsigned char>& compressed, unsigned int& r)
{
	unsigned int c = 0;
	if (!ReadSizes(c, r))
		return false;
	compressed.resize(c);
	return m_archive->PerformReadWriteBytes(compressed.data(), c);
}

bool CVornicZLIBArchiver::ReadCompressedInPlace(const unsigned char*& in, unsigned int& c, unsigned int& r, std::vector<unsigned char>& held)
{
	in = nullptr;
	if (!ReadSizes(c, r))
		return false;
	size_t available = 0;
	const unsigned char* bytes = m_archive->PeekBytes(available);
	if (bytes != nullptr && available >= c)
	{
		in = bytes;
		return m_archive->SkipBytes(c);
	}
	held.resize(c);
	in = held.data();
	return m_archive->PerformReadWriteBytes(held.data(), c);
}

bool CVornicZLIBArchiver::ReadBlock(CVornicBlockBytes& raw, bool& ok)
{
	ok = false;
	std::vector<unsigned char> held;
	const unsigned char* compressed = nullptr;
	unsigned int c = 0;
	unsigned int r = 0;
	if (!ReadCompressedInPlace(compressed, c, r, held))
		return false;
	ok = InflateGrowing(compressed, c, r, raw);
	return true;
}

bool CVornicZLIBArchiver::WriteVerticesTable(CVornicBasicVerticesTable* table)
{
	const unsigned long n = table != nullptr ? table->Size() : 0;
	if (auto* packed = dynamic_cast<CVornicBasicFloatVerticesTable*>(table))
	{
		// The float form already holds the rounded values.
		const std::vector<float>& values = packed->Packed();
		return WriteBlock(values.size() * 4, [&values, next = size_t(0)](unsigned char* slice, size_t room, const unsigned char*&) mutable {
			const size_t count = room / 4;
			for (size_t i = 0; i < count; ++i)
				PutFloat(slice + 4 * i, values[next + i]);
			next += count;
			return count * 4;
		});
	}
	return WriteBlock(static_cast<size_t>(n) * 12, [table, next = 0ul](unsigned char* slice, size_t room, const unsigned char*&) mutable {
		const unsigned long count = static_cast<unsigned long>(room / 12);
		for (unsigned long i = 0; i < count; ++i)
		{
			const CVornic3DVertex* v = table->At(next + i);
			unsigned char* p = slice + 12 * static_cast<size_t>(i);
			PutFloat(p, static_cast<float>(v->X()));
			PutFloat(p + 4, static_cast<float>(v->Y()));
			PutFloat(p + 8, static_cast<float>(v->Z()));
		}
		next += count;
		return static_cast<size_t>(count) * 12;
	});
}

bool CVornicZLIBArchiver::WriteTextureCoordinatesTable(CVornicBasicTextureCoordinatesTable* table)
{
	const unsigned long n = table != nullptr ? table->Size() : 0;
	return WriteBlock(static_cast<size_t>(n) * 8, [table, next = 0ul](unsigned char* slice, size_t room, const unsigned char*&) mutable {
		const unsigned long count = static_cast<unsigned long>(room / 8);
		for (unsigned long i = 0; i < count; ++i)
		{
			const CVornicTextureCoordinate* t = table->At(next + i);
			PutFloat(slice + 8 * static_cast<size_t>(i), static_cast<float>(t->U()));
			PutFloat(slice + 8 * static_cast<size_t>(i) + 4, static_cast<float>(t->V()));
		}
		next += count;
		return static_cast<size_t>(count) * 8;
	});
}

bool CVornicZLIBArchiver::WritePolygonsTable(CVornicPolygonsTable* table)
{
	std::vector<CVornic3DPolygon*> empty;
	std::vector<CVornic3DPolygon*>& polygons = table != nullptr ? table->Polygons() : empty;
	std::vector<unsigned int> corners(polygons.size());
	size_t total = 0;
	for (size_t i = 0; i < polygons.size(); ++i)
	{
		corners[i] = static_cast<unsigned int>(polygons[i]->Indices().size());
		total += corners[i];
	}
	// Whole faces to a slice; a face of more corners than a slice holds is a piece of its own.
	std::vector<unsigned char> large;
	const bool written = WriteBlock(total * 4, [&polygons, &large, next = size_t(0)](unsigned char* slice, size_t room, const unsigned char*& piece) mutable {
		size_t used = 0;
		while (next < polygons.size())
		{
			const CVornicPolygonIndices& indices = polygons[next]->Indices();
			const size_t bytes = indices.size() * 4;
			unsigned char* to = slice + used;
			if (used + bytes > room)
			{
				if (used > 0)
					break;
				large.resize(bytes);
				to = large.data();
				piece = to;
			}
			const unsigned int* index = indices.data();
			for (size_t k = 0; k < indices.size(); ++k)
				PutWord(to + 4 * k, index[k]);
			used += bytes;
			++next;
			if (piece != slice)
				break;
		}
		return used;
	});
	return written && m_archive->PerformReadWriteInts(corners.data(), corners.size());
}

bool CVornicZLIBArchiver::WriteByteBuffer(const unsigned char* data, unsigned int size)
{
	if (data == nullptr || size == 0)
	{
		unsigned int zero = 0;
		unsigned int zero2 = 0;
		return m_archive->ReadWrite(zero) && m_archive->ReadWrite(zero2);
	}
	return WriteBlock(data, size);
}

namespace
{
// The decoded block appended to a float table; a block that does not decompress leaves it as it was.
void InflateIntoFloatTable(const std::vector<unsigned char>& compressed, unsigned int r, CVornicBasicFloatVerticesTable* table)
{
	CVornicBlockBytes raw;
	if (!InflateGrowing(compressed.data(), compressed.size(), r, raw))
		return;
	const size_t triples = raw.size() / 12;
	float* out = table->GrowPacked(static_cast<unsigned long>(triples));
	for (size_t i = 0; i < 3 * triples; ++i)
		out[i] = GetFloat(raw.data() + 4 * i);
}

// Blocks smaller than this are decoded at once: a thread of their own would cost more.
constexpr unsigned int kBesideBlockSize = 1u << 20;
} // namespace

bool CVornicZLIBArchiver::ReadVerticesFromArchive(CVornicBasicVerticesTable* table)
{
	auto* packed = dynamic_cast<CVornicBasicFloatVerticesTable*>(table);
	if (packed != nullptr)
	{
		// The block of a float table is decoded beside the reading when the reader allows it.
		auto compressed = std::make_shared<std::vector<unsigned char>>();
		unsigned int r = 0;
		if (!ReadCompressed(*compressed, r))
			return false;
		if (r < kBesideBlockSize || !m_archive->RunBeside([compressed, r, packed] { InflateIntoFloatTable(*compressed, r, packed); }))
			InflateIntoFloatTable(*compressed, r, packed);
		return true;
	}
	CVornicBlockBytes raw;
	bool ok = false;
	if (!ReadBlock(raw, ok))
		return false;
	if (!ok || table == nullptr)
		return true;
	const size_t triples = raw.size() / 12;
	for (size_t i = 0; i < triples; ++i)
	{
		const unsigned char* p = raw.data() + 12 * i;
		table->PushBack(new CVornic3DVertex(GetFloat(p), GetFloat(p + 4), GetFloat(p + 8)));
	}
	return true;
}

bool CVornicZLIBArchiver::ReadTextureCoordinatesFromArchive(CVornicBasicTextureCoordinatesTable* table)
{
	CVornicBlockBytes raw;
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

// A corner count of 0, or one that reaches beyond the decoded indices, fails the read, as does a
// block that inflates to fewer bytes than it states.
bool CVornicZLIBArchiver::ReadPolygonsFromArchive(std::vector<CVornic3DPolygon*>& polygons, unsigned int* largestCorner)
{
	std::vector<unsigned char> held;
	const unsigned char* compressed = nullptr;
	unsigned int c = 0;
	unsigned int r = 0;
	if (largestCorner != nullptr)
		*largestCorner = 0;
	if (!ReadCompressedInPlace(compressed, c, r, held))
		return false;
	const size_t total = r / 4;
	const size_t start = polygons.size();
	CVornic3DPolygon::CRun run;
	FCornerWindow words;
	size_t taken = 0;
	unsigned int largest = 0;
	// A face's corners become host order as it is made.
	const auto addFace = [&](unsigned int n) {
		if (n == 0 || n > total - taken || n > words.Words() - taken)
			return false;
		unsigned int* corners = words.Word(taken);
		for (unsigned int i = 0; i < n; ++i)
		{
			corners[i] = FromBigEndian(corners[i]);
			largest = std::max(largest, corners[i]);
		}
		polygons.push_back(run.Make(corners, n));
		taken += n;
		return true;
	};
	// The corner counts follow the block. From an archive that holds its bytes in memory they are
	// parsed in place, and each face is made as soon as its corners are inflated, from words still
	// in cache; else (and for a last count of fewer than four bytes, whose read then fails) they
	// are read one by one once the block is whole.
	bool counted = true;
	size_t available = 0;
	const unsigned char* counts = m_archive->PeekBytes(available);
	size_t used = 0;
	FPiecewiseInflate block(compressed, c, r);
	for (;;)
	{
		const size_t room = block.Room();
		const size_t before = block.Produced();
		unsigned char* out = words.MakeRoom(room, taken, r - before);
		if (!block.Next(out))
			break;
		words.Filled(block.Produced() - before);
		const size_t ready = words.Words();
		for (; counted && counts != nullptr && taken < total && available - used >= 4; used += 4)
		{
			const unsigned int n = GetLittleEndianWord(counts + used);
			if (n <= total - taken && n > ready - taken)
				break; // its corners are still to come
			counted = addFace(n);
		}
	}
	if (!block.Succeeded())
	{
		// A block that does not inflate leaves the table as it was, its counts unread; one whose
		// stream ends before its stated size cannot have the corners its counts claim.
		for (size_t i = start; i < polygons.size(); ++i)
			delete polygons[i];
		polygons.resize(start);
		return !block.EndedShort();
	}
	if (counts != nullptr && !m_archive->SkipBytes(used))
		return false;
	while (counted && taken < total)
	{
		unsigned int n = 0;
		counted = m_archive->ReadWrite(n) && addFace(n);
	}
	if (largestCorner != nullptr)
		*largestCorner = largest;
	return counted;
}

bool CVornicZLIBArchiver::ReadByteBuffer(std::vector<unsigned char>& out)
{
	out.clear();
	std::vector<unsigned char> held;
	const unsigned char* compressed = nullptr;
	unsigned int c = 0;
	unsigned int r = 0;
	if (!ReadCompressedInPlace(compressed, c, r, held))
		return false;
	// An empty buffer is stored as no stream at all.
	if (c > 0)
		InflateGrowing(compressed, c, r, out);
	return true;
}

} // namespace Vornic
