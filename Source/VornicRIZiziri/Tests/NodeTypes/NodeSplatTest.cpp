// Gaussian-splat nodes: a loaded cloud counts the splats its file held, whatever the document said;
// a failed load keeps what was asked for so that the scene can be written back.
#include "../SceneNodes/NodeTestWorld.h"

#include "SceneNodes/VornicGaussianSplatNode.h"
#include "Tests/ScratchFolder.h"
#include "Tests/SplatRowFile.h"
#include "VornicGaussianSplatComponent.h"

using namespace VornicNodeTests;

namespace
{
	class NodeSplat : public FNodeTest
	{
	protected:
		VornicTests::FScratchFolder Folder{"vornic-splat-node"};
	};
}

TEST_F(NodeSplat, ALoadedCloudCountsTheSplatsReadAndAFailedOneKeepsWhatWasAsked)
{
	AVornicGaussianSplatNode* Cloud = Spawn<AVornicGaussianSplatNode>(TEXT("Cloud"));
	ASSERT_NE(Cloud->SplatComponent, nullptr);
	EXPECT_EQ(Cloud->SplatComponent->GetName(), TEXT("GaussianSplats"));
	EXPECT_EQ(Cloud->SplatComponent->GetAttachParent(), Cloud->GetRootComponent());
	EXPECT_EQ(Cloud->GetNodeTypeInfo(), TEXT("SceneNode/GaussianSplat"));

	// The document said 12; the file holds 3.
	const FString Path = UTF8_TO_TCHAR(VornicTests::WriteSplatRow(Folder, "row.splat", 3).c_str());
	EXPECT_TRUE(Cloud->LoadSplatFile(Path, 12, true));
	EXPECT_EQ(Cloud->SplatCount, 3);
	EXPECT_EQ(Cloud->SplatFilePath, Path);
	EXPECT_TRUE(Cloud->bIs2DGS);

	struct FCase
	{
		const TCHAR* What;
		int64 Expected;
		int64 Kept;
	};
	const FCase Cases[] = {{TEXT("a count"), 40, 40}, {TEXT("a negative count"), -5, 0}};
	for (const FCase& Case : Cases)
	{
		AVornicGaussianSplatNode* Missing = Spawn<AVornicGaussianSplatNode>(Case.What);
		const FString Gone = UTF8_TO_TCHAR(Folder.Path("gone.splat").c_str());
		EXPECT_FALSE(Missing->LoadSplatFile(Gone, Case.Expected, false)) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(Missing->SplatFilePath, Gone);
		EXPECT_EQ(Missing->SplatCount, Case.Kept) << TCHAR_TO_UTF8(Case.What);
		EXPECT_FALSE(Missing->bIs2DGS);
	}
}
