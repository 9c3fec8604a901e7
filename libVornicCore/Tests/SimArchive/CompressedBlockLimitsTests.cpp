// Compressed blocks that state more raw bytes than any real file holds for their size are refused,
// and reading a block takes memory as its raw bytes arrive, never its stated size first. The blocks
// are made here, at run time, from zlib streams of zeros and of noise.

#include "../Foundation/MemoryArchive.h"
#include "LargestAllocation.h"

#include "Vornic3DPolygon.h"
#include "VornicBasicTable.h"
#include "VornicZLIBArchiver.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

// The largest allocation that read makes.
size_t LargestAllocationOf(const std::function<void()>& read)
{
	VornicTest::ResetLargestAllocation();
	read();
	return VornicTest::LargestAllocation();
}

// C, R and the zlib stream (at the given level) of raw; then, for a polygon block, the corner
// counts.
std::vector<uint8_t> Block(const std::vector<uint8_t>& raw, int level, uint32_t statedSize, const std::vector<uint32_t>& counts = {})
{
	std::vector<uint8_t> stream(compressBound(raw.size()));
	uLongf size = stream.size();
	EXPECT_EQ(compress2(stream.data(), &size, raw.data(), raw.size(), level), Z_OK);
	stream.resize(size);
	MemoryArchive out(false);
	unsigned int c = static_cast<unsigned int>(stream.size());
	unsigned int r = statedSize;
	out.ReadWrite(c);
	out.ReadWrite(r);
	std::vector<uint8_t> bytes = out.Bytes();
	bytes.insert(bytes.end(), stream.begin(), stream.end());
	for (uint32_t n : counts)
	{
		const auto* p = reinterpret_cast<const uint8_t*>(&n);
		bytes.insert(bytes.end(), p, p + 4);
	}
	return bytes;
}

// Each kind of block, read from bytes: whether the read succeeded and how many elements it made.
struct Reader
{
	const char* what;
	std::function<bool(CVornicZLIBArchiver&, size_t&)> read;
};

const Reader kReaders[] = {
	{"float vertices",
		[](CVornicZLIBArchiver& zlib, size_t& n) {
			CVornicBasicFloatVerticesTable table;
			const bool ok = zlib.ReadVerticesFromArchive(&table);
			n = table.Size();
			return ok;
		}},
	{"vertices",
		[](CVornicZLIBArchiver& zlib, size_t& n) {
			CVornicBasicVerticesTable table;
			const bool ok = zlib.ReadVerticesFromArchive(&table);
			n = table.Size();
			return ok;
		}},
	{"texture coordinates",
		[](CVornicZLIBArchiver& zlib, size_t& n) {
			CVornicBasicTextureCoordinatesTable table;
			const bool ok = zlib.ReadTextureCoordinatesFromArchive(&table);
			n = table.Size();
			return ok;
		}},
	{"polygons",
		[](CVornicZLIBArchiver& zlib, size_t& n) {
			std::vector<CVornic3DPolygon*> polygons;
			const bool ok = zlib.ReadPolygonsFromArchive(polygons);
			n = polygons.size();
			for (CVornic3DPolygon* p : polygons)
				delete p;
			return ok;
		}},
	{"byte buffer",
		[](CVornicZLIBArchiver& zlib, size_t& n) {
			std::vector<unsigned char> payload;
			const bool ok = zlib.ReadByteBuffer(payload);
			n = payload.size();
			return ok;
		}},
};

constexpr uint32_t kZeros = 12u << 20; // 12 MiB: a whole number of every kind's records

} // namespace

// Zeros deflated at zlib's best level state about 1000 raw bytes per compressed byte: no real block
// does, and each kind refuses the block before making anything. The same zeros at level 1, the level
// writers use and the densest stream a real file can hold, still come back whole.
TEST(CompressedBlockLimits, ABlockStatingMoreThanAnyRealFileHoldsIsRefused)
{
	const std::vector<uint8_t> zeros(kZeros, 0);
	const std::vector<uint32_t> oneFace = {kZeros / 4};
	// The polygon blocks carry their one face's corner count after the stream.
	const std::vector<uint8_t> bombs[] = {Block(zeros, 9, kZeros), Block(zeros, 9, kZeros, oneFace)};
	const std::vector<uint8_t> denses[] = {Block(zeros, 1, kZeros), Block(zeros, 1, kZeros, oneFace)};
	ASSERT_GT(kZeros / (bombs[0].size() - 8), 900u);
	ASSERT_GT(kZeros / (denses[0].size() - 8), 200u);
	for (const Reader& reader : kReaders)
		for (bool inPlace : {false, true})
		{
			const bool polygons = std::string(reader.what) == "polygons";
			const std::vector<uint8_t>& bomb = bombs[polygons];
			MemoryArchive in(true, bomb, inPlace);
			CVornicZLIBArchiver zlib(&in);
			size_t made = 1;
			size_t largest = LargestAllocationOf([&] { EXPECT_FALSE(reader.read(zlib, made)) << reader.what << inPlace; });
			EXPECT_EQ(made, 0u) << reader.what << inPlace;
			EXPECT_LT(largest, bomb.size() + (1u << 20)) << reader.what << inPlace;

			MemoryArchive denseIn(true, denses[polygons], inPlace);
			CVornicZLIBArchiver denseZlib(&denseIn);
			EXPECT_TRUE(reader.read(denseZlib, made)) << reader.what << inPlace;
			EXPECT_NE(made, 0u) << reader.what << inPlace;
		}
}

// A block that states as many raw bytes as its size allows but whose stream holds far fewer takes
// memory for the bytes that come, not for the size it states, and adds nothing.
TEST(CompressedBlockLimits, ReadingTakesMemoryForTheBytesThatArriveNotForTheStatedSize)
{
	std::vector<uint8_t> noise(1u << 20);
	std::mt19937 random(7);
	for (uint8_t& byte : noise)
		byte = static_cast<uint8_t>(random());
	for (const Reader& reader : kReaders)
		for (bool inPlace : {false, true})
		{
			const bool polygons = std::string(reader.what) == "polygons";
			std::vector<uint8_t> block = Block(noise, 1, 0, {});
			const uint32_t stated = static_cast<uint32_t>((block.size() - 8) * CVornicZLIBArchiver::kMaxInflateRatio) / 24 * 24;
			block = Block(noise, 1, stated, polygons ? std::vector<uint32_t>{stated / 4} : std::vector<uint32_t>{});
			MemoryArchive in(true, block, inPlace);
			CVornicZLIBArchiver zlib(&in);
			size_t made = 1;
			const size_t largest = LargestAllocationOf([&] { reader.read(zlib, made); });
			EXPECT_EQ(made, 0u) << reader.what << inPlace;
			EXPECT_LT(largest, stated / 16) << reader.what << inPlace << " stated " << stated;
		}
}

// A block whose compressed size is more than the bytes left in the stream is refused before its
// bytes are asked for, by every kind.
TEST(CompressedBlockLimits, ACompressedSizeBeyondTheBytesLeftIsRefusedBeforeAnyAllocation)
{
	MemoryArchive out(false);
	unsigned int c = 0x40000000u;
	unsigned int r = 0;
	out.ReadWrite(c);
	out.ReadWrite(r);
	std::vector<uint8_t> bytes = out.Bytes();
	bytes.resize(bytes.size() + 64, 0x78);
	for (const Reader& reader : kReaders)
		for (bool inPlace : {false, true})
		{
			MemoryArchive in(true, bytes, inPlace);
			CVornicZLIBArchiver zlib(&in);
			size_t made = 1;
			const size_t largest = LargestAllocationOf([&] { EXPECT_FALSE(reader.read(zlib, made)) << reader.what << inPlace; });
			EXPECT_LT(largest, size_t {1} << 20) << reader.what << inPlace;
		}
}

// A face of no corners fails the read, also between faces whose counts add up to the block.
TEST(CompressedBlockLimits, AFaceOfNoCornersFailsThePolygonRead)
{
	const std::vector<uint8_t> words(6 * 4, 0);
	for (bool inPlace : {false, true})
		{
			MemoryArchive in(true, Block(words, 1, static_cast<uint32_t>(words.size()), {3, 0, 3}), inPlace);
			std::vector<CVornic3DPolygon*> polygons;
			EXPECT_FALSE(CVornicZLIBArchiver(&in).ReadPolygonsFromArchive(polygons)) << inPlace;
			for (CVornic3DPolygon* p : polygons)
				delete p;
		}
}
