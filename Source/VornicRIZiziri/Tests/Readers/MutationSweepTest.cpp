// Damaged documents: every truncation and a flip of every byte of each fixture is read to its end
// without a crash (run under the address and undefined-behaviour sanitizers too), and a read that
// fails leaves nothing unfinished behind in the queue.
#include "ReaderTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace ReaderTest;

namespace
{
enum class EMutation
{
	Truncate,
	Flip,
};

// Each test takes every Parts-th length or byte, from its own offset, so that the sweep runs in
// parallel parts.
constexpr int Parts = 4;

class MutationSweep : public ::testing::TestWithParam<std::tuple<const char*, EMutation, int>>
{
};

void ReadMutated(const FTempDir& Folder, const std::string& Bytes)
{
	WriteBytes(Folder.Path / "mutated.vrsim", Bytes);
	const FRead Read = ReadDocument(Folder.File("mutated.vrsim"));
	for (const FVornicLoadedDataPtr& Record : Read.Records)
	{
		ASSERT_TRUE(Record.IsValid());
	}
}
} // namespace

TEST_P(MutationSweep, NeverCrashes)
{
	const auto [Fixture, Mutation, Part] = GetParam();
	FTempDir Folder;
	ASSERT_TRUE(EncodeFixture(Fixture, Folder.Path / "whole.vrsim"));
	const std::string Whole = ReadBytes(Folder.Path / "whole.vrsim");
	ASSERT_GT(Whole.size(), 100u);
	if (Mutation == EMutation::Truncate)
	{
		for (size_t Length = size_t(Part); Length < Whole.size(); Length += Parts)
		{
			ReadMutated(Folder, Whole.substr(0, Length));
		}
		return;
	}
	std::string Altered = Whole;
	for (size_t Byte = size_t(Part); Byte < Altered.size(); Byte += Parts)
	{
		Altered[Byte] = char(Altered[Byte] ^ 0xff);
		ReadMutated(Folder, Altered);
		Altered[Byte] = Whole[Byte];
	}
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MutationSweep,
	::testing::Combine(::testing::Values("scene.txtpb", "logic.txtpb"), ::testing::Values(EMutation::Truncate, EMutation::Flip),
		::testing::Range(0, Parts)),
	[](const ::testing::TestParamInfo<MutationSweep::ParamType>& Info)
	{
		std::string Name = std::get<0>(Info.param);
		Name = Name.substr(0, Name.find('.'));
		return Name + (std::get<1>(Info.param) == EMutation::Truncate ? "Truncations" : "Flips") + std::to_string(std::get<2>(Info.param));
	});
