// Clipping planes: a plane takes a slot of the clipping collection, tells the objects marked "clip"
// and those it names which slot to test, publishes its place there every frame while shown, turns
// its slot off while hidden or in a render state, and gives the slot back when it goes; a shown
// plane cuts the clipped objects in the picture.

#include "../SceneNodes/NodeTestWorld.h"

#include "RendererTestScene.h"

#include "Components/BoxComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/DirectionalLight.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialParameterCollection.h"
#include "Materials/VornicBasicMaterial.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicClippingNode.h"

using namespace VornicNodeTests;

namespace
{
	class NodeClippingTest : public FNodeTest
	{
	protected:
		void SetUp() override
		{
			FNodeTest::SetUp();
			Manager = World->GameState->GetSceneManager();
			ASSERT_NE(Manager, nullptr);
			Manager->SetTheScene(Root);
		}

		float Slot(AVornicClippingNode* Plane, const TCHAR* Name) const
		{
			return UKismetMaterialLibrary::GetScalarParameterValue(Plane, Plane->ClippingMatParams, FName(*FString::Printf(TEXT("%s%d"), Name, Plane->GetClipIndex())));
		}
		FLinearColor SlotVector(AVornicClippingNode* Plane, const TCHAR* Name) const
		{
			return UKismetMaterialLibrary::GetVectorParameterValue(Plane, Plane->ClippingMatParams, FName(*FString::Printf(TEXT("%s%d"), Name, Plane->GetClipIndex())));
		}

		UVornicViewerSceneManager* Manager = nullptr;
	};
}

TEST_F(NodeClippingTest, APlaneClipsItsObjectsAndPublishesItselfWhileShown)
{
	AVornicTransformNode* Marked = Spawn(TEXT("Marked"), Root);
	Marked->SetNodeAttribute(TEXT("clip"), TEXT("1"));
	AVornicTransformNode* Named = Spawn(TEXT("Named"), Root);
	AVornicTransformNode* Other = Spawn(TEXT("Other"), Root);
	AVornicClippingNode* Plane = Spawn<AVornicClippingNode>(TEXT("Plane"), Root);
	ASSERT_NE(Plane->ClippingMatParams, nullptr);
	EXPECT_EQ(Plane->GetEntityType(), 6);
	EXPECT_EQ(Plane->GetClipIndex(), 0);
	ASSERT_NE(Plane->PlaneMeshComponent, nullptr);
	EXPECT_EQ(Plane->PlaneCornersComponents.Num(), 4);
	EXPECT_TRUE(Plane->BoxCollision->GetUnscaledBoxExtent().Equals(FVector(600, 600, 25)));
	// A key that resolves to nothing is skipped.
	Plane->SetClippableGUIDs({Named->GetEntityGuid(), FVornicGUID::Generate(UVornicData::MainPackageID), FVornicGUID()});
	Plane->FinalizeLoad();
	EXPECT_FALSE(Plane->AreClippablesSetUp());
	World->GameState->SceneStartDelegate.Broadcast();
	EXPECT_TRUE(Plane->AreClippablesSetUp());
	EXPECT_EQ(Marked->GetClippableForPlanes(), TArray<int32>({0}));
	EXPECT_EQ(Named->GetClippableForPlanes(), TArray<int32>({0}));
	EXPECT_TRUE(Other->GetClippableForPlanes().IsEmpty());

	Plane->SetNodeMobility(EComponentMobility::Movable);
	Plane->GetBaseComponent()->SetWorldTransform(FTransform(FQuat::Identity, FVector(10, 20, 30), FVector(200, 100, 1)));
	World->Tick();
	EXPECT_FLOAT_EQ(Slot(Plane, TEXT("EnableClipPlane")), 0.f);
	EXPECT_EQ(SlotVector(Plane, TEXT("PlanePosition")), FLinearColor(10, 20, 30, 1));
	EXPECT_EQ(SlotVector(Plane, TEXT("PlaneRight")), FLinearColor(0, 50, 0, 1));
	EXPECT_EQ(SlotVector(Plane, TEXT("PlaneUp")), FLinearColor(100, 0, 0, 1));
	EXPECT_EQ(SlotVector(Plane, TEXT("PlaneDirection")), FLinearColor(0, 0, 1, 1));
	// Corner 1 sits at centre + right + up.
	EXPECT_TRUE(Plane->PlaneCornersComponents[1]->GetComponentLocation().Equals(FVector(110, 70, 30), 1e-3));

	// Hidden: the slot is off and the box does not collide; shown again, both come back.
	Plane->SetVisibility(false, true);
	World->Tick();
	EXPECT_FLOAT_EQ(Slot(Plane, TEXT("EnableClipPlane")), 1.f);
	EXPECT_EQ(Plane->BoxCollision->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	Plane->SetVisibility(true, true);
	World->Tick();
	EXPECT_FLOAT_EQ(Slot(Plane, TEXT("EnableClipPlane")), 0.f);
	EXPECT_EQ(Plane->BoxCollision->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);

	// A hidden square keeps clipping.
	Plane->SetHidePlane(true);
	World->Tick();
	EXPECT_FALSE(Plane->PlaneMeshComponent->IsVisible());
	EXPECT_FALSE(Plane->PlaneCornersComponents[0]->IsVisible());
	EXPECT_FLOAT_EQ(Slot(Plane, TEXT("EnableClipPlane")), 0.f);

	// Going away turns the slot off and frees it for the next plane.
	UMaterialParameterCollection* Params = Plane->ClippingMatParams;
	Plane->Destroy();
	EXPECT_FLOAT_EQ(UKismetMaterialLibrary::GetScalarParameterValue(Root, Params, TEXT("EnableClipPlane0")), 1.f);
	AVornicClippingNode* Next = Spawn<AVornicClippingNode>(TEXT("Next"), Root);
	EXPECT_EQ(Next->GetClipIndex(), 0);
}

TEST_F(NodeClippingTest, EightSlotsThenNoneAndFreedSlotsKeepTheOthersNumbers)
{
	AVornicTransformNode* Marked = Spawn(TEXT("Marked"), Root);
	Marked->SetNodeAttribute(TEXT("clip"), TEXT("1"));
	TArray<AVornicClippingNode*> Planes;
	for (int32 i = 0; i < 9; ++i)
	{
		Planes.Add(Spawn<AVornicClippingNode>(*FString::Printf(TEXT("P%d"), i), Root));
	}
	for (int32 i = 0; i < 8; ++i)
	{
		EXPECT_EQ(Planes[i]->GetClipIndex(), i);
	}
	// No slot left: objects still hear -1 and nothing is published.
	EXPECT_EQ(Planes[8]->GetClipIndex(), INDEX_NONE);
	World->GameState->SceneStartDelegate.Broadcast();
	EXPECT_EQ(Marked->GetClippableForPlanes(), TArray<int32>({0, 1, 2, 3, 4, 5, 6, 7, INDEX_NONE}));
	EXPECT_EQ(Manager->RegisterClipNode(Planes[3]), 3);
	Manager->UnregisterClipNode(Planes[2]);
	EXPECT_EQ(Manager->RegisterClipNode(Planes[8]), 2);
	EXPECT_EQ(Manager->RegisterClipNode(Planes[7]), 7);
}

TEST_F(NodeClippingTest, ACopyClipsTheSameObjectsAndARenderStateHidesThePlane)
{
	AVornicTransformNode* Named = Spawn(TEXT("Named"), Root);
	AVornicClippingNode* Plane = Spawn<AVornicClippingNode>(TEXT("Plane"), Root);
	Plane->SetClippableGUIDs({Named->GetEntityGuid()});
	Plane->SetHidePlane(true);
	AVornicClippingNode* Copy = Cast<AVornicClippingNode>(Plane->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_TRUE(Copy->GetHidePlane());
	EXPECT_EQ(Copy->GetClippableGUIDs().Num(), 1);
	Copy->FinalizeLoad();
	EXPECT_TRUE(Copy->AreClippablesSetUp());
	EXPECT_TRUE(Named->GetClippableForPlanes().Contains(Copy->GetClipIndex()));

	World->GameState->SetRenderState(EVornicSceneRenderState(2), false);
	World->Tick();
	EXPECT_FALSE(Plane->GetRootComponent()->IsVisible());
	World->GameState->SetRenderState(EVornicSceneRenderState(-1), false);
	World->Tick();
	EXPECT_TRUE(Plane->GetRootComponent()->IsVisible());
}

TEST_F(NodeClippingTest, AShownPlaneCutsAwayThePartOfAClippedBoxItsDirectionPointsTo)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	UWorld* Scene = World->GetWorld();
	ADirectionalLight* Sun = Scene->SpawnActor<ADirectionalLight>(FVector(0, 0, 500), FRotator(-50, 30, 0));
	Sun->GetLightComponent()->SetIntensity(8.f);
	// A red box 200 units high standing on the ground, marked to be clipped.
	AVornic3DObjectNode* Box = Spawn<AVornic3DObjectNode>(TEXT("Box"), Root);
	MakeSolidBox(Box);
	UMaterialInterface* Default = Data->GetUnrealMaterial(TEXT("Default"));
	ASSERT_NE(Default, nullptr);
	UVornicBasicMaterial* Red = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, Default, Box);
	Red->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.8f, 0.02f, 0.02f));
	Box->SetBasicMaterial(0, Red);
	Box->SetNodeMobility(EComponentMobility::Movable);
	Box->GetBaseComponent()->SetWorldTransform(FTransform(FQuat::Identity, FVector(0, 0, 100), FVector(10)));
	Box->SetNodeAttribute(TEXT("clip"), TEXT("1"));
	// A plane through the box's middle, facing up, its square not drawn.
	AVornicClippingNode* Plane = Spawn<AVornicClippingNode>(TEXT("Plane"), Root);
	Plane->SetHidePlane(true);
	Plane->SetNodeMobility(EComponentMobility::Movable);
	Plane->GetBaseComponent()->SetWorldTransform(FTransform(FQuat::Identity, FVector(0, 0, 100)));
	World->GameState->SceneStartDelegate.Broadcast();
	ASSERT_EQ(Box->GetClippableForPlanes(), TArray<int32>({0}));
	World->Tick();

	const FIntPoint Size(160, 120);
	const auto Picture = [&](const TCHAR* Name) {
		FRenderedImage Image;
		const FVector Eye(-700, 0, 100);
		EXPECT_TRUE(GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(Scene, FSceneView::Make(Eye, FRotator::ZeroRotator, 60.f, Size), Size), Image));
		RendererTest::Dump(Image, Name);
		return Image;
	};
	const auto Reddish = [](const FLinearColor& C) { return C.R > 0.05f && C.R > 3.f * C.G && C.R > 3.f * C.B; };
	// The box spans the middle of the picture: its upper half above the horizon line, its lower below.
	const FRenderedImage Cut = Picture(TEXT("clipping_plane_cut"));
	EXPECT_LT(RendererTest::Fraction(Cut, 0.42f, 0.30f, 0.58f, 0.45f, Reddish), 0.05f) << "above the plane the box is cut away";
	EXPECT_GT(RendererTest::Fraction(Cut, 0.42f, 0.55f, 0.58f, 0.70f, Reddish), 0.9f) << "below it the box stays";

	// A hidden plane cuts nothing.
	Plane->SetVisibility(false, true);
	World->Tick();
	const FRenderedImage Whole = Picture(TEXT("clipping_plane_off"));
	EXPECT_GT(RendererTest::Fraction(Whole, 0.42f, 0.30f, 0.58f, 0.45f, Reddish), 0.9f);
	EXPECT_GT(RendererTest::Fraction(Whole, 0.42f, 0.55f, 0.58f, 0.70f, Reddish), 0.9f);
}
