// The sample scene with keys of the wrong kind, built in the viewer's world: every key site of the
// sample package's document (a node's transform, tables, material, parent and light, each table's
// and node's own key) is set to a key of each other kind in turn, and the document is read into a
// fresh world as the viewer opens a scene. No read crashes (the sanitizer presets run this too);
// each one ends, reporting its failure or building what it can.
#include "LoadingTestWorld.h"

#include "../Readers/KeySwapKit.h"
#include "../Readers/ReaderTestKit.h"
#include "Data/VornicData.h"
#include "Document.pb.h"
#include "EngineUtils.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicZipInside.h"

#include <gtest/gtest.h>

using namespace VornicLoadingTests;

namespace
{
namespace fs = std::filesystem;

// Sixteen parts keep each test well inside its time limit under the sanitizers.
constexpr int Parts = 16;

FString Str(const fs::path& Path) { return FString(UTF8_TO_TCHAR(Path.string().c_str())); }

class SampleKeySwap : public ::testing::TestWithParam<int>
{
protected:
	void SetUp() override
	{
		UVornicData::MainPackageID = 0;
		UsePrivateFolders();
	}
	void TearDown() override { FVornicVRPackageManager::Get().MainDocumentPath.Reset(); }
	ReaderTest::FTempDir Folder;
};
} // namespace

TEST_P(SampleKeySwap, EverySiteWithAKeyOfEachOtherKindIsReadIntoAWorldWithoutACrash)
{
#ifndef VORNIC_SAMPLE_PACKAGE
	GTEST_SKIP() << "the sample package is built only with assimp-testmodels";
#else
	ASSERT_TRUE(FVornicZipInside::Extract(Str(VORNIC_SAMPLE_PACKAGE), Folder.Str()));
	fs::path Original;
	for (const fs::directory_entry& Entry : fs::directory_iterator(Folder.Path))
	{
		Original = Entry.path().extension() == ".vrsim" ? Entry.path() : Original;
	}
	ASSERT_FALSE(Original.empty());
	VornicProtoBuf::Document Document;
	ASSERT_TRUE(Document.ParseFromString(ReaderTest::ReadBytes(Original)));
	const KeySwap::FDocumentKeys Keys(Document);
	const std::vector<KeySwap::FSwap> Swaps = KeySwap::SwapPerSiteAndKind(Keys);
	// Nodes, transforms, three kinds of tables, texture coordinates, materials and lights.
	ASSERT_GE(Swaps.size(), 60u);
	// Written beside the original, so that the mesh files and textures are found as for the original.
	const fs::path Swapped = Original.parent_path() / ("swapped" + Original.extension().string());
	int32 Built = 0;
	for (size_t Index = size_t(GetParam()); Index < Swaps.size(); Index += Parts)
	{
		const KeySwap::FSwap& Swap = Swaps[Index];
		const std::string Was = Keys.Get(*Swap.Field);
		Keys.Set(*Swap.Field, Swap.Key);
		ReaderTest::WriteBytes(Swapped, Document.SerializeAsString());
		Keys.Set(*Swap.Field, Was);
		FReadReport Report;
		{
			FLoadingWorld World;
			EXPECT_TRUE(World.ReadScene(Str(Swapped), Report)) << Swap.Describe(Keys);
			int32 Nodes = 0;
			for (TActorIterator<AVornicTransformNode> It(World.GetWorld()); It; ++It)
			{
				++Nodes;
			}
			// More than the document node: the read built the scene around the wrong key.
			Built += Report.NumFinished == 1 && Nodes > 1 ? 1 : 0;
		}
		EXPECT_EQ(Report.NumFinished + Report.NumFailed, 1) << Swap.Describe(Keys);
	}
	// A wrong key costs what it names, not the scene.
	EXPECT_GT(Built, 0);
#endif
}

INSTANTIATE_TEST_SUITE_P(Parts, SampleKeySwap, ::testing::Range(0, Parts));
