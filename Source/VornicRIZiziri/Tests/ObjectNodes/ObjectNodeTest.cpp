// Mesh nodes: the enter/leave collision box around section 0 with its responses, collision that
// follows the mesh's visibility, the translucent sections that join a highlight, and copies that copy
// or share the node's material.
#include "../Play/GeometryFixture.h"
#include "../Play/PlayTestWorld.h"

#include "Materials/Material.h"
#include "Data/VornicData.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Components/VornicEnterLeaveBoxComponent.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "System/VornicViewerGameState.h"

using namespace VornicPlayTests;

namespace
{
	// Fixture for the node tests. Google Test builds a new one for each test, so no node, material
	// or scene setting carries over, and a test can switch off highlighting without restoring it.
	class ObjectNodeTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			World->MakeMainDocument();
		}

		// Spawns a named, movable node with one box as section 0. Min and Max are local, and no
		// location is set, so they are world coordinates here as well; the defaults give a cube
		// from -1 to 1.
		AVornic3DObjectNode* Node(const TCHAR* Name, const FVector& Min = FVector(-1), const FVector& Max = FVector(1))
		{
			AVornic3DObjectNode* N = World->GetWorld()->SpawnActor<AVornic3DObjectNode>();
			N->SetNodeName(Name);
			N->SetNodeMobility(EComponentMobility::Movable);
			N->SetGeometryWithoutUpdate(0, MakeBoxGeometry(Min, Max));
			// The line before only stores the section. This rebuild runs at once, so callers can
			// check bounds and collision without stepping frames.
			N->GetStaticMeshComponent()->UpdateMeshComp();
			return N;
		}

		// Owns the world the tests' raw node pointers live in, so those pointers must not outlive
		// the fixture.
		std::unique_ptr<FPlayWorld> World;
	};
}

// The result depends on the channel and the given response together. GameTraceChannel6 shows it:
// Block becomes Ignore, but Overlap stays Overlap. Camera and WorldDynamic keep what they were
// given.
TEST(ObjectNodeUnits, TheBoxResponseTable)
{
	struct FCase
	{
		ECollisionChannel Channel;
		ECollisionResponse Given;
		ECollisionResponse Expected;
	};
	const FCase Cases[] = {
		{ECC_Pawn, ECR_Block, ECR_Ignore},
		{ECC_Visibility, ECR_Block, ECR_Ignore},
		{ECC_GameTraceChannel1, ECR_Overlap, ECR_Ignore},
		{ECC_WorldStatic, ECR_Block, ECR_Overlap},
		{ECC_GameTraceChannel2, ECR_Block, ECR_Overlap},
		{ECC_GameTraceChannel6, ECR_Block, ECR_Ignore},
		{ECC_GameTraceChannel6, ECR_Overlap, ECR_Overlap},
		{ECC_Camera, ECR_Block, ECR_Block},
		{ECC_WorldDynamic, ECR_Ignore, ECR_Ignore},
	};
	for (const FCase& Case : Cases)
	{
		// The message prints channel and response as numbers, because all rows fail on this same
		// line.
		EXPECT_EQ(AVornic3DObjectNode::GetBoxCollisionResponse(Case.Channel, Case.Given), Case.Expected) << int(Case.Channel) << " " << int(Case.Given);
	}
}

TEST_F(ObjectNodeTest, TheCollisionBoxWrapsSectionZeroAndFollowsTheMeshsVisibility)
{
	// Without sections there is no box.
	AVornic3DObjectNode* Empty = World->GetWorld()->SpawnActor<AVornic3DObjectNode>();
	Empty->Setup3DNodeCollision();
	EXPECT_FALSE(Empty->Is3DNodeCollisionSetup());

	// Minimum and maximum height are both 5, so the box has no thickness of its own. The 40 by 20
	// floor gives half extents of 20 and 10, and a centre at (20, 10, 5).
	AVornic3DObjectNode* Floor = Node(TEXT("Floor"), FVector(0, 0, 5), FVector(40, 20, 5));
	Floor->Setup3DNodeCollision();
	UVornicEnterLeaveBoxComponent* Box = Cast<UVornicEnterLeaveBoxComponent>(Floor->GetCollisionComponent());
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Box->GetName(), TEXT("Floor_CollisionBox"));
	// A flat geometry is 0.001 thick; the box sits on the geometry's centre.
	EXPECT_TRUE(Box->GetUnscaledBoxExtent().Equals(FVector(20, 10, 0.001), 1e-9));
	EXPECT_TRUE(Box->GetRelativeLocation().Equals(FVector(20, 10, 5), 1e-9));
	EXPECT_EQ(Box->GetCollisionObjectType(), ECC_WorldDynamic);
	EXPECT_EQ(Box->GetCollisionResponseToChannel(ECC_Pawn), ECR_Ignore);
	EXPECT_EQ(Box->GetCollisionResponseToChannel(ECC_PhysicsBody), ECR_Overlap);
	EXPECT_EQ(Box->GetCollisionResponseToChannel(ECC_GameTraceChannel6), ECR_Ignore);
	EXPECT_EQ(Box->GetCollisionResponseToChannel(ECC_Camera), ECR_Block);
	// The table changes the box only: for the same channel the mesh still blocks while its box
	// overlaps.
	EXPECT_EQ(Floor->GetStaticMeshComponent()->GetCollisionResponseToChannel(ECC_PhysicsBody), ECR_Block);
	// A second set-up keeps the box.
	Floor->Setup3DNodeCollision();
	EXPECT_EQ(Floor->GetCollisionComponent(), Box);

	// Responses reach the box through its table.
	Floor->SetCollisionResponse(ECC_WorldStatic, ECR_Block);
	EXPECT_EQ(Box->GetCollisionResponseToChannel(ECC_WorldStatic), ECR_Overlap);
	EXPECT_EQ(Floor->GetStaticMeshComponent()->GetCollisionResponseToChannel(ECC_WorldStatic), ECR_Block);

	// Hidden, nothing collides; shown again, both take the node's remembered mode.
	Floor->SetCollisionEnabled_Internal(ECollisionEnabled::QueryOnly, true);
	Floor->GetStaticMeshComponent()->SetVisibility(false);
	EXPECT_EQ(Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	EXPECT_EQ(Floor->GetStaticMeshComponent()->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	Floor->GetStaticMeshComponent()->SetVisibility(true);
	EXPECT_EQ(Box->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
	EXPECT_EQ(Floor->GetStaticMeshComponent()->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);

	// Boxes of touching nodes overlap; hiding one mesh ends its box's overlaps.
	AVornic3DObjectNode* Left = Node(TEXT("Left"));
	// Left spans -1 to 1 and Right 0 to 2, so on each axis they share the stretch from 0 to 1.
	AVornic3DObjectNode* Right = Node(TEXT("Right"), FVector(0), FVector(2));
	Left->Setup3DNodeCollision();
	Right->Setup3DNodeCollision();
	UPrimitiveComponent* LeftBox = Left->GetCollisionComponent();
	// No frame is stepped here, so the overlap list is refreshed by hand.
	LeftBox->UpdateOverlaps();
	// Without this overlap first, the check after hiding would pass even if hiding did nothing. No
	// refresh follows the hiding, which must end the overlap by itself.
	ASSERT_TRUE(LeftBox->IsOverlappingComponent(Right->GetCollisionComponent()));
	Left->GetStaticMeshComponent()->SetVisibility(false);
	EXPECT_FALSE(LeftBox->IsOverlappingComponent(Right->GetCollisionComponent()));
}

TEST_F(ObjectNodeTest, HighlightsOutlineBothMeshesAndCopiesCopyOrShareTheMaterial)
{
	AVornic3DObjectNode* Cube = Node(TEXT("Cube"));
	// A stencil value above zero turns the outline on for both components; zero turns it off
	// again.
	Cube->SetNodeHighlight(5, false, false);
	EXPECT_TRUE(Cube->GetStaticMeshComponent()->bRenderCustomDepth);
	EXPECT_EQ(Cube->GetStaticMeshComponent()->CustomDepthStencilValue, 5);
	EXPECT_TRUE(Cube->GetTranslucentMeshComponent()->bRenderCustomDepth);
	// An opaque section has nothing for the translucent component.
	EXPECT_EQ(Cube->GetTranslucentMeshComponent()->GetNumMeshSections(), 0);
	Cube->SetNodeHighlight(0, false, false);
	EXPECT_FALSE(Cube->GetStaticMeshComponent()->bRenderCustomDepth);
	EXPECT_FALSE(Cube->GetTranslucentMeshComponent()->bRenderCustomDepth);
	// The translucent component is never drawn on its own.
	EXPECT_FALSE(Cube->GetTranslucentMeshComponent()->bRenderInMainPass);

	AVornicMaterial* Material = World->GetWorld()->SpawnActor<AVornicMaterial>();
	Material->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Cube->SetMaterial(Material);
	AVornic3DObjectNode* Copy = Cast<AVornic3DObjectNode>(Cube->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetNumGeometries(), 1);
	EXPECT_NE(Copy->GetMaterial(), nullptr);
	// The copy has a material object of its own, while the instance below points at the very same
	// one.
	EXPECT_NE(Copy->GetMaterial(), Material);
	AVornic3DObjectNode* Instance = Cast<AVornic3DObjectNode>(Cube->InstanceNode(false));
	ASSERT_NE(Instance, nullptr);
	EXPECT_EQ(Instance->GetMaterial(), Material);
	EXPECT_EQ(Cube->GetNodeTypeInfo(), TEXT("SceneNode/3DObject"));

	// A node that ends leaves its material's users.
	Instance->Destroy();
	// A destroyed actor stays in memory until garbage collection, so the pointer can still be read
	// here.
	EXPECT_EQ(Instance->GetMaterial(), nullptr);
}

TEST_F(ObjectNodeTest, TranslucentSectionsJoinAHighlightThatTheSceneCanSwitchOff)
{
	AVornic3DObjectNode* Glass = Node(TEXT("Glass"));
	UVornicStaticMeshComponent* Mesh = Glass->GetStaticMeshComponent();
	UVornicStaticMeshComponent* Outline = Glass->GetTranslucentMeshComponent();
	ASSERT_TRUE(Glass->SetGeometry(1, MakeBoxGeometry(FVector(2), FVector(3)), true));
	UMaterial* Translucent = NewObject<UMaterial>();
	Translucent->BlendMode = BLEND_Translucent;
	// Only section 1 becomes translucent; section 0 keeps its opaque material and so stays out of
	// the outline component.
	Mesh->SetMaterial(1, Translucent);

	// Only the translucent section is outlined, and it never collides.
	Glass->SetNodeHighlight(5, false, false);
	ASSERT_EQ(Outline->GetNumMeshSections(), 1);
	// The outline component numbers its sections from zero: its section 0 is the node's section 1,
	// with the same geometry object.
	EXPECT_EQ(Outline->GetSectionGeometry(0), Glass->GetGeometry(1));
	EXPECT_FALSE(Outline->GetMeshSection(0)->bEnableCollision);
	Glass->SetNodeHighlight(0, false, false);
	// Clearing empties the list, so repeated highlights do not pile up sections.
	EXPECT_EQ(Outline->GetNumMeshSections(), 0);

	// With highlighting off for the scene a highlight shows nowhere; the glow still does.
	World->GameState->SceneRenderInfo.bEnableHighlight = false;
	Glass->SetNodeHighlight(5, false, false);
	EXPECT_FALSE(Mesh->bRenderCustomDepth);
	EXPECT_FALSE(Outline->bRenderCustomDepth);
	// The highlight request is cleared first, so the custom depth seen below can come only from
	// the glow.
	Glass->SetNodeHighlight(0, false, false);
	Glass->SetGlowing_Internal(true);
	for (const UVornicStaticMeshComponent* Component : {Mesh, Outline})
	{
		EXPECT_TRUE(Component->bRenderCustomDepth) << TCHAR_TO_UTF8(*Component->GetName());
		EXPECT_EQ(Component->CustomDepthStencilValue, 68) << TCHAR_TO_UTF8(*Component->GetName());
	}
}
