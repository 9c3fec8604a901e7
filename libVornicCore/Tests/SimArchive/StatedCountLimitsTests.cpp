// Counts and lengths that a record states are checked against the bytes left before anything is
// allocated for them: a damaged record fails its read without asking for the memory it claims.

#include "../Foundation/MemoryArchive.h"
#include "LargestAllocation.h"

#include "Vornic3DPolygon.h"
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
} // namespace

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
