// Curve nodes: points added by scripts grow the line segment by segment with a sphere at every
// point, the line styles set the segments' tangents, removing a point renumbers nothing, and a
// client builds the same line from the replicated points and shows the host's edited material.

#include "../SceneNodes/NodeRoomFixture.h"
#include "../SceneNodes/NodeTestWorld.h"
#include "RendererTestScene.h"

#include "Components/DirectionalLightComponent.h"
#include "Engine/DirectionalLight.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Misc/OutputDeviceMemory.h"

#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "SceneNodes/VornicCurveNode.h"
#include "SceneNodes/Components/VornicHighlightOutline.h"

using namespace VornicNodeTests;

namespace
{
	class NodeCurveTest : public FNodeTest
	{
	};
}

TEST_F(NodeCurveTest, PointsGrowTheLineAndStylesSetTheTangents)
{
	AVornicCurveNode* Curve = Spawn<AVornicCurveNode>(TEXT("Line"));
	EXPECT_EQ(Curve->GetEntityType(), 22);
	EXPECT_EQ(Curve->CopyNode(false), nullptr);
	// Document metres: (x, y, z) -> (-100x, 100y, 100z).
	const int32 A = Curve->AddPoint(FVector(0, 0, 0));
	EXPECT_TRUE(Curve->GetSegments().IsEmpty());
	EXPECT_TRUE(Curve->GetCorners().IsEmpty());
	const int32 B = Curve->AddPoint(FVector(-1, 0, 0));
	ASSERT_EQ(Curve->GetSegments().Num(), 1);
	EXPECT_EQ(Curve->GetCorners().Num(), 2);
	EXPECT_TRUE(Curve->GetPoints().Items[1].Location.Equals(FVector(100, 0, 0)));
	// Linear: both tangents are the chord.
	EXPECT_TRUE(Curve->GetSegments()[0]->GetStartTangent().Equals(FVector(100, 0, 0)));
	EXPECT_TRUE(Curve->GetSegments()[0]->GetEndTangent().Equals(FVector(100, 0, 0)));
	const int32 C = Curve->AddPoint(FVector(-1, 0, 2));
	EXPECT_EQ(Curve->GetSegments().Num(), 2);
	EXPECT_EQ(Curve->GetCorners().Num(), 3);
	// A near-vertical segment turns its up direction to X.
	EXPECT_TRUE(Curve->GetSegments()[1]->SplineUpDir.Equals(FVector(1, 0, 0)));
	EXPECT_TRUE(Curve->GetSegments()[0]->SplineUpDir.Equals(FVector(0, 0, 1)));
	EXPECT_TRUE(Curve->GetOverallBoundingBox().IsValid);

	// Curved: tangents no longer than the segment, spheres at 0.95 of the thickness.
	Curve->SetCurveThickness(5.f);
	Curve->SetCurveType(TEXT("curved"));
	ASSERT_EQ(Curve->GetSegments().Num(), 2);
	for (int32 i = 0; i < 2; ++i)
	{
		const USplineMeshComponent* Segment = Curve->GetSegments()[i];
		const double Length = (Segment->GetEndPosition() - Segment->GetStartPosition()).Size();
		EXPECT_LE(Segment->GetStartTangent().Size(), Length + 1e-3);
		EXPECT_LE(Segment->GetEndTangent().Size(), Length + 1e-3);
	}
	EXPECT_NEAR(Curve->GetCorners()[0]->GetRelativeScale3D().X, 0.95 * 5.0 / 100.0, 1e-6);

	// Removing renumbers nothing; new points keep counting up.
	Curve->RemovePoint(B);
	EXPECT_EQ(Curve->GetSegments().Num(), 1);
	EXPECT_EQ(Curve->GetPoints().Items[0].PointId, A);
	EXPECT_EQ(Curve->GetPoints().Items[1].PointId, C);
	EXPECT_EQ(Curve->AddPoint(FVector(0, 1, 0)), C + 1);
	Curve->RemovePoint(999);
	EXPECT_EQ(Curve->GetPoints().Items.Num(), 3);

	// Two coincident points: a zero-length segment with zero tangents (not linear).
	AVornicCurveNode* Dot = Spawn<AVornicCurveNode>(TEXT("Dot"));
	Dot->SetCurveType(TEXT("Spline"));
	Dot->AddPoint(FVector(1, 1, 1));
	Dot->AddPoint(FVector(1, 1, 1));
	ASSERT_EQ(Dot->GetSegments().Num(), 1);
	EXPECT_TRUE(Dot->GetSegments()[0]->GetStartTangent().IsZero());
	// Hidden nodes hide their segments and spheres.
	Curve->SetVisibility(false, true);
	EXPECT_FALSE(Curve->GetSegments()[0]->IsVisible());
	EXPECT_FALSE(Curve->GetCorners()[0]->IsVisible());
}

// Whatever rebuilds a line of one point (a thickness, a type, a moved point, a removal down to one)
// keeps that point: the next point draws the first segment, as a peer that rebuilds from both
// points draws it.
TEST_F(NodeCurveTest, ARebuildOfOnePointKeepsItForTheNextSegment)
{
	struct FCase
	{
		const char* Name;
		TFunction<void(AVornicCurveNode&)> Rebuild;
	};
	const FCase Cases[] = {
		{"thickness", [](AVornicCurveNode& Line) { Line.SetCurveThickness(3.f); }},
		{"type", [](AVornicCurveNode& Line) { Line.SetCurveType(TEXT("Spline")); }},
		{"moved point", [](AVornicCurveNode& Line) { Line.UpdatePoint(Line.GetPoints().Items[0].PointId, FVector(0, 0, 1)); }},
		{"removal", [](AVornicCurveNode& Line) {
			 Line.AddPoint(FVector(0, 2, 0));
			 Line.RemovePoint(Line.GetPoints().Items[1].PointId);
		 }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AVornicCurveNode* Line = Spawn<AVornicCurveNode>(TEXT("Line"));
		Line->AddPoint(FVector(0, 0, 1));
		Case.Rebuild(*Line);
		ASSERT_EQ(Line->GetPoints().Items.Num(), 1);
		EXPECT_TRUE(Line->GetSegments().IsEmpty());
		Line->AddPoint(FVector(-1, 0, 1));
		ASSERT_EQ(Line->GetSegments().Num(), 1);
		EXPECT_EQ(Line->GetCorners().Num(), 2);
		EXPECT_TRUE(Line->GetSegments()[0]->GetStartPosition().Equals(FVector(0, 0, 100), 1e-6));
		EXPECT_TRUE(Line->GetSegments()[0]->GetEndPosition().Equals(FVector(100, 0, 100), 1e-6));
		Line->AddPoint(FVector(-1, 1, 1));
		ASSERT_EQ(Line->GetSegments().Num(), 2);
		EXPECT_EQ(Line->GetCorners().Num(), 3);
		EXPECT_TRUE(Line->GetSegments()[1]->GetEndPosition().Equals(FVector(100, 100, 100), 1e-6));
	}
}

// Highlighting the node outlines every segment and sphere, and ending it takes the outline off.
// A dedicated server has no user of its own to ask the line's edited material for: finishing the load
// there sends no request, least of all through the relay of a remote player.
TEST(NodeCurveServer, ADedicatedServerAsksNoRemotePlayersRelayForTheLinesMaterial)
{
	FPlayWorld World(WithNetMode(NM_DedicatedServer));
	AVornicController* Remote = World.AddRemotePlayer(TEXT(""));
	ASSERT_NE(Remote, nullptr);
	AVornicMaterial* Material = World.GetWorld()->SpawnActor<AVornicMaterial>();
	Material->SetBasicMaterial(UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault,
		World.GameState->GetVornicData()->GetUnrealMaterial(TEXT("Default")), Material), false);
	AVornicCurveNode* Curve = World.GetWorld()->SpawnActor<AVornicCurveNode>();
	Curve->SetMaterial(Material);
	Curve->AddPoint(FVector(0, 0, 0));
	Curve->AddPoint(FVector(0, 0, 1));

	// The remote player is reached over a connection; this world's driver logs each call it is handed.
	Remote->NetConnection = NewObject<UNetConnection>(World.GetGameInstance());
	World.GetWorld()->SetNetDriver(NewObject<UNetDriver>(World.GetWorld()));
	FScopedLogCapture Log;
	Curve->FinalizeLoad();
	const int32 Sent = Log.CountMatching(TEXT("Client_MaterialUpdate"));
	// What that relay does when it is asked.
	Remote->GetGlobalRpcCaller()->Server_UpdateMaterialForLateUser(Material, Remote);
	const int32 AskedDirectly = Log.CountMatching(TEXT("Client_MaterialUpdate"));
	World.GetWorld()->SetNetDriver(nullptr);
	Remote->NetConnection = nullptr;

	EXPECT_TRUE(Curve->IsLoadFinalized());
	EXPECT_EQ(Curve->GetSegments().Num(), 1);
	EXPECT_EQ(Sent, 0);
	EXPECT_EQ(AskedDirectly, 1);
}

TEST_F(NodeCurveTest, AHighlightOfTheNodeReachesEverySegmentAndSphere)
{
	AVornicCurveNode* Curve = Spawn<AVornicCurveNode>(TEXT("Line"));
	for (const FVector& P : {FVector(0, 0, 0), FVector(-1, 0, 0), FVector(-1, 1, 0)})
	{
		Curve->AddPoint(P);
	}
	TArray<UPrimitiveComponent*> Parts;
	for (USplineMeshComponent* Segment : Curve->GetSegments())
	{
		Parts.Add(Segment);
	}
	for (UStaticMeshComponent* Corner : Curve->GetCorners())
	{
		Parts.Add(Corner);
	}
	ASSERT_EQ(Parts.Num(), 5);
	Curve->SetNodeHighlight(5, false, false);
	for (const UPrimitiveComponent* Part : Parts)
	{
		EXPECT_TRUE(Part->bRenderCustomDepth) << TCHAR_TO_UTF8(*Part->GetName());
		EXPECT_EQ(Part->CustomDepthStencilValue, 5) << TCHAR_TO_UTF8(*Part->GetName());
	}
	TArray<UPrimitiveComponent*> Outlined;
	FVornicHighlightOutline::GetHighlighted(Outlined);
	EXPECT_TRUE(Outlined.Contains(Curve->GetSegments()[0]));
	Curve->SetNodeHighlight(0, false, false);
	for (const UPrimitiveComponent* Part : Parts)
	{
		EXPECT_FALSE(Part->bRenderCustomDepth) << TCHAR_TO_UTF8(*Part->GetName());
	}
	// The line's material is its material actor alone.
	EXPECT_EQ(Curve->GetMaterial_Internal(3, false), nullptr);
}

// Segments take the material actor's basic material; once that actor is gone a new segment draws
// with none and its sphere keeps the mesh's own, never the material the line had before.
TEST_F(NodeCurveTest, ASegmentMadeWithoutAMaterialActorHasNoMaterial)
{
	AVornicMaterial* Material = World->GetWorld()->SpawnActor<AVornicMaterial>();
	Material->SetBasicMaterial(UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, Data->GetUnrealMaterial(TEXT("Default")), Material), false);
	AVornicCurveNode* Curve = Spawn<AVornicCurveNode>(TEXT("Line"));
	Curve->SetMaterial(Material);
	Curve->AddPoint(FVector(0, 0, 0));
	Curve->AddPoint(FVector(-1, 0, 0));
	ASSERT_EQ(Curve->GetSegments().Num(), 1);
	UVornicBasicMaterial* Basic = Material->BasicMaterial;
	EXPECT_EQ(Curve->GetSegments()[0]->GetMaterial(0), Basic);
	EXPECT_EQ(Curve->GetCorners()[1]->GetMaterial(0), Basic);
	EXPECT_EQ(Curve->SegmentsMaterial, Basic);

	Material->Destroy();
	Curve->AddPoint(FVector(-1, 1, 0));
	ASSERT_EQ(Curve->GetSegments().Num(), 2);
	EXPECT_NE(Curve->GetSegments()[1]->GetMaterial(0), Basic);
	EXPECT_NE(Curve->GetCorners()[2]->GetMaterial(0), Basic);
	EXPECT_EQ(Curve->SegmentsMaterial, nullptr);
}

// The picture: a red line of two segments with its corner spheres, gone when the node is hidden.
TEST_F(NodeCurveTest, TheLineIsDrawnAlongItsPointsInTheMaterialsColour)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	UWorld* Scene = World->GetWorld();
	ADirectionalLight* Sun = Scene->SpawnActor<ADirectionalLight>(FVector(0, 0, 500), FRotator(-50, 60, 0));
	Sun->GetLightComponent()->SetIntensity(8.f);
	AVornicMaterial* Material = Scene->SpawnActor<AVornicMaterial>();
	Material->SetBasicMaterial(UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, Data->GetUnrealMaterial(TEXT("Default")), Material), false);
	Material->SetMaterialColor(FLinearColor(0.8f, 0.02f, 0.02f, 1.f));
	AVornicCurveNode* Curve = Spawn<AVornicCurveNode>(TEXT("Line"));
	Curve->SetMaterial(Material);
	// As a script's line is made: shown, then its thickness.
	Curve->SetVisibility(true, true);
	Curve->SetCurveThickness(10.f);
	// Engine (0, 0, 0) -> (100, 0, 0) -> (100, 0, 100).
	for (const FVector& P : {FVector(0, 0, 0), FVector(-1, 0, 0), FVector(-1, 0, 1)})
	{
		Curve->AddPoint(P);
	}
	ASSERT_EQ(Curve->GetSegments().Num(), 2);
	World->Tick();

	const FIntPoint Size(160, 120);
	const auto Picture = [&](const TCHAR* Name) {
		FRenderedImage Image;
		EXPECT_TRUE(GetSceneRenderer()->RenderToImage(
			RendererTest::MakeFamily(Scene, FSceneView::Make(FVector(50, -400, 50), FRotator(0, 90, 0), 60.f, Size), Size), Image));
		RendererTest::Dump(Image, Name);
		return Image;
	};
	const auto Reddish = [](const FLinearColor& C) { return C.R > 0.05f && C.R > 3.f * C.G && C.R > 3.f * C.B; };
	// Seen from the front the line's L lies in the middle of the picture: its foot along the
	// lower edge of that square, its upright along one side; the other corner is empty.
	const FRenderedImage Drawn = Picture(TEXT("curve_line"));
	EXPECT_GT(RendererTest::Fraction(Drawn, 0.38f, 0.58f, 0.62f, 0.66f, Reddish), 0.1f) << "the foot";
	const float Left = RendererTest::Fraction(Drawn, 0.36f, 0.36f, 0.42f, 0.62f, Reddish);
	const float Right = RendererTest::Fraction(Drawn, 0.58f, 0.36f, 0.64f, 0.62f, Reddish);
	EXPECT_GT(FMath::Max(Left, Right), 0.1f) << "the upright";
	EXPECT_LT(FMath::Min(Left, Right), 0.02f) << "nothing on the open side";
	EXPECT_LT(RendererTest::Fraction(Drawn, 0.45f, 0.38f, 0.55f, 0.5f, Reddish), 0.02f) << "the inside of the corner";

	Curve->SetVisibility(false, true);
	World->Tick();
	EXPECT_LT(RendererTest::Fraction(Picture(TEXT("curve_line_hidden")), 0.3f, 0.3f, 0.7f, 0.7f, Reddish), 0.001f);
}

namespace
{
	class NodeCurveRoom : public FNodeRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			ASSERT_FALSE(HasFatalFailure());
			ASSERT_TRUE(Session->ConnectClient(1, TEXT("?Name=Ada")));
			PrepareClientScene(1);
		}

		// A curved line of three points on the host.
		AVornicCurveNode* CurvedLineOfThree()
		{
			AVornicCurveNode* Curve = HostNode<AVornicCurveNode>(TEXT("Line"));
			Curve->SetCurveType(TEXT("Curved"));
			for (const FVector& P : {FVector(0, 0, 0), FVector(-1, 0, 0), FVector(-1, 1, 0)})
			{
				Curve->AddPoint(P);
			}
			return Curve;
		}
	};
}

TEST_F(NodeCurveRoom, AClientBuildsTheSameLineFromTheReplicatedPoints)
{
	AVornicCurveNode* Curve = CurvedLineOfThree();
	AVornicCurveNode* OnAda = Arrived(1, Curve);
	ASSERT_NE(OnAda, nullptr);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->GetSegments().Num() == 2 && OnAda->GetCorners().Num() == 3; }));
	EXPECT_EQ(OnAda->CurveRepProperties.LineType, TEXT("Curved"));
	EXPECT_TRUE(OnAda->GetSegments()[1]->GetEndPosition().Equals(Curve->GetSegments()[1]->GetEndPosition(), 1e-3));
	const int32 Middle = Curve->GetPoints().Items[1].PointId;
	Curve->RemovePoint(Middle);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->GetSegments().Num() == 1; }));
	EXPECT_EQ(OnAda->GetPoints().Items.Num(), 2);
}

// One point more on a line of three or more: the client adds the tail to what it has (its
// segments stay the same objects) and bends the previous segment as the host did; a removal
// rebuilds the line.
TEST_F(NodeCurveRoom, AClientExtendsItsLineByTheNewTail)
{
	AVornicCurveNode* Curve = CurvedLineOfThree();
	AVornicCurveNode* OnAda = Arrived(1, Curve);
	ASSERT_NE(OnAda, nullptr);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->GetSegments().Num() == 2; }));
	const TArray<USplineMeshComponent*> Before = OnAda->GetSegments();
	const TArray<UStaticMeshComponent*> CornersBefore = OnAda->GetCorners();

	Curve->AddPoint(FVector(-2, 1, 1));
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->GetSegments().Num() == 3; }));
	Session->TickFrames(3);
	ASSERT_EQ(OnAda->GetSegments().Num(), 3);
	ASSERT_EQ(OnAda->GetCorners().Num(), 4);
	for (int32 i = 0; i < 2; ++i)
	{
		EXPECT_EQ(OnAda->GetSegments()[i], Before[i]) << "segment " << i << " was rebuilt";
	}
	for (int32 i = 0; i < 3; ++i)
	{
		EXPECT_EQ(OnAda->GetCorners()[i], CornersBefore[i]) << "sphere " << i << " was rebuilt";
	}
	for (int32 i = 0; i < 3; ++i)
	{
		const USplineMeshComponent* Mine = OnAda->GetSegments()[i];
		const USplineMeshComponent* Hosts = Curve->GetSegments()[i];
		EXPECT_TRUE(Mine->GetEndPosition().Equals(Hosts->GetEndPosition(), 1e-3)) << i;
		EXPECT_TRUE(Mine->GetEndTangent().Equals(Hosts->GetEndTangent(), 1e-3)) << i;
	}

	Curve->RemovePoint(Curve->GetPoints().Items[0].PointId);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->GetSegments().Num() == 2; }));
	EXPECT_FALSE(OnAda->GetSegments().Contains(Before[1]));
}

TEST_F(NodeCurveRoom, ALateJoinFinishesLoadingTheLineOnEveryPeer)
{
	AVornicCurveNode* Curve = HostSpawn<AVornicCurveNode>(TEXT("Line"));
	Curve->AddPoint(FVector(0, 0, 0));
	Curve->AddPoint(FVector(0, 0, 1));
	AVornicCurveNode* OnAda = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (OnAda = CopyOn(1, Curve)) != nullptr; }));
	EXPECT_FALSE(OnAda->IsLoadFinalized());
	GameMode->OnUserJoinedScene.Broadcast(HostPlayer);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->IsLoadFinalized() && Curve->IsLoadFinalized(); }));
	EXPECT_NE(OnAda->GetVornicTransform(), nullptr);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->GetSegments().Num() == 1; }));
}

TEST_F(NodeCurveRoom, AClientsLineTakesTheHostsEditedMaterial)
{
	AVornicMaterial* Material = Host->SpawnActor<AVornicMaterial>();
	Material->SetReplicates(true);
	Material->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Package->AddEntity(FVornicEntityRef(Material));
	Material->SetBasicMaterial(UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault,
		GameState->GetVornicData()->GetUnrealMaterial(TEXT("Default")), Material), false);
	AVornicCurveNode* Curve = HostSpawn<AVornicCurveNode>(TEXT("Line"));
	Curve->SetMaterial(Material);
	Curve->AddPoint(FVector(0, 0, 0));
	Curve->AddPoint(FVector(0, 0, 1));
	Curve->FinalizeLoad();
	Material->SetMaterialColor(FLinearColor(1, 0, 0, 1));
	ASSERT_EQ(Curve->GetSegments()[0]->GetMaterial(0), Material->BasicMaterial);

	AVornicMaterial* MaterialOnAda = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (MaterialOnAda = CopyOn(1, Material)) != nullptr; }));
	AVornicCurveNode* OnAda = Arrived(1, Curve);
	ASSERT_NE(OnAda, nullptr);
	EXPECT_EQ(OnAda->GetMaterial(), MaterialOnAda);
	ASSERT_TRUE(Session->TickUntil([&] {
		const UVornicBasicMaterial* Shown = OnAda->GetSegments().Num() == 1 ? Cast<UVornicBasicMaterial>(OnAda->GetSegments()[0]->GetMaterial(0)) : nullptr;
		return Shown && FVornicMaterialUtils::GetBaseColor(Shown).Equals(FLinearColor(1, 0, 0, 1));
	}));
	EXPECT_EQ(OnAda->GetCorners()[0]->GetMaterial(0), MaterialOnAda->BasicMaterial);
}
