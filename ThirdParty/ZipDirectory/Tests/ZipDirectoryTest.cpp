// The checked reading of a zip directory: where entries lie (behind a stub too, in the zip64 form
// too), directories whose entries share bytes refused in every layout, cut archives refused
// without a crash, and the inflation bound.
#include "ZipDirectory/CraftedZip.h"
#include "ZipDirectory/ZipDirectory.h"

#include <gtest/gtest.h>

using ZipDirectory::EResult;
using ZipDirectory::FDirectory;
using ZipDirectory::FEntry;

namespace
{
	EResult ReadString(const std::string& Bytes, FDirectory& Out)
	{
		return ZipDirectory::ReadBytes(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), Out);
	}

	std::string TwoEntries(bool bZip64)
	{
		ZipDirectoryTesting::FCraftedZip Zip;
		Zip.bZip64 = bZip64;
		Zip.Add("scene.vrsim", std::string(5000, 's'));
		Zip.Add("textures/wall.png", "stored bytes", false);
		return Zip.Bytes();
	}
}

TEST(ZipDirectory, EntriesAreFoundWhereTheZipLibraryReadsThemBehindAStubAndInTheZip64Form)
{
	// The zip library finds a zip64 end record only where its locator says, counted from the start
	// of the file: behind a stub such an archive reads as damaged, there and here.
	const std::string Stub(777, '#');
	for (const auto& [bZip64, Front] : {std::pair(false, std::string()), std::pair(false, Stub), std::pair(true, std::string())})
	{
		FDirectory Directory;
		ASSERT_EQ(ReadString(Front + TwoEntries(bZip64), Directory), EResult::Ok) << bZip64 << " " << Front.size();
		ASSERT_EQ(Directory.Entries.size(), 2u);
		const FEntry& Scene = Directory.Entries[0];
		const FEntry& Wall = Directory.Entries[1];
		EXPECT_EQ(Scene.Name, "scene.vrsim");
		EXPECT_EQ(Scene.Method, 8);
		EXPECT_EQ(Scene.UncompressedSize, 5000u);
		EXPECT_EQ(Scene.HeaderOffset, Front.size());
		EXPECT_EQ(Scene.DataOffset, Front.size() + 30 + Scene.Name.size());
		EXPECT_EQ(Wall.Name, "textures/wall.png");
		EXPECT_EQ(Wall.Method, 0);
		EXPECT_EQ(Wall.CompressedSize, 12u);
		EXPECT_EQ(Wall.HeaderOffset, Scene.DataOffset + Scene.CompressedSize);
		EXPECT_EQ(Directory.DirectoryOffset, Wall.DataOffset + 12);
	}
	FDirectory Directory;
	EXPECT_EQ(ReadString(Stub + TwoEntries(true), Directory), EResult::Damaged);
	EXPECT_EQ(ReadString(ZipDirectoryTesting::FCraftedZip().Bytes(), Directory), EResult::Ok);
	EXPECT_TRUE(Directory.Entries.empty());
}

// Three records of one deflated run: a few kilobytes that would unpack three times over.
TEST(ZipDirectory, ADirectoryWhoseEntriesShareTheirDataIsRefused)
{
	FDirectory Directory;
	const std::string Shared = ZipDirectoryTesting::SharedDataZip(8 * 1024 * 1024);
	EXPECT_LT(Shared.size(), 20000u);
	EXPECT_EQ(ReadString(Shared, Directory), EResult::SharedData);
	EXPECT_STREQ(ZipDirectory::Describe(EResult::SharedData), "its entries share their data");

	ZipDirectoryTesting::FCraftedZip Twice;
	const int Local = Twice.AddLocal("model.bin", "abc");
	Twice.List("model.bin", Local);
	Twice.List("model.bin", Local);
	EXPECT_EQ(ReadString(Twice.Bytes(), Directory), EResult::SharedData);
}

// Spans from each local header to the end of its data: touching is fine, any overlap is not, nor
// data that runs into the directory; a record whose local header is unread spans at least its
// header, its name and its data.
TEST(ZipDirectory, EntriesThatOverlapInAnyWayShareData)
{
	auto Entry = [](uint64_t Header, uint64_t Data, uint64_t Compressed) {
		FEntry E;
		E.Name = "n";
		E.HeaderOffset = Header;
		E.DataOffset = Data;
		E.CompressedSize = Compressed;
		return E;
	};
	struct FCase
	{
		const char* What;
		std::vector<FEntry> Entries;
		uint64_t DirectoryOffset;
		bool bShared;
	};
	const FCase Cases[] = {
		{"side by side", {Entry(0, 31, 69), Entry(100, 131, 19)}, 150, false},
		{"out of order", {Entry(100, 131, 19), Entry(0, 31, 69)}, 150, false},
		{"same header", {Entry(0, 31, 69), Entry(0, 31, 69)}, 150, true},
		{"data over the next header", {Entry(0, 31, 70), Entry(100, 131, 19)}, 150, true},
		{"nested", {Entry(0, 31, 119), Entry(100, 131, 19)}, 150, true},
		{"into the directory", {Entry(0, 31, 69), Entry(100, 131, 20)}, 150, true},
		{"unread header, fits", {Entry(0, 0, 69), Entry(100, 0, 19)}, 150, false},
		{"unread header, overlaps", {Entry(0, 0, 70), Entry(100, 0, 19)}, 150, true},
		{"size past the end of numbers", {Entry(0, 31, ~uint64_t(0) - 10)}, 150, true},
	};
	for (const FCase& Case : Cases)
	{
		FDirectory Directory;
		Directory.Entries = Case.Entries;
		Directory.DirectoryOffset = Case.DirectoryOffset;
		EXPECT_EQ(ZipDirectory::HasSharedData(Directory), Case.bShared) << Case.What;
	}
}

// Every cut of an archive, and every archive whose directory says more than it holds, is refused
// without reading past the bytes.
TEST(ZipDirectory, ACutOrOverstatedArchiveIsRefusedWithoutACrash)
{
	for (const bool bZip64 : {false, true})
	{
		const std::string Whole = TwoEntries(bZip64);
		for (size_t Length = 0; Length < Whole.size(); ++Length)
		{
			FDirectory Directory;
			EXPECT_NE(ReadString(Whole.substr(0, Length), Directory), EResult::Ok) << Length;
		}
		// The count and the directory's size, one at a time raised: in the end record, or in the
		// zip64 end record that then holds them.
		const size_t End = Whole.size() - 22 - (bZip64 ? 76 : 0);
		for (const size_t Field : bZip64 ? std::vector<size_t>{End + 24, End + 32, End + 40} : std::vector<size_t>{End + 8, End + 10, End + 12})
		{
			std::string Overstated = Whole;
			Overstated[Field + 1] = char(0x7F);
			FDirectory Directory;
			EXPECT_NE(ReadString(Overstated, Directory), EResult::Ok) << bZip64 << " " << Field;
		}
	}
	FDirectory Directory;
	EXPECT_EQ(ReadString("not an archive at all, and long enough", Directory), EResult::NotZip);
	EXPECT_EQ(ZipDirectory::ReadFile("/nonexistent/archive.zip", Directory), EResult::NotZip);
}

TEST(ZipDirectory, AnEntryMayInflateToItsRatioOrTheAllowanceWhicheverIsMore)
{
	EXPECT_EQ(ZipDirectory::MaxInflatedSize(0), ZipDirectory::InflateAllowanceBytes);
	EXPECT_EQ(ZipDirectory::MaxInflatedSize(100), ZipDirectory::InflateAllowanceBytes);
	EXPECT_EQ(ZipDirectory::MaxInflatedSize(1000000), 1000000u * ZipDirectory::MaxInflateRatio);
	EXPECT_EQ(ZipDirectory::MaxInflatedSize(~uint64_t(0) / 3), ~uint64_t(0));
}
