#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Vornic
{

// An allocator whose elements are left as they are when a vector grows (for buffers that are
// filled right after).
template <typename T>
struct CVornicUninitializedAllocator : std::allocator<T>
{
	template <typename U>
	struct rebind
	{
		using other = CVornicUninitializedAllocator<U>;
	};
	CVornicUninitializedAllocator() = default;
	template <typename U>
	CVornicUninitializedAllocator(const CVornicUninitializedAllocator<U>&) noexcept
	{
	}
	template <typename U>
	void construct(U* p) noexcept
	{
		::new (static_cast<void*>(p)) U;
	}
	template <typename U, typename... Args>
	void construct(U* p, Args&&... args)
	{
		::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
	}
};

// Makes the next raw bytes of a block being written (see CVornicZLIBArchiver::WriteBlock).
using CVornicBlockFill = std::function<size_t(unsigned char* slice, size_t room, const unsigned char*& piece)>;

// The raw bytes of one block.
using CVornicBlockBytes = std::vector<unsigned char, CVornicUninitializedAllocator<unsigned char>>;

class CVornicArchiveBase;
class CVornicBasicVerticesTable;
class CVornicBasicTextureCoordinatesTable;
class CVornicPolygonsTable;
class CVornic3DPolygon;

// Moves the bulk numbers of mesh tables and raw payloads as zlib blocks: uint compressed size C,
// uint raw size R, then C bytes of a level-1 zlib stream. Numbers inside the raw bytes are
// big-endian 32-bit words (floats for coordinates, unsigned integers for polygon corners).
//
// Every operation answers false when the archive cannot move the block or, on reading, when the
// stored sizes cannot be right for what remains of the stream or state more than kMaxInflateRatio
// raw bytes per compressed byte; a block that does not decompress leaves its table unchanged and
// answers true, so that the rest of the file is still read. Reading takes memory as the raw bytes
// arrive, never the stated size first.
class CVornicZLIBArchiver
{
public:
	explicit CVornicZLIBArchiver(CVornicArchiveBase* archive);
	virtual ~CVornicZLIBArchiver();

	bool WriteVerticesTable(CVornicBasicVerticesTable* table);
	bool WriteTextureCoordinatesTable(CVornicBasicTextureCoordinatesTable* table);
	// The block, then one uint corner count per polygon.
	bool WritePolygonsTable(CVornicPolygonsTable* table);
	// A null or empty buffer writes C = 0 and R = 0.
	bool WriteByteBuffer(const unsigned char* data, unsigned int size);

	bool ReadVerticesFromArchive(CVornicBasicVerticesTable* table);
	bool ReadTextureCoordinatesFromArchive(CVornicBasicTextureCoordinatesTable* table);
	// The largest corner index read goes to largestCorner when one is given (0 without corners).
	bool ReadPolygonsFromArchive(std::vector<CVornic3DPolygon*>& polygons, unsigned int* largestCorner = nullptr);
	bool ReadByteBuffer(std::vector<unsigned char>& out);

	// 1 + (bits & 0x7FFFFF) / 2^23.
	static float GetMantissa(int bits);

	// The largest raw block accepted on reading.
	static constexpr unsigned int kMaxRawSize = 0x7FFFFFFFu;
	// The most raw bytes a block may state per compressed byte on reading. Writers use zlib's level
	// 1, which does not pass about 229 (a block of one repeated byte; a flat grid's normals give
	// 206); the blocks of real meshes stay near 10, and those of the tests' files and of Debian's
	// test models reach 54 at the most. A larger ratio (deflate itself allows 1032) is a damaged or
	// crafted block.
	static constexpr unsigned int kMaxInflateRatio = 256;

private:
	// C, R and the level-1 zlib stream of the raw bytes; false when zlib or the archive fails.
	bool WriteBlock(const unsigned char* raw, size_t size);
	// The same for a block of rawSize bytes that fill makes a slice at a time: it writes up to room
	// bytes into the slice (or points piece at bytes of its own) and answers how many; 0 fails the
	// write.
	bool WriteBlock(size_t rawSize, const CVornicBlockFill& fill);
	// Reads C, R and the stream; false when the sizes or the bytes cannot be read. ok tells
	// whether the stream decompressed to exactly R bytes.
	bool ReadBlock(CVornicBlockBytes& raw, bool& ok);
	// Reads C and R; false when they cannot be read or cannot be right for what remains.
	bool ReadSizes(unsigned int& c, unsigned int& r);
	// Reads C, R and the C compressed bytes; false when they cannot be read or cannot be right.
	bool ReadCompressed(std::vector<unsigned char>& compressed, unsigned int& r);
	// The same, pointing in at the compressed bytes where the archive holds them in memory (it
	// moves past them; they stay valid while the archive lives), else at a copy read into held.
	bool ReadCompressedInPlace(const unsigned char*& in, unsigned int& c, unsigned int& r, std::vector<unsigned char>& held);

	CVornicArchiveBase* m_archive;
};

} // namespace Vornic
