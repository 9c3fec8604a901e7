// The viewer's static mesh component and its render proxy: bounds from shared document geometry,
// the three collision bodies (document shapes, a physics node's box, the triangles), queries after
// cooking, highlight and visibility, levels of detail, render states and detail culling.
#include "Async/TaskGraphInterfaces.h"
#include "../Play/GeometryFixture.h"
#include "../Play/PlayTestWorld.h"

#include "CollisionQueryParams.h"
#include "Data/VornicPhysicsCollisionTable.h"
#include "HAL/IConsoleManager.h"
#include "Materials/Material.h"
#include "Materials/VornicMaterial.h"
#include "PhysicsEngine/BodySetup.h"
#include "PhysicsEngine/PhysicsSettings.h"
#include "SceneNodes/Components/VornicHighlightOutline.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Components/VornicStaticMeshSceneProxy.h"
#include "Characters/VornicCommonCharacter.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneRendering.h"
#include "Tests/GameThreadPump.h"

using namespace VornicPlayTests;

namespace
{
	class StaticMeshComponentTest : public testing::Test
	{
	protected:
		void SetUp() override { World = std::make_unique<FPlayWorld>(); }
		void TearDown() override
		{
			for (const auto& [Name, Default] : {std::pair{TEXT("vornic.DetailCulling.ScreenSize"), TEXT("0")}, std::pair{TEXT("vornic.DetailCulling.LODScale"), TEXT("1")}})
			{
				if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
				{
					Variable->Set(Default);
				}
			}
			World->GameState->SetRenderState(EVornicSceneRenderState::Normal, false);
		}

		template <class T>
		T* SpawnNode(const FVector& Location = FVector::ZeroVector)
		{
			T* Node = World->GetWorld()->SpawnActor<T>();
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetActorLocation(Location);
			return Node;
		}
		// Rebuilds asynchronously and steps frames until the cooking has answered.
		bool RebuildAsync(UVornicStaticMeshComponent* Mesh)
		{
			bool bDone = false;
			Mesh->UpdateMeshCompAsync(FSimpleDelegate::CreateLambda([&bDone] { bDone = true; }));
			// Work done on other threads answers through the game-thread queue.
			VornicTests::RunFramesUntil([&bDone] { return bDone; }, [&] {
				FGameThreadQueue::WaitForWork(0.01);
				World->Tick();
			});
			return bDone;
		}
		static TArray<FMeshBatch> Draw(FPrimitiveSceneProxy& Proxy, const FVector& ViewLocation, bool bCapture = false)
		{
			FSceneView View;
			View.ViewLocation = ViewLocation;
			FSceneViewFamily Family;
			Family.bIsSceneCapture = bCapture;
			FMeshElementCollector Collector(1);
			Proxy.GetDynamicMeshElements({&View}, Family, 1u, Collector);
			return Collector.GetBatches(0);
		}
		static void SetVariable(const TCHAR* Name, const TCHAR* Value)
		{
			IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
			ASSERT_NE(Variable, nullptr) << TCHAR_TO_UTF8(Name);
			Variable->Set(Value);
		}

		std::unique_ptr<FPlayWorld> World;
	};
}

TEST_F(StaticMeshComponentTest, BoundsCoverEverySectionAndQueriesHitTheCookedTriangles)
{
	AVornic3DObjectNode* Node = SpawnNode<AVornic3DObjectNode>(FVector(1000, 0, 0));
	UVornicStaticMeshComponent* Mesh = Node->GetStaticMeshComponent();
	ASSERT_NE(Mesh, nullptr);
	EXPECT_EQ(Mesh->LocalBounds.SphereRadius, 0.0) << "no sections, no bounds";
	ASSERT_TRUE(Mesh->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(FVector(-10), FVector(10))));
	ASSERT_TRUE(Mesh->CreateMeshSectionWithoutUpate(2, MakeBoxGeometry(FVector(20, -5, -5), FVector(40, 5, 5))));
	EXPECT_FALSE(Mesh->CreateMeshSection(3, MakeShared<FVornicGeometry>(), true)) << "an empty geometry is refused";
	ASSERT_TRUE(RebuildAsync(Mesh));

	EXPECT_EQ(Mesh->LocalBounds.Origin, FVector(15, 0, 0));
	EXPECT_EQ(Mesh->LocalBounds.BoxExtent, FVector(25, 10, 10));
	EXPECT_NEAR(Mesh->LocalBounds.SphereRadius, FVector(25, 10, 10).Size(), 1e-9);
	EXPECT_TRUE(Mesh->bUseComplexAsSimpleCollision) << "a mesh without document shapes collides with its triangles";

	// Both sections collide where the node stands; the gap between them does not.
	FHitResult Hit;
	FCollisionQueryParams Params;
	Params.bTraceComplex = true;
	EXPECT_TRUE(World->GetWorld()->LineTraceSingleByChannel(Hit, FVector(1000, 0, 500), FVector(1000, 0, -500), ECC_Visibility, Params));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 10.0, 1e-3);
	EXPECT_TRUE(World->GetWorld()->LineTraceSingleByChannel(Hit, FVector(1030, 0, 500), FVector(1030, 0, -500), ECC_Visibility, Params));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 5.0, 1e-3);
	EXPECT_FALSE(World->GetWorld()->LineTraceSingleByChannel(Hit, FVector(1015, 0, 500), FVector(1015, 0, -500), ECC_Visibility, Params));

	// The immediate rebuild collides at once.
	AVornic3DObjectNode* Now = SpawnNode<AVornic3DObjectNode>(FVector(-1000, 0, 0));
	ASSERT_TRUE(Now->SetGeometry(0, MakeBoxGeometry(FVector(-10), FVector(10)), true));
	EXPECT_TRUE(World->GetWorld()->LineTraceSingleByChannel(Hit, FVector(-1000, 0, 500), FVector(-1000, 0, -500), ECC_Visibility, Params));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 10.0, 1e-3);
}

// The world's collision index keeps a mesh's box from its own body, which says when it is cooked
// again: queries meet what each rebuild made (grown past the old box, moved, on another thread),
// and a copy sharing its source's body meets what the source's rebuild made too.
TEST_F(StaticMeshComponentTest, QueriesMeetWhatEachRebuildMadeAndACopyFollowsItsSourcesBody)
{
	UWorld* Game = World->GetWorld();
	FCollisionQueryParams Params;
	Params.bTraceComplex = true;
	const auto TopAt = [&](const FVector& Where, double& OutZ)
	{
		FHitResult Hit;
		const bool bHit = Game->LineTraceSingleByChannel(Hit, Where + FVector(0, 0, 500), Where - FVector(0, 0, 500), ECC_Visibility, Params);
		OutZ = Hit.ImpactPoint.Z;
		return bHit;
	};
	AVornic3DObjectNode* Node = SpawnNode<AVornic3DObjectNode>(FVector(1000, 0, 0));
	UVornicStaticMeshComponent* Mesh = Node->GetStaticMeshComponent();
	ASSERT_TRUE(Mesh->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(FVector(-10), FVector(10))));
	ASSERT_TRUE(RebuildAsync(Mesh));
	double Z = 0.0;
	ASSERT_TRUE(TopAt(FVector(1000, 0, 0), Z));
	EXPECT_NEAR(Z, 10.0, 1e-3);
	EXPECT_FALSE(TopAt(FVector(1070, 0, 0), Z));

	// Rebuilt wider and taller, at once and then on the cooking thread.
	ASSERT_TRUE(Mesh->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(FVector(-80, -10, -10), FVector(80, 10, 60))));
	Mesh->UpdateMeshComp();
	ASSERT_TRUE(TopAt(FVector(1070, 0, 0), Z));
	EXPECT_NEAR(Z, 60.0, 1e-3);
	ASSERT_TRUE(Mesh->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(FVector(150, -10, -10), FVector(170, 10, 90))));
	ASSERT_TRUE(RebuildAsync(Mesh));
	EXPECT_FALSE(TopAt(FVector(1070, 0, 0), Z));
	ASSERT_TRUE(TopAt(FVector(1160, 0, 0), Z));
	EXPECT_NEAR(Z, 90.0, 1e-3);

	// A copy elsewhere shares the body: the source's next rebuild reaches both places.
	AVornic3DObjectNode* Copy = SpawnNode<AVornic3DObjectNode>(FVector(-1000, 0, 0));
	Copy->GetStaticMeshComponent()->CopyMeshFrom(Mesh);
	ASSERT_TRUE(TopAt(FVector(-840, 0, 0), Z));
	EXPECT_NEAR(Z, 90.0, 1e-3);
	ASSERT_TRUE(Mesh->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(FVector(-300, -10, -10), FVector(-280, 10, 40))));
	ASSERT_TRUE(RebuildAsync(Mesh));
	for (const double X : {710.0, -1290.0})
	{
		ASSERT_TRUE(TopAt(FVector(X, 0, 0), Z)) << X;
		EXPECT_NEAR(Z, 40.0, 1e-3) << X;
	}
	EXPECT_FALSE(TopAt(FVector(-840, 0, 0), Z));
}

// A node whose mesh has no section yet is still bounded by that mesh: the box of its place, alone
// or joined with what hangs below it.
TEST_F(StaticMeshComponentTest, AMeshWithoutSectionsStillBoundsItsNode)
{
	AVornic3DObjectNode* Node = SpawnNode<AVornic3DObjectNode>(FVector(1000, 0, 0));
	UVornicStaticMeshComponent* Mesh = Node->GetStaticMeshComponent();
	ASSERT_EQ(Mesh->GetNumMeshSections(), 0);
	EXPECT_EQ(Node->GetValidBoundComponent(), Mesh);
	const FBox Alone = Node->GetOverallBoundingBox();
	ASSERT_TRUE(Alone.IsValid);
	EXPECT_TRUE(Alone.Equals(FBox(FVector(1000, 0, 0), FVector(1000, 0, 0)), 1e-9)) << TCHAR_TO_UTF8(*Alone.ToString());
	// Its build answers once, on a later tick like any other, never inside the call.
	int32 Built = 0;
	Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&Built] { ++Built; }));
	EXPECT_EQ(Built, 0);
	VornicTests::RunFramesUntil([&Built] { return Built != 0; }, [&] {
		FGameThreadQueue::WaitForWork(0.01);
		World->Tick();
	});
	EXPECT_EQ(Built, 1);

	AVornic3DObjectNode* Child = SpawnNode<AVornic3DObjectNode>(FVector(1000, 0, 0));
	ASSERT_TRUE(Child->SetGeometry(0, MakeBoxGeometry(FVector(50, -10, -10), FVector(70, 10, 10)), true));
	Child->SetParent_Internal(Node, FAttachmentTransformRules::KeepWorldTransform);
	const FBox Joined = Node->GetOverallBoundingBox();
	EXPECT_TRUE(Joined.Equals(FBox(FVector(1000, -10, -10), FVector(1070, 10, 10)), 1e-6)) << TCHAR_TO_UTF8(*Joined.ToString());
}

TEST_F(StaticMeshComponentTest, SectionsGrowAreReplacedAndCopiedKeepingTheirLevelsOfDetail)
{
	UVornicStaticMeshComponent* Mesh = SpawnNode<AVornic3DObjectNode>()->GetStaticMeshComponent();
	const TSharedPtr<FVornicGeometry> Small = MakeBoxGeometry(FVector(-1), FVector(1));
	const TSharedPtr<FVornicGeometry> Far = MakeBoxGeometry(FVector(2), FVector(3));
	ASSERT_TRUE(Mesh->CreateMeshSection(0, Small, true));
	// A number past the end grows the list with empty sections, visible and without collision; the
	// component rebuilds its bounds at once.
	ASSERT_TRUE(Mesh->CreateMeshSection(3, Far, false));
	ASSERT_EQ(Mesh->GetNumMeshSections(), 4);
	for (int32 Index : {1, 2})
	{
		const FVornicMeshSection& Gap = *Mesh->GetMeshSection(Index);
		EXPECT_FALSE(Gap.Geometry.IsValid()) << Index;
		EXPECT_TRUE(Gap.bSectionVisible) << Index;
		EXPECT_FALSE(Gap.bEnableCollision) << Index;
	}
	EXPECT_EQ(Mesh->GetSectionGeometry(3), Far);
	EXPECT_FALSE(Mesh->GetMeshSection(3)->bEnableCollision);
	EXPECT_EQ(Mesh->LocalBounds.Origin, FVector(1));

	// Creating a section again replaces its geometry and flags and keeps its level-of-detail values.
	FVornicMeshSection& First = *Mesh->GetMeshSection(0);
	First.bHasLOD = true;
	First.LOD1Distance = 700.f;
	First.bSectionVisible = false;
	First.bEnableCollision = false;
	ASSERT_TRUE(Mesh->CreateMeshSectionWithoutUpate(0, Far));
	EXPECT_EQ(First.Geometry, Far);
	EXPECT_TRUE(First.bSectionVisible);
	EXPECT_TRUE(First.bEnableCollision) << "the reader's road always collides";
	EXPECT_TRUE(First.bHasLOD);
	EXPECT_FLOAT_EQ(First.LOD1Distance, 700.f);
	// Updating keeps flags and levels of detail too.
	First.bSectionVisible = false;
	ASSERT_TRUE(Mesh->UpdateMeshSection(0, Small));
	EXPECT_EQ(Mesh->GetSectionGeometry(0), Small);
	EXPECT_FALSE(Mesh->GetMeshSection(0)->bSectionVisible);
	EXPECT_TRUE(Mesh->GetMeshSection(0)->bHasLOD);
	EXPECT_EQ(Mesh->LocalBounds.Origin, FVector(1)) << "hidden sections count in the bounds";

	// A copy shares the geometry and flags but not the level of detail.
	const FVornicMeshSection Source = *Mesh->GetMeshSection(0);
	ASSERT_TRUE(Mesh->CopyMeshSection(Source));
	const FVornicMeshSection& Copy = *Mesh->GetMeshSection(4);
	EXPECT_EQ(Copy.Geometry, Small);
	EXPECT_FALSE(Copy.bSectionVisible);
	EXPECT_TRUE(Copy.bEnableCollision);
	EXPECT_FALSE(Copy.bHasLOD);
	EXPECT_FLOAT_EQ(Copy.LOD1Distance, 0.f);

	// Refusals leave the list as it is.
	TSharedPtr<FVornicGeometry> NoIndices = MakeBoxGeometry(FVector(-1), FVector(1));
	NoIndices->IndexTable = MakeShared<FVornicIndexTable>();
	FVornicMeshSection Empty;
	Empty.Geometry = NoIndices;
	const struct
	{
		const char* What;
		bool bResult;
	} Refusals[] = {
		{"create with an empty index table", Mesh->CreateMeshSection(5, NoIndices, true)},
		{"create without a geometry", Mesh->CreateMeshSectionWithoutUpate(5, nullptr)},
		{"create at a negative number", Mesh->CreateMeshSection(-1, Small, true)},
		{"update at the section count", Mesh->UpdateMeshSection(5, Small)},
		{"update at a negative number", Mesh->UpdateMeshSection(-1, Small)},
		{"update with an empty index table", Mesh->UpdateMeshSection(0, NoIndices)},
		{"copy an empty geometry", Mesh->CopyMeshSection(Empty)},
	};
	for (const auto& Refusal : Refusals)
	{
		EXPECT_FALSE(Refusal.bResult) << Refusal.What;
	}
	EXPECT_EQ(Mesh->GetNumMeshSections(), 5);
	EXPECT_EQ(Mesh->GetSectionGeometry(0), Small);
	EXPECT_EQ(Mesh->GetMeshSection(5), nullptr);
	EXPECT_EQ(Mesh->GetMeshSection(-1), nullptr);
}

TEST_F(StaticMeshComponentTest, ThePhysicsBodyIsADocumentShapeABoxOrTheTriangles)
{
	// A physics node without document shapes gets one box, never thinner than one world unit.
	AVornic3DPhysicsNode* Crate = SpawnNode<AVornic3DPhysicsNode>();
	UVornicStaticMeshComponent* CrateMesh = Crate->GetStaticMeshComponent();
	CrateMesh->SetWorldScale3D(FVector(1, 1, 2));
	CrateMesh->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(FVector(-50, 0, 0), FVector(50, 0, 0)));
	ASSERT_TRUE(RebuildAsync(CrateMesh));
	EXPECT_TRUE(CrateMesh->UsesBoundsBoxCollision());
	ASSERT_EQ(CrateMesh->VornicMeshBodySetup->AggGeom.BoxElems.Num(), 1);
	const FKBoxElem& Box = CrateMesh->VornicMeshBodySetup->AggGeom.BoxElems[0];
	EXPECT_FLOAT_EQ(Box.X, 100.f);
	EXPECT_FLOAT_EQ(Box.Y, 1.f);
	EXPECT_FLOAT_EQ(Box.Z, 0.5f);
	EXPECT_FALSE(CrateMesh->bUseComplexAsSimpleCollision);

	// A flat physics mesh (no extent at all) collides with its triangles.
	AVornic3DPhysicsNode* Point = SpawnNode<AVornic3DPhysicsNode>();
	Point->GetStaticMeshComponent()->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(FVector(0), FVector(0)));
	ASSERT_TRUE(RebuildAsync(Point->GetStaticMeshComponent()));
	EXPECT_FALSE(Point->GetStaticMeshComponent()->UsesBoundsBoxCollision());
	EXPECT_TRUE(Point->GetStaticMeshComponent()->bUseComplexAsSimpleCollision);

	// The document's shapes win over the box, and a second rebuild does not double them.
	AVornic3DPhysicsNode* Shaped = SpawnNode<AVornic3DPhysicsNode>();
	TSharedPtr<FVornicGeometry> Geometry = MakeBoxGeometry(FVector(-10), FVector(10));
	Geometry->PhysicsCollisionTable = MakeShared<FVornicPhysicsCollisionTable>();
	Geometry->PhysicsCollisionTable->AddBoxCollision(0, FMatrix::Identity);
	Geometry->PhysicsCollisionTable->AddSphereCollision(0, FVector::ZeroVector, 5.f);
	UVornicStaticMeshComponent* ShapedMesh = Shaped->GetStaticMeshComponent();
	ShapedMesh->CreateMeshSectionWithoutUpate(0, Geometry);
	ASSERT_TRUE(RebuildAsync(ShapedMesh));
	ASSERT_TRUE(RebuildAsync(ShapedMesh));
	EXPECT_FALSE(ShapedMesh->UsesBoundsBoxCollision());
	EXPECT_EQ(ShapedMesh->VornicMeshBodySetup->AggGeom.BoxElems.Num(), 1);
	EXPECT_EQ(ShapedMesh->VornicMeshBodySetup->AggGeom.SphereElems.Num(), 1);

	// The translucent-sections component never has a body.
	ShapedMesh->bCollisionDisabled = true;
	EXPECT_EQ(ShapedMesh->GetBodySetup(), nullptr);
	FTriMeshCollisionData Data;
	EXPECT_FALSE(ShapedMesh->GetPhysicsTriMeshData(&Data, true));
	EXPECT_FALSE(ShapedMesh->ContainsPhysicsTriMeshData(true));
}

TEST_F(StaticMeshComponentTest, CollisionTrianglesFollowTheSectionsAndCarryTextureCoordinatesWhenAsked)
{
	UVornicStaticMeshComponent* Mesh = SpawnNode<AVornic3DObjectNode>()->GetStaticMeshComponent();
	TSharedPtr<FVornicGeometry> Bare = MakeBoxGeometry(FVector(2), FVector(3));
	Bare->UVsTable.Reset();
	Mesh->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(FVector(-1), FVector(1)));
	Mesh->CreateMeshSectionWithoutUpate(1, Bare);
	Mesh->CreateMeshSectionWithoutUpate(2, MakeBoxGeometry(FVector(5), FVector(6)));
	Mesh->GetMeshSection(2)->bEnableCollision = false;
	FTriMeshCollisionData Plain;
	ASSERT_TRUE(Mesh->GetPhysicsTriMeshData(&Plain, true));
	ASSERT_EQ(Plain.Vertices.Num(), 48) << "a section without collision adds nothing";
	ASSERT_EQ(Plain.Indices.Num(), 24);
	EXPECT_EQ(Plain.Indices[12].v0, 24) << "the second section's indices follow the first one's vertices";
	EXPECT_EQ(Plain.MaterialIndices[12], 1);
	EXPECT_TRUE(Plain.UVs.IsEmpty());

	UPhysicsSettings::Get()->bSupportUVFromHitResults = true;
	FTriMeshCollisionData WithUVs;
	Mesh->GetPhysicsTriMeshData(&WithUVs, true);
	UPhysicsSettings::Get()->bSupportUVFromHitResults = false;
	ASSERT_EQ(WithUVs.UVs.Num(), 1);
	ASSERT_EQ(WithUVs.UVs[0].Num(), 48) << "one per vertex, also for a geometry without coordinates";
	EXPECT_EQ(WithUVs.UVs[0][1], FVector2D(1, 0));
	EXPECT_EQ(WithUVs.UVs[0][30], FVector2D(0, 0));
}

TEST_F(StaticMeshComponentTest, HighlightAndVisibilityReachTheOutlineAndTheCollision)
{
	FVornicHighlightOutline::Reset();
	AVornic3DObjectNode* Node = SpawnNode<AVornic3DObjectNode>();
	UVornicStaticMeshComponent* Mesh = Node->GetStaticMeshComponent();
	EXPECT_TRUE(Mesh->bCastShadowAsTwoSided);
	Mesh->CreateMeshSection(0, MakeBoxGeometry(FVector(-1), FVector(1)), true);
	Mesh->SetRenderDepthAndSetncil(true, 91);
	EXPECT_TRUE(Mesh->bRenderCustomDepth);
	EXPECT_FALSE(FVornicHighlightOutline::AnyHighlighted()) << "stencils above 90 do not join the outline";
	Mesh->SetRenderDepthAndSetncil(true, 90);
	EXPECT_TRUE(FVornicHighlightOutline::AnyHighlighted());
	Mesh->SetRenderDepthAndSetncil(false, 90);
	EXPECT_FALSE(FVornicHighlightOutline::AnyHighlighted());

	TArray<bool> Seen;
	Mesh->OnMeshVisibilityChanged.AddLambda([&Seen](IVornicMeshComponent*, bool bVisible) { Seen.Add(bVisible); });
	Mesh->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	Mesh->SetVisibility(false);
	EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	Mesh->SetVisibility(true);
	EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics) << "whatever the mode was before";
	EXPECT_EQ(Seen, (TArray<bool>{false, true}));

	// A translucent-sections component answers no sockets and its own transform.
	UVornicStaticMeshComponent* Translucent = NewObject<UVornicStaticMeshComponent>(Node, TEXT("TranslucentMeshComponent"));
	EXPECT_FALSE(Translucent->HasAnySockets());
	EXPECT_TRUE(Mesh->GetSocketTransform(NAME_None).Equals(Mesh->GetComponentTransform()));
}

TEST_F(StaticMeshComponentTest, LevelsOfDetailAreChosenByScreenSizeAndDistance)
{
	FVornicMeshSection First;
	First.bHasLOD = true;
	First.LOD1SectionIndex = 1;
	First.LOD1ScreenSize = 0.5f;
	First.LOD2ScreenSize = 0.2f;
	First.HideLODScreenSize = 0.05f;
	First.bLODHide = true;
	struct FCase
	{
		float ScreenSize;
		int32 Sections;
		int32 Drawn;
	};
	for (const FCase& Case : {FCase{0.6f, 3, 0}, FCase{0.3f, 3, 1}, FCase{0.1f, 3, 2}, FCase{0.01f, 3, -1}, FCase{0.1f, 2, 1}})
	{
		EXPECT_EQ(FVornicStaticMeshSceneProxy::ChooseLODSection(First, Case.Sections, Case.ScreenSize, 100.f), Case.Drawn) << Case.ScreenSize;
	}
	// A distance limit sends a near-enough screen size to the next level; the hide waits for its distance.
	First.LOD1Distance = 50.f;
	EXPECT_EQ(FVornicStaticMeshSceneProxy::ChooseLODSection(First, 3, 0.6f, 100.f), 1);
	First.HideLODDistance = 1000.f;
	EXPECT_EQ(FVornicStaticMeshSceneProxy::ChooseLODSection(First, 3, 0.01f, 100.f), 2);

	// Through the proxy: a unit-radius level set seen from near and from far.
	AVornic3DObjectNode* Node = SpawnNode<AVornic3DObjectNode>();
	UVornicStaticMeshComponent* Mesh = Node->GetStaticMeshComponent();
	for (int32 Level = 0; Level < 3; ++Level)
	{
		Mesh->CreateMeshSectionWithoutUpate(Level, MakeBoxGeometry(FVector(-1.0 / FMath::Sqrt(3.0)), FVector(1.0 / FMath::Sqrt(3.0))));
	}
	FVornicMeshSection& Section0 = *Mesh->GetMeshSection(0);
	Section0.bHasLOD = true;
	Section0.LOD1SectionIndex = 1;
	Section0.LOD1ScreenSize = 0.5f;
	Section0.LOD2ScreenSize = 0.2f;
	Mesh->UpdateMeshComp();
	std::unique_ptr<FPrimitiveSceneProxy> Proxy(Mesh->CreateSceneProxy());
	ASSERT_NE(Proxy, nullptr);
	auto DrawnAt = [&](double Distance, bool bCapture = false) {
		const TArray<FMeshBatch> Batches = Draw(*Proxy, FVector(Distance, 0, 0), bCapture);
		return Batches.Num() == 1 ? Batches[0].Mesh : nullptr;
	};
	// The screen size is |scale| * radius / distance, |scale| = sqrt(3) for a unit scale.
	const TSharedPtr<const FRenderMeshData> Near = DrawnAt(3.0);
	const TSharedPtr<const FRenderMeshData> Middle = DrawnAt(5.0);
	const TSharedPtr<const FRenderMeshData> Far = DrawnAt(20.0);
	ASSERT_TRUE(Near && Middle && Far);
	EXPECT_NE(Near, Middle);
	EXPECT_NE(Middle, Far);
	// Halving the screen size in regular views only; scene captures keep the authored sizes.
	SetVariable(TEXT("vornic.DetailCulling.LODScale"), TEXT("2"));
	EXPECT_EQ(DrawnAt(3.0), Middle);
	EXPECT_EQ(DrawnAt(3.0, true), Near);
	SetVariable(TEXT("vornic.DetailCulling.LODScale"), TEXT("0.05"));
	EXPECT_EQ(DrawnAt(50.0), Middle) << "a scale below 0.1 counts as 0.1";

	// A mesh too small to draw for a far view is still drawn for a near view of the same frame.
	SetVariable(TEXT("vornic.DetailCulling.LODScale"), TEXT("1"));
	Mesh->GetMeshSection(0)->bLODHide = true;
	Mesh->GetMeshSection(0)->HideLODScreenSize = 0.05f;
	std::unique_ptr<FPrimitiveSceneProxy> Hiding(Mesh->CreateSceneProxy());
	FSceneView FarView, NearView;
	FarView.ViewLocation = FVector(1000, 0, 0);
	NearView.ViewLocation = FVector(3, 0, 0);
	FSceneViewFamily Family;
	FMeshElementCollector Collector(2);
	Hiding->GetDynamicMeshElements({&FarView, &NearView}, Family, 3u, Collector);
	EXPECT_TRUE(Collector.GetBatches(0).IsEmpty());
	EXPECT_EQ(Collector.GetBatches(1).Num(), 1);
}

TEST_F(StaticMeshComponentTest, AComponentWithoutSectionsHasARenderProxyThatDrawsNothing)
{
	UVornicStaticMeshComponent* Mesh = SpawnNode<AVornic3DObjectNode>()->GetStaticMeshComponent();
	ASSERT_EQ(Mesh->GetNumMeshSections(), 0);
	std::unique_ptr<FPrimitiveSceneProxy> Proxy(Mesh->CreateSceneProxy());
	ASSERT_NE(Proxy, nullptr);
	EXPECT_TRUE(Draw(*Proxy, FVector(100, 0, 0), false).IsEmpty());
}

TEST_F(StaticMeshComponentTest, NodesSharingAGeometryDrawItsOneVertexFactory)
{
	const TSharedPtr<FVornicGeometry> Shared = MakeBoxGeometry(FVector(-1), FVector(1));
	TArray<TSharedPtr<const FRenderMeshData>> Drawn;
	for (int32 Copy = 0; Copy < 2; ++Copy)
	{
		UVornicStaticMeshComponent* Mesh = SpawnNode<AVornic3DObjectNode>()->GetStaticMeshComponent();
		ASSERT_TRUE(Mesh->CreateMeshSection(0, Shared, false));
		std::unique_ptr<FPrimitiveSceneProxy> Proxy(Mesh->CreateSceneProxy());
		const TArray<FMeshBatch> Batches = Draw(*Proxy, FVector(100, 0, 0));
		ASSERT_EQ(Batches.Num(), 1);
		Drawn.Add(Batches[0].Mesh);
	}
	// A geometry made in code gets its vertex factory when first drawn; both nodes draw that one.
	ASSERT_TRUE(Shared->GetVertexFactory().IsValid());
	EXPECT_EQ(Drawn[0], Shared->GetVertexFactory());
	EXPECT_EQ(Drawn[1], Shared->GetVertexFactory());
	EXPECT_EQ(Drawn[0]->GetNumVertices(), int32(Shared->GetNumVertices()));
}

TEST_F(StaticMeshComponentTest, RenderStatesAndDetailCullingChooseWhatIsDrawn)
{
	AVornicMaterial::InitializeRenderStateMaterials(World->GameState);
	UMaterialInterface* XRay = AVornicMaterial::GetRenderStateMaterial(EVornicSceneRenderState::XRay);
	UMaterialInterface* Ghost = AVornicMaterial::GetRenderStateMaterial(EVornicSceneRenderState::GhostMaterial);
	ASSERT_TRUE(XRay && Ghost);
	AVornic3DObjectNode* Node = SpawnNode<AVornic3DObjectNode>();
	UVornicStaticMeshComponent* Mesh = Node->GetStaticMeshComponent();
	Mesh->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(FVector(-1), FVector(1)));
	Mesh->CreateMeshSectionWithoutUpate(1, MakeBoxGeometry(FVector(2), FVector(3)));
	Mesh->GetMeshSection(1)->bSectionVisible = false;
	Mesh->UpdateMeshComp();
	auto MaterialsDrawn = [&](const FVector& From = FVector(100, 0, 0), bool bCapture = false) {
		std::unique_ptr<FPrimitiveSceneProxy> Proxy(Mesh->CreateSceneProxy());
		TArray<UMaterialInterface*> Out;
		for (const FMeshBatch& Batch : Draw(*Proxy, From, bCapture))
		{
			Out.Add(Batch.Material);
		}
		return Out;
	};
	const TArray<UMaterialInterface*> Normal = MaterialsDrawn();
	ASSERT_EQ(Normal.Num(), 1) << "the hidden section is skipped";
	EXPECT_NE(Normal[0], nullptr);

	World->GameState->SetRenderState(EVornicSceneRenderState::XRay, false);
	EXPECT_EQ(MaterialsDrawn(), (TArray<UMaterialInterface*>{XRay}));
	World->GameState->SetRenderState(EVornicSceneRenderState::Ghost, false);
	EXPECT_TRUE(MaterialsDrawn().IsEmpty()) << "the loading look draws nothing";
	World->GameState->SetRenderState(EVornicSceneRenderState::Normal, false);
	Mesh->RenderStateOverride = int32(EVornicSceneRenderState::GhostMaterial);
	EXPECT_EQ(MaterialsDrawn(), (TArray<UMaterialInterface*>{Ghost}));
	Mesh->RenderStateOverride = -1;

	// The materials a component may draw with: its sections', both render-state looks and the mirror
	// material, each once.
	UMaterialInterface* Mirror = NewObject<UMaterial>();
	Mesh->SetMaterial(1, Normal[0]);
	Mesh->SetMirrorOverride(Mirror);
	TArray<UMaterialInterface*> Used;
	Mesh->GetUsedMaterials(Used);
	EXPECT_EQ(Used, (TArray<UMaterialInterface*>{Normal[0], XRay, Ghost, Mirror}));
	EXPECT_EQ(MaterialsDrawn(), (TArray<UMaterialInterface*>{Mirror}));
	Mesh->SetMirrorOverride(nullptr);

	// Detail culling: the bounds' radius (about 3.5) seen from 5000 is below 0.0015 in the main view
	// only, and never while highlighted.
	SetVariable(TEXT("vornic.DetailCulling.ScreenSize"), TEXT("0.0015"));
	EXPECT_EQ(MaterialsDrawn(FVector(100, 0, 0)).Num(), 1);
	EXPECT_TRUE(MaterialsDrawn(FVector(5000, 0, 0)).IsEmpty());
	EXPECT_EQ(MaterialsDrawn(FVector(5000, 0, 0), true).Num(), 1);
	Mesh->SetRenderDepthAndSetncil(true, 5);
	EXPECT_EQ(MaterialsDrawn(FVector(5000, 0, 0)).Num(), 1);

	// A section with nothing to draw ends the drawing: the sections after it are not drawn.
	UVornicStaticMeshComponent* Gapped = SpawnNode<AVornic3DObjectNode>()->GetStaticMeshComponent();
	Gapped->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(FVector(-1), FVector(1)));
	Gapped->CreateMeshSectionWithoutUpate(2, MakeBoxGeometry(FVector(2), FVector(3)));
	Gapped->UpdateMeshComp();
	std::unique_ptr<FPrimitiveSceneProxy> GappedProxy(Gapped->CreateSceneProxy());
	EXPECT_EQ(Draw(*GappedProxy, FVector(100, 0, 0)).Num(), 1);

	// A proxy whose component lost or gained sections since it was made draws nothing until the
	// new proxy replaces it.
	std::unique_ptr<FPrimitiveSceneProxy> Stale(Gapped->CreateSceneProxy());
	Gapped->MeshSections.SetNum(1);
	EXPECT_TRUE(Draw(*Stale, FVector(100, 0, 0)).IsEmpty());
	Gapped->CreateMeshSectionWithoutUpate(1, MakeBoxGeometry(FVector(2), FVector(3)));
	EXPECT_TRUE(Draw(*Stale, FVector(100, 0, 0)).IsEmpty());
}

TEST_F(StaticMeshComponentTest, HasLodNodesTakeTheirLevelsFromTheSceneAttributesAndCopyNodes)
{
	World->MakeMainDocument();
	UVornicPackage* Package = World->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
	ASSERT_NE(Package, nullptr);
	// A level-of-detail copy keeps only its geometry; it is named by its key.
	AVornic3DObjectNode* Copy = SpawnNode<AVornic3DObjectNode>();
	Copy->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Copy->SetNodeAttribute(TEXT("lodcopy"), TEXT("1"));
	Copy->Geometry = MakeBoxGeometry(FVector(-1), FVector(1));
	Package->AddEntity(FVornicEntityRef(Copy));
	const FString Reference = FString::Printf(TEXT("{\"type\": \"SceneNode/3DObject\", \"package_id\": %d, \"guid\": \"%s\"}"),
		UVornicData::MainPackageID, *Copy->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphens));

	AVornic3DObjectNode* Node = SpawnNode<AVornic3DObjectNode>();
	Node->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-2), FVector(2)));
	Node->DefaultLOD1Distance = 10.f;
	Node->DefaultLOD2Distance = 20.f;
	Node->DefaultHideLODDistance = 30.f;
	Node->DefaultLOD1ScreenSize = 0.5f;
	Node->DefaultLOD2ScreenSize = 0.2f;
	Node->DefaultHideLODScreenSize = 0.05f;
	Node->SetNodeAttribute(TEXT("haslod"), TEXT("1"));
	Node->SetNodeAttribute(TEXT("lod1distance"), TEXT("12.5"));
	Node->SetNodeAttribute(TEXT("lod2"), Reference);
	Node->SetNodeAttribute(TEXT("lod1"), TEXT("{\"type\": \"SceneNode/3DObject\", \"package_id\": 99, \"guid\": \"x\"}"));
	Node->FinalizeLoad();
	UVornicStaticMeshComponent* Mesh = Node->GetStaticMeshComponent();
	ASSERT_EQ(Mesh->GetNumMeshSections(), 2) << "the missing package adds nothing; lod2 becomes section 1";
	const FVornicMeshSection& First = *Mesh->GetMeshSection(0);
	EXPECT_TRUE(First.bHasLOD);
	EXPECT_TRUE(First.bLODHide);
	EXPECT_FLOAT_EQ(First.LOD1Distance, 1250.f) << "metres from the attribute";
	EXPECT_FLOAT_EQ(First.LOD2Distance, 20.f) << "the scene's value without an attribute";
	EXPECT_FLOAT_EQ(First.HideLODScreenSize, 0.05f);
	EXPECT_EQ(First.LOD1SectionIndex, 0);
	EXPECT_EQ(Mesh->GetSectionGeometry(1), Copy->Geometry);
	EXPECT_FALSE(Mesh->GetMeshSection(1)->bEnableCollision);

	// Only a copy node's kept geometry serves as a level: a node that draws its own mesh does not.
	AVornic3DObjectNode* Plain = SpawnNode<AVornic3DObjectNode>();
	Plain->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Plain->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-1), FVector(1)));
	Package->AddEntity(FVornicEntityRef(Plain));
	AVornic3DObjectNode* Borrower = SpawnNode<AVornic3DObjectNode>();
	Borrower->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-2), FVector(2)));
	Borrower->SetNodeAttribute(TEXT("haslod"), TEXT("1"));
	Borrower->SetNodeAttribute(TEXT("lod1"), FString::Printf(TEXT("{\"type\": \"SceneNode/3DObject\", \"package_id\": %d, \"guid\": \"%s\"}"),
		UVornicData::MainPackageID, *Plain->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphens)));
	Borrower->FinalizeLoad();
	EXPECT_EQ(Borrower->GetStaticMeshComponent()->GetNumMeshSections(), 1);

	// The copy node goes when the scene starts; its geometry lives on in the owner's section.
	Copy->FinalizeLoad();
	World->GameState->SceneStartDelegate.Broadcast();
	EXPECT_TRUE(!IsValid(Copy) || Copy->IsActorBeingDestroyed());
	EXPECT_TRUE(IsValid(Node) && !Node->IsActorBeingDestroyed());
	EXPECT_TRUE(Mesh->GetSectionGeometry(1).IsValid());

	// "haslod" without a mesh finishes loading all the same.
	AVornic3DObjectNode* Empty = SpawnNode<AVornic3DObjectNode>();
	Empty->SetNodeAttribute(TEXT("haslod"), TEXT("1"));
	Empty->FinalizeLoad();
	EXPECT_EQ(Empty->GetStaticMeshComponent()->GetNumMeshSections(), 0);
	EXPECT_TRUE(Empty->IsLoadFinalized());
}

TEST_F(StaticMeshComponentTest, BillboardsYawTowardTheLocalCharacterOnly)
{
	AVornicController* Controller = World->LocalController;
	ASSERT_NE(Controller, nullptr);
	AVornicCommonCharacter* Viewer = Cast<AVornicCommonCharacter>(Controller->GetPawn());
	if (!Viewer)
	{
		Viewer = World->GetWorld()->SpawnActor<AVornicCommonCharacter>();
		Controller->Possess(Viewer);
	}
	ASSERT_NE(Viewer, nullptr);
	Viewer->SetActorLocation(FVector(0, 0, 500));
	AVornic3DBillboardNode* Board = SpawnNode<AVornic3DBillboardNode>(FVector(100, 100, 0));
	World->Tick();
	EXPECT_TRUE(Board->bViewerFound);
	// From the viewer to the board is 45 degrees; the board's Y axis points along it, whatever the height.
	EXPECT_NEAR(Board->GetActorRotation().Yaw, 135.0, 1e-6);
	EXPECT_NEAR(Board->GetActorRotation().Pitch, 0.0, 1e-9);
	Viewer->SetActorLocation(FVector(100, 300, 0));
	World->Tick();
	EXPECT_NEAR(FRotator::NormalizeAxis(Board->GetActorRotation().Yaw), 0.0, 1e-6);
	// Due east of the board: from the viewer to the board is 180 degrees, plus 90.
	Viewer->SetActorLocation(FVector(400, 100, 50));
	World->Tick();
	EXPECT_NEAR(FRotator::NormalizeAxis(Board->GetActorRotation().Yaw), -90.0, 1e-6);
	// Straight above the board's root there is no direction: the board's yaw is 90.
	Viewer->SetActorLocation(FVector(100, 100, 400));
	World->Tick();
	EXPECT_NEAR(FRotator::NormalizeAxis(Board->GetActorRotation().Yaw), 90.0, 1e-6);
	EXPECT_EQ(Board->GetActorRotation().Roll, 0.0);

	// A copy carries the document's billboard fields (for writing back) and finds its own viewer.
	Board->Height = 4.0f;
	Board->AspectRatio = 0.5f;
	Board->BillboardTexturePath = TEXT("trees/oak.png");
	AVornic3DBillboardNode* Copy = Cast<AVornic3DBillboardNode>(Board->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->Height, 4.0f);
	EXPECT_EQ(Copy->AspectRatio, 0.5f);
	EXPECT_EQ(Copy->BillboardTexturePath, TEXT("trees/oak.png"));
	EXPECT_EQ(Copy->Position, Board->Position);
	EXPECT_FALSE(Copy->bViewerFound);
}

TEST_F(StaticMeshComponentTest, BranchBillboardsTurnAboutTheirCentreTowardTheViewer)
{
	AVornicController* Controller = World->LocalController;
	AVornicCommonCharacter* Viewer = Cast<AVornicCommonCharacter>(Controller->GetPawn());
	if (!Viewer)
	{
		Viewer = World->GetWorld()->SpawnActor<AVornicCommonCharacter>();
		Controller->Possess(Viewer);
	}
	ASSERT_NE(Viewer, nullptr);
	Viewer->SetActorLocation(FVector(0, 0, 300));
	AVornic3DBranchBillboardNode* Branch = SpawnNode<AVornic3DBranchBillboardNode>(FVector(200, 0, 0));
	// The branch's picture, a mesh below it, lies 11 units in front of the node and faces +X.
	AVornic3DObjectNode* Picture = SpawnNode<AVornic3DObjectNode>();
	Picture->SetParentNode(Branch, TEXT("KeepRelative"));
	Picture->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(10, -1, -1), FVector(12, 1, 1)));
	Picture->GetStaticMeshComponent()->UpdateMeshComp();
	EXPECT_FALSE(Branch->IsA(AVornic3DObjectNode::StaticClass())) << "a plain scene node, drawn by the meshes below it";
	Branch->Normal = FVector(1, 0, 0);
	Branch->UpdateRotation();
	EXPECT_EQ(Branch->GetActorLocation(), FVector(200, 0, 0)) << "nothing turns before the set-up";
	Branch->Multicast_SetupBillboard();
	Branch->UpdateRotation();
	// Turned half round about its centre, which stays at x = 211.
	EXPECT_NEAR(FRotator::NormalizeAxis(Branch->GetActorRotation().Yaw), 180.0, 1e-6);
	EXPECT_TRUE(Branch->GetActorLocation().Equals(FVector(222, 0, 0), 1e-6)) << TCHAR_TO_UTF8(*Branch->GetActorLocation().ToString());
	EXPECT_TRUE(Branch->GetNormal().Equals(FVector(-1, 0, 0), 1e-9)) << "from the centre toward the viewer, horizontally";

	// A copy faces the viewer as the viewer stands at the time of copying, and may turn.
	Viewer->SetActorLocation(FVector(211, 300, 0));
	AVornic3DBranchBillboardNode* Copy = Cast<AVornic3DBranchBillboardNode>(Branch->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_TRUE(Copy->Normal.Equals(FVector(0, 1, 0), 1e-6)) << TCHAR_TO_UTF8(*Copy->Normal.ToString());
	EXPECT_EQ(Copy->GetBaseComponent()->Mobility, EComponentMobility::Movable);
}
