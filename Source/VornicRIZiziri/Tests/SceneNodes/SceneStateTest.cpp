// Scene states: their keys narrowed to the subtrees they cover, the initial state's values put back
// under those subtrees before a state's own, visibility from the nodes shown when the state was
// made, the caught-up and forwarded forms, and the state's JSON reference.
#include "NodeTestWorld.h"
#include "SceneStateAppliedCounter.h"

#include "Characters/VornicDesktopCharacter.h"
#include "Components/PointLightComponent.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Data/VornicGeometry.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeProto.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "System/VornicViewerGameState.h"

using namespace VornicNodeTests;

namespace
{
	FMatrix At(double X) { return FTransform(FQuat::Identity, FVector(X, 0.0, 0.0), FVector::OneVector).ToMatrixWithScale(); }

	class SceneStates : public FNodeTest
	{
	protected:
		void SetUp() override
		{
			FNodeTest::SetUp();
			World->GameState->GetSceneManager()->SetTheScene(Root);
			// Root - Group - (Box, Lamp); Root - Outside.
			Group = Node(TEXT("Group"), Root, 10.0);
			Box = Node(TEXT("Box"), Group, 20.0);
			Lamp = Node(TEXT("Lamp"), Group, 30.0);
			Outside = Node(TEXT("Outside"), Root, 40.0);
			Initial = State(true);
			for (AVornicTransformNode* Each : {Group, Box, Lamp, Outside})
			{
				Key(Initial, Each, Each->GetVornicTransform()->GetTransform().GetTranslation().X);
			}
			Initial->bApplyTransforms = true;
		}

		AVornicTransformNode* Node(const TCHAR* Name, AVornicTransformNode* Parent, double X)
		{
			AVornicTransformNode* Made = Spawn(Name);
			Made->SetParentNode(Parent, TEXT("KeepRelative"));
			Made->SetNodeMobility(EComponentMobility::Movable);
			auto Record = MakeShared<FVornicTransform>();
			Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Package->AddBasicEntity(Record);
			Made->SetVornicTransform(Record);
			Record->SetTransform(At(X), true, false, false);
			return Made;
		}

		AVornicSceneState* State(bool bInitial)
		{
			AVornicSceneState* Made = World->GetWorld()->SpawnActor<AVornicSceneState>();
			Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Made->GameState = World->GameState;
			Made->bIsInitialSceneState = bInitial;
			Made->bRootsRecorded = !bInitial;
			Made->InitialSceneState = bInitial ? nullptr : Initial;
			return Made;
		}

		static void Key(AVornicSceneState* Into, const AVornicTransformNode* Node, double X)
		{
			const FVornicGUID TransformKey = Node->GetVornicTransform()->GetEntityGuid();
			Into->TransformGuids.Add(TransformKey);
			Into->TransformKeyFrames.Add(TransformKey, {FVornicTransformKeyFrame{0, At(X), FVector::ZeroVector}});
		}

		static double X(const AVornicTransformNode* Node) { return Node->GetRootComponent()->GetRelativeLocation().X; }

		AVornicTransformNode* Group = nullptr;
		AVornicTransformNode* Box = nullptr;
		AVornicTransformNode* Lamp = nullptr;
		AVornicTransformNode* Outside = nullptr;
		AVornicSceneState* Initial = nullptr;
	};
}

TEST_F(SceneStates, SetUpKeepsOnlyKeysOfTheCoveredSubtreesAndAStateCoveringNothingCannotApply)
{
	AVornicSceneState* Covering = State(false);
	Covering->ConsideredRoots.Add(Group->GetEntityGuid());
	Key(Covering, Box, 1.0);
	Key(Covering, Outside, 2.0);
	const FVornicGUID Hidden = Outside->GetEntityGuid();
	Covering->VisibilityGuids.Add(Hidden);
	Covering->SetupSceneState();
	EXPECT_TRUE(Covering->bCanApply);
	EXPECT_EQ(Covering->TransformGuids.Num(), 1);
	EXPECT_TRUE(Covering->TransformGuids.Contains(Box->GetVornicTransform()->GetEntityGuid()));
	EXPECT_TRUE(Covering->VisibilityGuids.Contains(Hidden)) << "visibility keys stay whole";
	EXPECT_EQ(Covering->TransformKeyFrames.Num(), 2) << "key frames stay whole";

	// Keys kept whole: the initial state, a state without roots, and a state of an older document.
	Initial->SetupSceneState();
	EXPECT_EQ(Initial->TransformGuids.Num(), 4);
	struct FCase
	{
		bool bRootsRecorded;
		bool bCamera;
		bool bCanApply;
	};
	for (const FCase Case : {FCase{true, false, false}, FCase{false, false, true}, FCase{true, true, true}})
	{
		AVornicSceneState* Bare = State(false);
		Bare->bRootsRecorded = Case.bRootsRecorded;
		Bare->bApplyCamera = Case.bCamera;
		Key(Bare, Outside, 3.0);
		Bare->bApplyTransforms = true;
		Bare->SetupSceneState();
		EXPECT_EQ(Bare->bCanApply, Case.bCanApply) << Case.bRootsRecorded << Case.bCamera;
		EXPECT_EQ(Bare->TransformGuids.Num(), 1);
		Bare->Apply();
		EXPECT_EQ(Bare->GetNumApplied(), Case.bCanApply ? 1 : 0);
		EXPECT_EQ(X(Outside), Case.bCanApply ? 3.0 : 40.0);
		Outside->GetVornicTransform()->SetTransform(At(40.0), true, false, false);
	}
}

TEST_F(SceneStates, SetUpKeepsTheLightsSlotZeroMaterialsAndSkinnedMorphsOfTheCoveredSubtreeOnly)
{
	AActor* Holder = World->GetWorld()->SpawnActor<AActor>();
	// A lamp and a mesh below the covered group, and the same beside it under the root.
	const auto Furnish = [&](AVornicTransformNode* Parent, FVornicGUID& OutLight, FVornicGUID& OutMaterial) {
		auto Record = MakeShared<FVornicLight>();
		Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Package->AddBasicEntity(Record);
		Record->SetLight(NewObject<UPointLightComponent>(Holder));
		AVornicLightSourceNode* Lamp = Spawn<AVornicLightSourceNode>(TEXT("Lamp"));
		Lamp->SetNodeMobility(EComponentMobility::Movable);
		Lamp->SetParentNode(Parent, TEXT("KeepRelative"));
		Lamp->SetLight(Record);
		AVornicMaterial* Material = World->GetWorld()->SpawnActor<AVornicMaterial>();
		Material->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Package->AddEntity(FVornicEntityRef(Material));
		AVornic3DObjectNode* Mesh = Spawn<AVornic3DObjectNode>(TEXT("Mesh"));
		Mesh->SetNodeMobility(EComponentMobility::Movable);
		Mesh->SetParentNode(Parent, TEXT("KeepRelative"));
		Mesh->SetMaterial(Material);
		OutLight = Record->GetEntityGuid();
		OutMaterial = Material->GetEntityGuid();
	};
	// A mesh whose slot-0 geometry morphs; the state follows the morphs of skinned meshes only.
	const auto Morphing = [&](AVornic3DObjectNode* Mesh, AVornicTransformNode* Parent, int32 Count) {
		Mesh->SetNodeMobility(EComponentMobility::Movable);
		Mesh->SetParentNode(Parent, TEXT("KeepRelative"));
		// One triangle: a mesh section takes only geometry with vertices and indices.
		auto Geometry = MakeShared<FVornicGeometry>();
		Geometry->PositionTable = MakeShared<FVornicPositionTable>();
		Geometry->PositionTable->Init(3);
		Geometry->IndexTable = MakeShared<FVornicIndexTable>();
		Geometry->IndexTable->Init(3);
		for (uint32 Corner = 0; Corner < 3; ++Corner)
		{
			(*Geometry->IndexTable)[Corner] = Corner;
		}
		Geometry->MorphingTable = MakeShared<FVornicMorphingTable>();
		TArray<FVornicGUID> Keys;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			auto Target = MakeShared<FVornicMorphingTarget>();
			Target->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Geometry->MorphingTable->AddMorphTarget(uint32(Index), Target);
			Keys.Add(Target->GetEntityGuid());
		}
		EXPECT_TRUE(Mesh->SetGeometryWithoutUpdate(0, Geometry));
		return Keys;
	};
	FVornicGUID LightIn, MaterialIn, LightOut, MaterialOut;
	Furnish(Box, LightIn, MaterialIn);
	Furnish(Outside, LightOut, MaterialOut);
	const TArray<FVornicGUID> SkinnedIn = Morphing(Spawn<AVornic3DSkeletalObjectNodeProto>(TEXT("Skin")), Box, 2);
	const TArray<FVornicGUID> PlainIn = Morphing(Spawn<AVornic3DObjectNode>(TEXT("Plain")), Box, 1);
	const TArray<FVornicGUID> SkinnedOut = Morphing(Spawn<AVornic3DSkeletalObjectNodeProto>(TEXT("Skin")), Outside, 1);

	AVornicSceneState* Covering = State(false);
	Covering->ConsideredRoots.Add(Group->GetEntityGuid());
	Covering->LightGuids = {LightIn, LightOut};
	Covering->MaterialGuids = {MaterialIn, MaterialOut};
	Covering->MorphGuids = {SkinnedIn[0], SkinnedIn[1], PlainIn[0], SkinnedOut[0]};
	Covering->SetupSceneState();
	EXPECT_TRUE(Covering->bCanApply);
	EXPECT_EQ(Covering->LightGuids.Num(), 1);
	EXPECT_TRUE(Covering->LightGuids.Contains(LightIn));
	EXPECT_EQ(Covering->MaterialGuids.Num(), 1);
	EXPECT_TRUE(Covering->MaterialGuids.Contains(MaterialIn));
	EXPECT_EQ(Covering->MorphGuids.Num(), 2);
	EXPECT_TRUE(Covering->MorphGuids.Contains(SkinnedIn[0]));
	EXPECT_TRUE(Covering->MorphGuids.Contains(SkinnedIn[1]));
}

TEST_F(SceneStates, ApplyingPutsBackTheInitialValuesUnderItsRootsThenSetsItsOwnAndItsVisibility)
{
	AVornicSceneState* Evening = State(false);
	Evening->ConsideredRoots.Add(Group->GetEntityGuid());
	Key(Evening, Box, 25.0);
	Evening->bApplyTransforms = true;
	Evening->bApplyHiddenAttributes = true;
	Evening->IdsOfNodesShownAtCreationTime.Add(Box->GetEntityGuid());
	Evening->SetupSceneState();
	USceneStateAppliedCounter* Counter = NewObject<USceneStateAppliedCounter>();
	Evening->OnSceneStateApplied.AddDynamic(Counter, &USceneStateAppliedCounter::OnApplied);
	const int32& Events = Counter->Applied;

	// Everything moved away; the box hidden.
	for (AVornicTransformNode* Each : {Group, Box, Lamp, Outside})
	{
		Each->GetVornicTransform()->SetTransform(At(99.0), true, false, false);
	}
	Box->SetVisibility(false, false);

	Evening->Apply();
	EXPECT_EQ(Events, 1);
	// Under the roots: the initial places, the state's own for the box; outside: untouched.
	EXPECT_EQ(X(Group), 10.0);
	EXPECT_EQ(X(Lamp), 30.0);
	EXPECT_EQ(X(Box), 25.0);
	EXPECT_EQ(X(Outside), 99.0);
	// Only the shown node is visible under the roots; nothing outside them changes.
	EXPECT_TRUE(Box->IsVisible(false));
	EXPECT_FALSE(Lamp->IsVisible(false));
	EXPECT_FALSE(Group->IsVisible(false));
	EXPECT_TRUE(Outside->IsVisible(false));

	// The forwarded form changes the scene the same way and raises no event; the caught-up form
	// raises it.
	Box->GetVornicTransform()->SetTransform(At(99.0), true, false, false);
	Evening->ApplyForwarded();
	EXPECT_EQ(X(Box), 25.0);
	EXPECT_EQ(Events, 1);
	EXPECT_FALSE(Evening->bApplyingForwarded);
	Evening->ApplyCaughtUp();
	EXPECT_EQ(Events, 2);
}

// Only a root with its own shared transform takes its subtree back to the initial values; the
// state's own keys under such a root still apply.
TEST_F(SceneStates, ARootWithoutItsOwnSharedTransformHasNothingBelowItPutBack)
{
	AVornicSceneState* Evening = State(false);
	Evening->ConsideredRoots.Add(Group->GetEntityGuid());
	Key(Evening, Box, 25.0);
	Evening->bApplyTransforms = true;
	Evening->SetupSceneState();
	Group->SetVornicTransform(nullptr);
	Lamp->GetVornicTransform()->SetTransform(At(99.0), true, false, false);
	Evening->Apply();
	EXPECT_EQ(X(Lamp), 99.0);
	EXPECT_EQ(X(Box), 25.0) << "the state's own key stays kept from its set-up";
}

TEST_F(SceneStates, WithoutRootsTheShownListDecidesTheWholeScenesVisibilityAndTheInitialStateNeverHides)
{
	AVornicSceneState* Focus = State(false);
	Focus->bRootsRecorded = false;
	Focus->bApplyHiddenAttributes = true;
	Focus->IdsOfNodesShownAtCreationTime.Add(Lamp->GetEntityGuid());
	Focus->SetupSceneState();
	Focus->Apply();
	// Hiding is recursive from the root's children down; the listed node is shown again on its own.
	EXPECT_FALSE(Group->IsVisible(false));
	EXPECT_FALSE(Box->IsVisible(false));
	EXPECT_FALSE(Outside->IsVisible(false));
	EXPECT_TRUE(Lamp->IsVisible(false));

	Initial->bApplyHiddenAttributes = true;
	Initial->IdsOfNodesShownAtCreationTime.Add(Outside->GetEntityGuid());
	Initial->Apply();
	EXPECT_FALSE(Outside->IsVisible(false));
	EXPECT_TRUE(Lamp->IsVisible(false));
}

TEST_F(SceneStates, MaterialsAndLightsTakeTheirFrameZeroValueAndKeysWithoutOneLeaveTheSceneAsItIs)
{
	AActor* Holder = World->GetWorld()->SpawnActor<AActor>();
	const auto MakeMaterial = [&]() {
		AVornicMaterial* Made = World->GetWorld()->SpawnActor<AVornicMaterial>();
		Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Package->AddEntity(FVornicEntityRef(Made));
		Made->SetBasicMaterial(UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, nullptr, World->GameState), false);
		return Made;
	};
	const auto MakeLight = [&]() {
		auto Made = MakeShared<FVornicLight>();
		Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Package->AddBasicEntity(Made);
		Made->SetLight(NewObject<UPointLightComponent>(Holder));
		return Made;
	};
	UVornicBasicMaterial* Evening = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, nullptr, World->GameState);
	ULightComponent* Dim = NewObject<UPointLightComponent>(Holder);

	// Per key: its first frame (none: no entry at all), and whether the state's value is set.
	struct FCase
	{
		const char* Name;
		int32 FirstFrame;
		bool bSet;
	};
	for (const FCase Case : {FCase{"at frame 0", 0, true}, FCase{"first value later", 12, false}, FCase{"no frames", -1, false}})
	{
		AVornicMaterial* Material = MakeMaterial();
		UVornicBasicMaterial* Before = Material->BasicMaterial;
		TSharedPtr<FVornicLight> Light = MakeLight();
		ULightComponent* LitBefore = Light->GetLight();

		AVornicSceneState* Made = State(false);
		Made->bRootsRecorded = false;
		Made->bApplyMaterials = true;
		Made->bApplyLights = true;
		Made->MaterialGuids.Add(Material->GetEntityGuid());
		Made->LightGuids.Add(Light->GetEntityGuid());
		if (Case.FirstFrame >= 0)
		{
			Made->MaterialKeyFrames.Add(Material->GetEntityGuid(), {{Case.FirstFrame, Evening}});
			Made->LightKeyFrames.Add(Light->GetEntityGuid(), {{Case.FirstFrame, Dim}});
		}
		else
		{
			Made->MaterialKeyFrames.Add(Material->GetEntityGuid(), {});
		}
		Made->SetupSceneState();
		Made->Apply();
		EXPECT_EQ(Made->GetNumApplied(), 1) << Case.Name;
		ASSERT_NE(Material->BasicMaterial, nullptr) << Case.Name;
		EXPECT_EQ(Material->BasicMaterial == Before, !Case.bSet) << Case.Name;
		ASSERT_NE(Light->GetLight(), nullptr) << Case.Name;
		EXPECT_EQ(Light->GetLight(), Case.bSet ? Dim : LitBefore) << Case.Name;
	}
}

TEST_F(SceneStates, ARoomKeepsTheAppliedStatesInOrderAndThePlayerLetsGoOfCoveredRoomModels)
{
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(World->GameState);
	Room->bActive = true;
	// The group and the outside node were made in the room (catalog models); a node below the group
	// belongs to the group's model.
	for (const AVornicTransformNode* Made : {Group, Outside})
	{
		Room->MadeNodes.Add({UVornicRoomClock::Key(Made->GetEntityGuid()), true});
	}
	AVornicDesktopCharacter* Walker = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
	World->LocalController->Possess(Walker);
	const auto Holds = [Walker](AVornicTransformNode* Node) {
		FVornicSetTargetInfo Info;
		Info.bEnableSceneBuild = true;
		Info.InteractionID = 0;
		Walker->SetSceneBuildTarget(Node, Info);
	};
	const auto Text = [](const AVornicSceneState* Of) { return Of->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower(); };

	// A state whose visibility covers the group lets go of a node of the group's model, not of the
	// model outside; a node of no room model is kept.
	AVornicSceneState* Evening = State(false);
	Evening->ConsideredRoots.Add(Group->GetEntityGuid());
	Evening->bApplyHiddenAttributes = true;
	Evening->IdsOfNodesShownAtCreationTime.Add(Box->GetEntityGuid());
	Evening->SetupSceneState();
	AVornicSceneState* Morning = State(false);
	Morning->bApplyRenderingInfo = true;
	Morning->SetupSceneState();
	Holds(Outside);
	Evening->Apply();
	EXPECT_EQ(Walker->GetSceneBuildTarget(), Outside);
	Holds(Lamp);
	Evening->Apply();
	EXPECT_EQ(Walker->GetSceneBuildTarget(), nullptr);
	Holds(Root);
	Evening->Apply();
	EXPECT_EQ(Walker->GetSceneBuildTarget(), Root);
	// A state with a viewpoint lets go of any room model; one that neither moves the player nor
	// covers the model keeps it.
	Holds(Outside);
	Morning->Apply();
	EXPECT_EQ(Walker->GetSceneBuildTarget(), Outside);
	Morning->bApplyCamera = true;
	Morning->Apply();
	EXPECT_EQ(Walker->GetSceneBuildTarget(), nullptr);

	// Applied states move to the end of the room's list, forwarded ones too; the initial state
	// empties it.
	EXPECT_EQ(Room->AppliedStates, (TArray<FString>{Text(Evening), Text(Morning)}));
	Evening->ApplyForwarded();
	EXPECT_EQ(Room->AppliedStates, (TArray<FString>{Text(Morning), Text(Evening)}));
	Initial->Apply();
	EXPECT_TRUE(Room->AppliedStates.IsEmpty());
	// Outside a room nothing is noted.
	Room->bActive = false;
	Evening->Apply();
	Room->bActive = true;
	EXPECT_TRUE(Room->AppliedStates.IsEmpty());
}

TEST_F(SceneStates, TheJsonReferenceNamesTheKindThePackageAndTheLowerCaseKey)
{
	AVornicSceneState* Made = State(false);
	Made->SetEntityGuid(FVornicGUID(3, FGuid(0xABCDEF01, 0x23456789, 0xABCDEF01, 0x23456789)));
	EXPECT_EQ(Made->Save(), TEXT("{\"type\":\"SceneState\",\"package_id\":3,\"guid\":\"abcdef01-2345-6789-abcd-ef0123456789\"}"));
	// A scene state and a plain sequence are entities of their own kinds, apart from quizzes (28).
	EXPECT_EQ(Made->GetEntityType(), 27);
	EXPECT_EQ(World->GetWorld()->SpawnActor<AVornicAnimationSequence>()->GetEntityType(), 26);
}

TEST_F(SceneStates, AnAnimatedStateMovesOverASecondWhileItsCaughtUpFormPlacesAtOnceAndKeepsThePlayer)
{
	AVornicDesktopCharacter* Walker = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
	World->LocalController->Possess(Walker);
	AVornicSceneState* Tour = State(false);
	Tour->bRootsRecorded = false;
	Key(Tour, Box, 25.0);
	Tour->bApplyTransforms = true;
	Tour->bApplyTransformAnimation = true;
	Tour->bApplyCamera = true;
	Tour->CameraLocation = FVector(0.0, 800.0, 0.0);
	Tour->SetupSceneState();
	const FVector Standing = Walker->GetActorLocation();

	Box->GetVornicTransform()->SetTransform(At(99.0), true, false, false);
	Tour->ApplyCaughtUp();
	EXPECT_EQ(X(Box), 25.0);
	EXPECT_TRUE(Walker->GetActorLocation().Equals(Standing)) << "a late joiner is not moved";
	EXPECT_TRUE(Tour->bApplyTransformAnimation);
	EXPECT_TRUE(Tour->bApplyCamera);

	Box->GetVornicTransform()->SetTransform(At(99.0), true, false, false);
	Tour->Apply();
	EXPECT_FALSE(Walker->GetActorLocation().Equals(Standing, 100.0));
	EXPECT_GT(X(Box), 25.0) << "the move starts where the node stands";
	World->TickFor(1.2f);
	EXPECT_NEAR(X(Box), 25.0, 1e-3);

	// A copy without authority (a client's) does not start an application; the caught-up form,
	// which a late joiner runs on its own copy, does.
	Tour->SetRole(ROLE_SimulatedProxy);
	const int32 Applied = Tour->GetNumApplied();
	Box->GetVornicTransform()->SetTransform(At(99.0), true, false, false);
	Tour->Apply();
	EXPECT_EQ(Tour->GetNumApplied(), Applied);
	EXPECT_EQ(X(Box), 99.0);
	Tour->ApplyCaughtUp();
	EXPECT_EQ(X(Box), 25.0);
}

TEST_F(SceneStates, KeysOfTheWrongKindAndViewerStartNodesAreSkippedAndNoGameStateStopsAfterTheReset)
{
	AVornicMaterial* Material = World->GetWorld()->SpawnActor<AVornicMaterial>();
	Material->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Package->AddEntity(FVornicEntityRef(Material));
	UVornicBasicMaterial* Evening = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, nullptr, World->GameState);

	// A node's key among the materials and among the transforms is passed over; the rest is set.
	AVornicSceneState* Mixed = State(false);
	Mixed->bRootsRecorded = false;
	Mixed->bApplyMaterials = true;
	Mixed->bApplyTransforms = true;
	for (const FVornicGUID& Each : {Box->GetEntityGuid(), Material->GetEntityGuid()})
	{
		Mixed->MaterialGuids.Add(Each);
		Mixed->MaterialKeyFrames.Add(Each, {{0, Evening}});
	}
	Mixed->TransformGuids.Add(Lamp->GetEntityGuid());
	Mixed->TransformKeyFrames.Add(Lamp->GetEntityGuid(), {FVornicTransformKeyFrame{0, At(5.0), FVector::ZeroVector}});
	Key(Mixed, Outside, 45.0);
	// A transform key whose first value comes later than frame 0 is passed over too.
	const FVornicGUID Late = Box->GetVornicTransform()->GetEntityGuid();
	Mixed->TransformGuids.Add(Late);
	Mixed->TransformKeyFrames.Add(Late, {FVornicTransformKeyFrame{12, At(77.0), FVector::ZeroVector}});
	Mixed->SetupSceneState();
	Mixed->Apply();
	EXPECT_EQ(Material->BasicMaterial, Evening);
	EXPECT_EQ(X(Lamp), 30.0);
	EXPECT_EQ(X(Outside), 45.0);
	EXPECT_NE(X(Box), 77.0);

	// A listed viewer-start node is left hidden; another listed node is shown.
	Data->SetViewerStartComponent(Lamp);
	Data->SetupViewerStartGUIDs();
	Lamp->SetVisibility(false, false);
	Box->SetVisibility(false, false);
	AVornicSceneState* Focus = State(false);
	Focus->bRootsRecorded = false;
	Focus->bApplyHiddenAttributes = true;
	Focus->IdsOfNodesShownAtCreationTime = {Lamp->GetEntityGuid(), Box->GetEntityGuid()};
	Focus->SetupSceneState();
	Focus->Apply();
	EXPECT_FALSE(Lamp->IsVisible(false));
	EXPECT_TRUE(Box->IsVisible(false));

	// Without a game state the initial values are still put back, but the state sets nothing of its
	// own, notes nothing in the room and raises no event.
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(World->GameState);
	Room->bActive = true;
	AVornicSceneState* Orphan = State(false);
	Orphan->ConsideredRoots.Add(Group->GetEntityGuid());
	Key(Orphan, Box, 21.0);
	Orphan->bApplyTransforms = true;
	Orphan->GameState = nullptr;
	USceneStateAppliedCounter* Counter = NewObject<USceneStateAppliedCounter>();
	Orphan->OnSceneStateApplied.AddDynamic(Counter, &USceneStateAppliedCounter::OnApplied);
	const int32& Events = Counter->Applied;
	Lamp->GetVornicTransform()->SetTransform(At(99.0), true, false, false);
	Orphan->Apply();
	EXPECT_EQ(Orphan->GetNumApplied(), 1);
	EXPECT_EQ(X(Lamp), 30.0);
	EXPECT_EQ(X(Box), 20.0);
	EXPECT_EQ(Events, 0);
	EXPECT_TRUE(Room->AppliedStates.IsEmpty());
}
