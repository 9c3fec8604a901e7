// Counts and lengths that a record states are checked against the bytes left before anything is
// allocated for them: a damaged record fails its read without asking for the memory it claims.

#include "../Foundation/MemoryArchive.h"
#include "LargestAllocation.h"

#include "Vornic3DPolygon.h"
#include "Vornic3DVertex.h"
#include "VornicArchivableFactory.h"
#include "VornicColor.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicID.h"
#include "VornicLinePath.h"
#include "VornicReadArchive.h"
#include "VornicString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{
// A stated count of 2^30 followed by a few bytes.
std::vector<uint8_t> LyingCount()
{
	std::vector<uint8_t> bytes = {0x00, 0x00, 0x00, 0x40};
	bytes.resize(bytes.size() + 64, 0x11);
	return bytes;
}

// The largest allocation while a vector of T reads a count of 2^20 elements followed by 2^20
// bytes: a byte for each element, far fewer than each of these elements takes.
template <typename T>
size_t LargestAllocationReadingAShortVector()
{
	std::vector<uint8_t> bytes = {0x00, 0x00, 0x10, 0x00};
	bytes.resize(bytes.size() + (size_t {1} << 20), 0x11);
	MemoryArchive in(true, bytes);
	std::vector<T> values;
	VornicTest::ResetLargestAllocation();
	EXPECT_FALSE(in.PerformReadWrite(values));
	return VornicTest::LargestAllocation();
}
} // namespace

// A vector's count is held to the bytes its elements take at the least, not to one byte each:
// elements of many bytes cannot claim memory many times the file's size.
TEST(StatedCountLimits, AVectorStatingMoreElementsThanTheBytesLeftHoldFailsWithoutAllocatingThem)
{
	EXPECT_LT(LargestAllocationReadingAShortVector<CVornic3DVertex>(), size_t {1} << 20);
	EXPECT_LT(LargestAllocationReadingAShortVector<CVornicNormal>(), size_t {1} << 20);
	EXPECT_LT(LargestAllocationReadingAShortVector<CVornicID>(), size_t {1} << 20);
	EXPECT_LT((LargestAllocationReadingAShortVector<std::pair<double, CVornicColor>>()), size_t {1} << 20);
	EXPECT_LT(LargestAllocationReadingAShortVector<int>(), size_t {1} << 20);
}

TEST(StatedCountLimits, APolygonStatingMoreCornersThanTheBytesLeftFailsWithoutAllocatingThem)
{
	MemoryArchive in(true, LyingCount());
	CVornic3DPolygon polygon;
	VornicTest::ResetLargestAllocation();
	EXPECT_FALSE(polygon.ReadFromArchive(&in));
	EXPECT_LT(VornicTest::LargestAllocation(), size_t {1} << 20);
}

TEST(StatedCountLimits, AStringLongerThanTheFileLeftFailsWithoutAllocatingIt)
{
	const std::string path = (std::filesystem::temp_directory_path() / ("vornic-lying-string-" + std::to_string(::getpid()))).string();
	{
		const std::vector<uint8_t> bytes = LyingCount();
		std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	}
	{
		CVornicReadArchive in{CVornicString(path.c_str())};
		CVornicString text;
		VornicTest::ResetLargestAllocation();
		EXPECT_FALSE(in.ReadWrite(text));
		EXPECT_LT(VornicTest::LargestAllocation(), size_t {1} << 20);
	}
	std::filesystem::remove(path);
}

// The legacy B-spline record's control points take 48 bytes each: a count the bytes left could hold
// at one byte each, but not at 48, fails before the points are allocated.
TEST(StatedCountLimits, ALegacyBsplineStatingMoreControlPointsThanTheBytesLeftHoldFailsWithoutAllocatingThem)
{
	registerCoreArchivable();
	CVornicDocument* document = CVornicDocument::Create(true);
	CVornicBSpline* written = CVornicBSpline::Create(document);
	written->BasicPath()->SetControlPoints({}, false);
	MemoryArchive out(false);
	out.SetVersion(10100);
	ASSERT_TRUE(written->ArchiveReadWrite(out));
	// The record ends in the count (4 bytes) and the closed flag: state 2^20 points, then give the
	// 2^20 bytes of 21845 points.
	std::vector<uint8_t> bytes = out.Bytes();
	ASSERT_GE(bytes.size(), 5u);
	bytes.resize(bytes.size() - 5);
	const std::vector<uint8_t> count = {0x00, 0x00, 0x10, 0x00};
	bytes.insert(bytes.end(), count.begin(), count.end());
	bytes.resize(bytes.size() + (size_t {1} << 20), 0x00);
	MemoryArchive in(true, bytes);
	in.SetVersion(10100);
	CVornicBSpline* read = CVornicBSpline::Create(document);
	VornicTest::ResetLargestAllocation();
	EXPECT_FALSE(read->ArchiveReadWrite(in));
	EXPECT_LT(VornicTest::LargestAllocation(), size_t {1} << 21);
	EXPECT_EQ(read->ControlPointsCount(), 0u);
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(document);
}
