// Forward batches between a host and a late joiner: the host sends what a chain begun before the
// joiner's snapshot changes (node rows of each family), the joiner applies a batch only for such a
// chain, family by family; rest poses go to the rest-pose reader whatever their lineage. Snapshots
// carry the same families, and derived-GUID counters with rewinds for the room clock's replay.
#include "RoomMachines.h"

#include "Collab/VornicCollab.h"
#include "Data/VornicAttributes.h"
#include "Data/VornicData.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Behaviours/VornicBehaviourComponent.h"
#include "CoreGlobals.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "Data/VornicPackage.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"

#include "Misc/OutputDeviceMemory.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace VornicRoomTests;

namespace
{
	// Parses the batch text a test wrote. Malformed text records a test failure and yields an
	// empty object instead of a null pointer, so callers can dereference the result inside the
	// call to ApplyForward without a check of their own.
	TSharedRef<FJsonObject> ForwardBatchOf(const FString& Text)
	{
		const TSharedPtr<FJsonObject> Parsed = VornicCollab::FromJson(Text);
		EXPECT_TRUE(Parsed.IsValid()) << TCHAR_TO_UTF8(*Text);
		return Parsed.IsValid() ? Parsed.ToSharedRef() : MakeShared<FJsonObject>();
	}

	// Registers an event system under a GUID made from Seed, so calling this with the same seed on
	// two machines gives two systems that a "sys" row can address by one id. The system goes both
	// into the list and into the map by GUID.
	UVornicEventResponseSystem* AddRoomSystem(FViewerMachine& M, uint32 Seed, bool bEnabled)
	{
		UVornicEventResponseSystem* System = NewObject<UVornicEventResponseSystem>(M.Machine.Events);
		System->SystemGuid = FVornicGUID(UVornicData::MainPackageID, FGuid(0x5A, 0, 0, Seed));
		System->bEnabled = bEnabled;
		M.Machine.Events->EventSystems.Add(System);
		M.Machine.Events->SystemsByGuid.Add(System->SystemGuid, System);
		return System;
	}

	// A gadget node of the main package under a key every machine shares.
	template <typename T>
	T* GadgetNode(FViewerMachine& M, uint32 Seed)
	{
		// The shared GUID is set before the node goes into the package, so the package receives an
		// entity that already carries its final key.
		T* Made = M.Machine.World->SpawnActor<T>();
		Made->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xC0, 0, 0, Seed)));
		M.Package->AddEntity(FVornicEntityRef(Made));
		return Made;
	}
}

// Drives ApplyForward directly, with no host or relay, to pin down its gate: a batch passes when
// its "e" is at least 1 and at most the joiner's JoinLineage. Batches marked "r" go round that
// gate.
TEST(RoomForward, OnlyBatchesOfChainsBegunBeforeTheJoinAreApplied)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	AVornicTransformNode* Node = Joiner.Node(4);
	const FString Id = Joiner.Session->NodeGuid(Node);
	struct FCase
	{
		// E is pasted into the batch as raw JSON, which is why it is text: it can then be a
		// fraction or null as well as a whole number.
		int32 JoinLineage;
		const TCHAR* E;
		bool bApplied;
	};
	// With a join at 7, a batch of 7 is applied, and so is 7.9, so the fraction does not push it
	// past the limit. 8 began after the join. 0, -3 and null name no chain, as the first chain has
	// lineage 1. A JoinLineage of 0 takes no chain at all, not even 1.
	const FCase Cases[] = {
		{7, TEXT("7"), true},
		{7, TEXT("7.9"), true},
		{7, TEXT("8"), false},
		{7, TEXT("0"), false},
		{7, TEXT("-3"), false},
		{7, TEXT("null"), false},
		{0, TEXT("1"), false},
	};
	for (const FCase& Case : Cases)
	{
		// Each case starts with the node shown and no grab flags, or the effect of an applied
		// batch would carry over into the next case and hide a refusal.
		Node->SetVisibility(true, false);
		Joiner.Session->GrabbableFlags.Reset();
		Joiner.Session->JoinLineage = Case.JoinLineage;
		// Rows and a cue: an ignored batch applies neither.
		Joiner.Session->ApplyForward(*ForwardBatchOf(FString::Printf(
			TEXT("{\"e\":%s,\"x\":{\"vis\":[[\"%s\",0]],\"grabon\":[[\"%s\",1]]},\"q\":[[\"media\",[\"sound\",\"%s\",2]]]}"), Case.E, *Id, *Id, *Id)));
		// Two families are compared with the same expected value, because the gate must take or
		// refuse the batch as a whole and not family by family.
		EXPECT_EQ(!Node->IsVisible(true), Case.bApplied) << "e " << TCHAR_TO_UTF8(Case.E) << ", joined at " << Case.JoinLineage;
		EXPECT_EQ(Joiner.Session->GrabbableFlags.Contains(Id), Case.bApplied) << TCHAR_TO_UTF8(Case.E);
	}

	// A rest-pose batch is read whatever its lineage; a node this user holds stays in the hand.
	Joiner.Session->JoinLineage = 0;
	// Unreal refuses to move a registered component that is not Movable, so without this line the
	// pose rows below could not change the location.
	Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	const FVector Before = Node->GetActorLocation();
	// Lineage 99 against a JoinLineage of 0 would be refused as a chain batch; the "r" field alone
	// lets it in. It is written as the string "1" here and as true in the next batch, which has no
	// "e" at all, and both forms must count as set.
	Joiner.Session->ApplyForward(*ForwardBatchOf(FString::Printf(TEXT("{\"e\":99,\"r\":\"1\",\"x\":{\"xf\":[[\"%s\",[1,2,3],[0,0,0,1],1,\"\",[1,1,1]]]}}"), *Id)));
	EXPECT_FALSE(Node->GetActorLocation().Equals(Before, 1e-3)) << "the rest pose landed";
	const FVector Landed = Node->GetActorLocation();
	// The node is marked as held before a pose with another x (4 instead of 1) arrives. If the
	// hold were ignored, the location would differ from Landed by far more than the tolerance.
	Joiner.Session->LocalHolds.Add(Id);
	Joiner.Session->ApplyForward(*ForwardBatchOf(FString::Printf(TEXT("{\"r\":true,\"x\":{\"xf\":[[\"%s\",[4,2,3],[0,0,0,1],1,\"\",[1,1,1]]]}}"), *Id)));
	EXPECT_TRUE(Node->GetActorLocation().Equals(Landed, 1e-3));
}

// One batch mixes good rows with rows of a missing node, rows that are too short and a row whose
// id is a number. The good rows must take effect and the others must neither stop them nor leave
// entries behind.
TEST(RoomForward, GrabSystemAndGearRowsChangeOnlyWhatTheyName)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	Joiner.Session->JoinLineage = 3;
	AVornicTransformNode* Node = Joiner.Node(5);
	const FString Id = Joiner.Session->NodeGuid(Node);
	// A well-formed GUID in the form GadgetNode gives its nodes, but with a seed that no node here
	// has. The row therefore gets past any format check and fails at the lookup of the node.
	const FString Missing = TEXT("000000c0-0000-0000-0000-0000000000ee");
	UVornicEventResponseSystem* Off = AddRoomSystem(Joiner, 1, false);
	UVornicEventResponseSystem* On = AddRoomSystem(Joiner, 2, true);
	const FString OffId = UVornicRoomClock::Key(Off->SystemGuid);
	const FString OnId = UVornicRoomClock::Key(On->SystemGuid);

	// "grabon" before "nograb"; a row of a node that does not exist leaves both maps alone.
	Joiner.Session->ApplyForward(*ForwardBatchOf(FString::Printf(TEXT("{\"e\":3,\"x\":{\"nograb\":[[\"%s\",1],[\"%s\",1]],\"grabon\":[[\"%s\",1],[\"%s\",0]],")
														TEXT("\"sys\":[[\"%s\",1],[\"%s\",1],[\"%s\"],[5,1]],\"gear\":[[\"%s\",-1],[\"%s\",42,1],[\"%s\"]]}}"),
		*Id, *Missing, *Id, *Missing, *OffId, *OnId, *OnId, *Id, *Id, *Id)));
	// FindRef gives false for an absent key, so a true result shows both that the entry exists and
	// that it is set.
	EXPECT_TRUE(Joiner.Session->GrabbableFlags.FindRef(Id));
	EXPECT_FALSE(Joiner.Session->GrabbableFlags.Contains(Missing));
	EXPECT_FALSE(Joiner.Session->IgnoreGrabFlags.Contains(Missing));
	EXPECT_TRUE(Joiner.Session->IgnoreGrabFlags.FindRef(Id));
	EXPECT_TRUE(Node->IsIgnoringGrab());
	EXPECT_TRUE(Off->bEnabled) << "a system row switches its system";
	// This system was on before and its good row says 1; the short row that follows, with an id
	// and no state, must not be read as a 0 that switches it off.
	EXPECT_TRUE(On->bEnabled);
	// The joiner's own logic did not make these changes: nothing of them goes back to the room.
	EXPECT_EQ(Joiner.Session->NumOutboxEvents(), 0);

	// Forwarded grab flags are the room's flags, and a snapshot given here carries them.
	const TSharedRef<FJsonObject> State = Joiner.Session->BuildSnapshot();
	const TArray<TSharedPtr<FJsonValue>> NoGrab = State->GetArrayField(TEXT("nograb"));
	// A single row shows that the missing node was not remembered for later joiners either.
	ASSERT_EQ(NoGrab.Num(), 1);
	EXPECT_EQ(NoGrab[0]->AsArray()[0]->AsString(), Id);
	const TArray<TSharedPtr<FJsonValue>> Systems = State->GetArrayField(TEXT("sys"));
	// Both systems are listed, and both are on by now, so the check of the first row's state holds
	// whichever of the two it names.
	ASSERT_EQ(Systems.Num(), 2);
	EXPECT_EQ(Systems[0]->AsArray()[1]->AsNumber(), 1.0);
}

// Runs the whole path: changes inside a chain are noted on the host under the chain's lineage, the
// host's frame turns the notes into one "fx" message, the relay delivers it and the joiner applies
// its families.
TEST(RoomForward, TheHostForwardsTheRowsOfAChainBegunBeforeTheJoinersSnapshot)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Joiner});
	AVornicTransformNode* Lamp = Host.Node(6);
	AVornicTransformNode* LampThere = Joiner.Node(6);
	AVornicTransformNode* Door = Host.Node(7);
	AVornicTransformNode* DoorThere = Joiner.Node(7);
	// Seed 3 on both machines gives the two alarms one GUID, and both start switched off, so the
	// joiner's alarm can come on only through the forwarded row.
	UVornicEventResponseSystem* Alarm = AddRoomSystem(Host, 3, false);
	UVornicEventResponseSystem* AlarmThere = AddRoomSystem(Joiner, 3, false);
	// The joiner's snapshot came after chain 1 had begun.
	Host.Session->SnapshotLineage = 1;
	// The two numbers have to agree. The host notes changes of lineages up to SnapshotLineage and
	// the joiner accepts batches up to JoinLineage; with both at 1, chain 1 crosses and chain 2
	// does not. A lower number on the joiner would lose chain 1 altogether.
	Joiner.Session->JoinLineage = 1;
	{
		// The scope object begins a chain, and the changes made during its lifetime are counted to
		// that chain. The braces therefore matter: the first scope on this new machine gives
		// lineage 1, the second gives 2.
		const UVornicRoomClock::FLineageScope Chain(Host.Machine.Events, false, true);
		ASSERT_EQ(Host.Machine.Clock->Lineage, 1);
		Lamp->SetNodeVisibility(false);
		Lamp->IgnoreGrabbing(true);
		Alarm->SetEnabled(true);
	}
	{
		// Chain 2 began after the snapshot: the joiner runs it itself.
		const UVornicRoomClock::FLineageScope Chain(Host.Machine.Events, false, true);
		// The joiner's copy of this door is not touched by the test, so the door staying visible
		// there shows that nothing about chain 2 was sent.
		Door->SetNodeVisibility(false);
	}
	// The pending batches are kept by lineage. Two chains have run and one entry exists, so chain
	// 2 is left out when the change is noted, not later when the message is built. This has to be
	// read before the host's frame sends the batch.
	ASSERT_EQ(Host.Session->GetPendingForwards().Num(), 1);
	Host.Frame();
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("fx"));
	ASSERT_EQ(Sent.Num(), 1);
	EXPECT_EQ(Sent[0]->GetNumberField(TEXT("e")), 1.0);
	const TSharedPtr<FJsonObject> X = Sent[0]->GetObjectField(TEXT("x"));
	TArray<FString> Families;
	X->Values.GetKeys(Families);
	// The JSON object keeps its values in a TMap, which lists its keys in insertion order as long
	// as none was removed, so the joined string also checks the order of the families.
	EXPECT_EQ(FString::Join(Families, TEXT(",")), TEXT("vis,nograb,sys")) << "families in the order the chain touched them";
	EXPECT_FALSE(Sent[0]->HasField(TEXT("q"))) << "no cue rows, no cue list";
	Joiner.Frame();
	Joiner.Frame();
	EXPECT_FALSE(LampThere->IsVisible(true));
	EXPECT_TRUE(LampThere->IsIgnoringGrab());
	EXPECT_TRUE(AlarmThere->bEnabled);
	EXPECT_TRUE(DoorThere->IsVisible(true)) << "chain 2 is not forwarded";
}

// A sequence that chain logic plays, and the nodes around a node it hides, reach a joiner that missed
// the chain's start: the sequence's row (frame and play state), the hidden node, its subtree and its
// ancestors.
TEST(RoomForward, ASequenceAChainPlaysAndTheAncestorsOfANodeItHidesAreForwarded)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Joiner});
	// Makes the same sequence on either machine: one GUID, a play range of 0 to 100, not yet
	// playing. GameState is filled in by hand because the sequence is spawned directly into the
	// world.
	const auto Sequence = [](FViewerMachine& M) {
		AVornicAnimationSequence* Made = M.Machine.World->SpawnActor<AVornicAnimationSequence>();
		Made->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0x5E9, 0, 0, 1)));
		Made->GameState = M.Machine.GameState;
		Made->SetPlayRange(0.0f, 100.0f);
		M.Package->AddSequence(Made);
		return Made;
	};
	// Room, shelf, box, lid: the box is hidden.
	const auto Chain = [](FViewerMachine& M) {
		// Builds a line of four nodes, seeds 21 to 24, each one the child of the node before it.
		// The box of the test is therefore index 2, its shelf index 1 and its lid index 3.
		TArray<AVornicTransformNode*> Nodes;
		for (uint32 Seed = 21; Seed <= 24; ++Seed)
		{
			AVornicTransformNode* Node = M.Node(Seed);
			Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			if (!Nodes.IsEmpty())
			{
				Node->SetParent_Internal(Nodes.Last(), FAttachmentTransformRules::KeepWorldTransform);
			}
			Nodes.Add(Node);
		}
		return Nodes;
	};
	AVornicAnimationSequence* Doors = Sequence(Host);
	AVornicAnimationSequence* DoorsThere = Sequence(Joiner);
	const TArray<AVornicTransformNode*> Nodes = Chain(Host);
	const TArray<AVornicTransformNode*> NodesThere = Chain(Joiner);
	// A node outside that line. Its absence from the rows shows that hiding the box sends its own
	// branch and not the whole scene.
	AVornicTransformNode* Aside = Host.Node(25);
	Host.Session->SnapshotLineage = 1;
	Joiner.Session->JoinLineage = 1;
	{
		const UVornicRoomClock::FLineageScope Run(Host.Machine.Events, false, true);
		// The jump to frame 12 comes before playback starts, so the state at the end of the chain
		// is "playing from 12", which is what the joiner has to reproduce.
		Doors->Seek(12.0f);
		Doors->Continue();
		Nodes[2]->SetNodeVisibility(false);
	}
	Host.Frame();
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("fx"));
	ASSERT_EQ(Sent.Num(), 1);
	const TSharedPtr<FJsonObject> X = Sent[0]->GetObjectField(TEXT("x"));
	TArray<FString> Families;
	X->Values.GetKeys(Families);
	EXPECT_EQ(FString::Join(Families, TEXT(",")), TEXT("seqs,vis")) << "families in the reader's order";
	const TArray<TSharedPtr<FJsonValue>>& Seqs = X->GetArrayField(TEXT("seqs"));
	// More than one row for the sequence is accepted. Rows are applied in order, so the last one
	// decides and is the one whose frame and play state are checked.
	ASSERT_GE(Seqs.Num(), 1);
	EXPECT_EQ(Seqs.Last()->AsArray()[1]->AsNumber(), 12.0);
	EXPECT_EQ(Seqs.Last()->AsArray()[2]->AsNumber(), 1.0) << "playing";
	TArray<FString> Shown;
	for (const TSharedPtr<FJsonValue>& Row : X->GetArrayField(TEXT("vis")))
	{
		Shown.Add(Row->AsArray()[0]->AsString());
	}
	for (AVornicTransformNode* Node : Nodes)
	{
		// Exactly one row per node: a node reached from several sides, as part of the subtree or
		// as an ancestor, must not be listed twice.
		EXPECT_EQ(Shown.FilterByPredicate([&](const FString& Id) { return Id == Host.Session->NodeGuid(Node); }).Num(), 1)
			<< "one row of each node of the chain: " << TCHAR_TO_UTF8(*FString::Join(Shown, TEXT(" ")));
	}
	EXPECT_FALSE(Shown.Contains(Host.Session->NodeGuid(Aside)));

	Joiner.Frame();
	Joiner.Frame();
	EXPECT_TRUE(DoorsThere->IsPlaying());
	// The sequence runs on while the joiner's frames pass: two steps of 1/60 s at 30 frames a
	// second move it by one frame, hence the tolerance of 1.
	EXPECT_NEAR(DoorsThere->GetCurrentFrame(), 12.0f, 1.0f);
	EXPECT_FALSE(NodesThere[2]->IsVisible(true));
	// The ancestors' rows carry the ancestors' own state. The shelf is listed, but as visible, so
	// hiding the box does not spread upwards.
	EXPECT_TRUE(NodesThere[1]->IsVisible(true));
}

// Playback of a sequence inside a chain the joiner missed: its wrap at the end of the range is noted
// for the joiner's batch, the frames it steps through in between are not.
TEST(RoomForward, APlayingSequencesWrapInAForwardedChainIsNotedButItsFramesInBetweenAreNot)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Joiner});
	AVornicAnimationSequence* Wheel = Host.Machine.World->SpawnActor<AVornicAnimationSequence>();
	Wheel->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0x5EA, 0, 0, 1)));
	Wheel->GameState = Host.Machine.GameState;
	Wheel->SetFullRange(0, 100);
	Wheel->SetPlayRange(0.0f, 100.0f);
	Wheel->SetIsLooping(true);
	Host.Package->AddSequence(Wheel);
	// Seek and Continue are called outside any lineage scope, so they belong to no chain and leave
	// nothing for the joiner. That is what the zero below relies on.
	Wheel->Seek(10.0f);
	Wheel->Continue();
	Host.Session->SnapshotLineage = 1;
	// Counts the sequence keys noted in all pending batches. A batch holds the keys of what was
	// touched, by family, until the host's frame builds rows from them; no frame runs in this
	// test, so the notes stay to be counted.
	const auto NotedSequences = [&Host] {
		int32 Keys = 0;
		for (const TPair<int32, UVornicCollabSceneSession::FForwardBatch>& Batch : Host.Session->GetPendingForwards())
		{
			for (const TPair<FString, TArray<FString>>& Family : Batch.Value.TouchedKeys)
			{
				Keys += Family.Key == TEXT("seqs") ? Family.Value.Num() : 0;
			}
		}
		return Keys;
	};
	ASSERT_EQ(NotedSequences(), 0) << "no chain ran yet";
	{
		const UVornicRoomClock::FLineageScope Run(Host.Machine.Events, false, true);
		// One second is 30 frames, so this step goes from 10 to 40 and stays inside the range.
		Wheel->Tick(1.0f);
		EXPECT_EQ(NotedSequences(), 0) << "a step inside the range";
		// Three seconds are 90 frames: 40 + 90 = 130 passes the end at 100, and the looping
		// sequence wraps.
		Wheel->Tick(3.0f);
	}
	EXPECT_EQ(NotedSequences(), 1) << "the wrap";
	// Playback starts again exactly at the beginning of the range; the 30 frames of overshoot are
	// not carried over.
	EXPECT_EQ(Wheel->GetCurrentFrame(), 0.0f);
}

// A material of the main package with a plastic look, under a key every machine shares.
static AVornicMaterial* ForwardMaterial(FViewerMachine& M, uint32 Seed)
{
	AVornicMaterial* Material = M.Machine.World->SpawnActor<AVornicMaterial>();
	Material->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0x3A8, 0, 0, Seed)));
	UVornicData* Data = M.Machine.GameState->GetVornicData();
	// The engine materials are loaded first, since the master material is fetched from the same
	// data object by name a few lines below.
	Data->LoadUnrealMaterials();
	bool bTranslucent = false;
	const FString Master = FVornicMaterialUtils::GetMaterialParent(EVornicMaterialType::eVornicPlastic, 1.f, false, bTranslucent, false);
	UVornicBasicMaterial* Basic = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicPlastic, Data->GetUnrealMaterial(Master), Material);
	Basic->ParentMaterialName = Master;
	// The basic material is given its parent's name and set before the material joins the package,
	// so a colour row that finds it by GUID meets a complete material.
	Material->SetBasicMaterial(Basic, false);
	M.Package->AddEntity(FVornicEntityRef(Material));
	return Material;
}

// Covers state that cannot be sent as a flag on an existing node: a copy made inside a chain has
// to be built on the joiner under the very GUIDs the host derived, with its parts, place and
// attributes, next to a colour change of a shared material.
TEST(RoomForward, ACopyAndAMaterialColourOfAChainBegunBeforeTheJoinAreBuiltOnTheJoiner)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Joiner});
	// A table with a leg on both machines, and a shared material.
	AVornicTransformNode* Table[2] = {Host.Node(20), Joiner.Node(20)};
	// In both arrays index 0 is the host's node and index 1 the joiner's.
	AVornicTransformNode* Leg[2] = {Host.Node(21), Joiner.Node(21)};
	for (int32 Index = 0; Index < 2; ++Index)
	{
		Table[Index]->GetRootComponent()->SetMobility(EComponentMobility::Movable);
		Leg[Index]->GetRootComponent()->SetMobility(EComponentMobility::Movable);
		Leg[Index]->SetParent_Internal(Table[Index], FAttachmentTransformRules::KeepWorldTransform);
	}
	AVornicMaterial* Paint = ForwardMaterial(Host, 1);
	AVornicMaterial* PaintThere = ForwardMaterial(Joiner, 1);
	const FString PaintId = Paint->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphensLower);
	Host.Session->SnapshotLineage = 1;
	Joiner.Session->JoinLineage = 1;
	// The joiner's counters were raised past those of the host's chain: only the rows' GUIDs match.
	Joiner.Machine.GameState->GetVornicData()->DerivationCounters.Add(Table[1]->GetEntityGuid().Guid, 40);
	// Declared outside the scope because the copy is still needed after the chain has ended, to
	// read its parts and ids.
	AVornicTransformNode* Copy = nullptr;
	{
		const UVornicRoomClock::FLineageScope Chain(Host.Machine.Events, false, true);
		Copy = Table[0]->MakeChainCopy(false);
		ASSERT_NE(Copy, nullptr);
		// The copy is moved away from its source, so a copy built on the joiner at the table's own
		// place would be noticed.
		Copy->SetActorLocation(FVector(0.0, 250.0, 0.0));
		Paint->SetMaterialColor(FLinearColor(0.25f, 0.5f, 0.75f));
	}
	// The copy's subtree, its leg first.
	TArray<AVornicTransformNode*> CopyParts;
	// With the last argument true the list includes the copy itself, after its children. The
	// asserts pin that order, because index 0 is used as the leg from here on.
	AVornicTransformNode::GetRecursiveChildren(Copy, CopyParts, true);
	ASSERT_EQ(CopyParts.Num(), 2);
	ASSERT_EQ(CopyParts[1], Copy);
	FVornicAttributes Tag;
	Tag.SetValueInCategory(TEXT("Shop"), TEXT("Price"), TEXT("12"));
	// The attribute is set after the chain's scope has closed and still has to arrive: the chain
	// only notes that the copy was made, and the host's next frame writes the row from what the
	// nodes hold at that time.
	CopyParts[0]->LoadAttributes(Tag);
	const FString CopyId = Host.Session->NodeGuid(Copy);
	const FString LegCopyId = Host.Session->NodeGuid(CopyParts[0]);

	Host.Frame();
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("fx"));
	ASSERT_EQ(Sent.Num(), 1);
	TArray<FString> Families;
	Sent[0]->GetObjectField(TEXT("x"))->Values.GetKeys(Families);
	EXPECT_TRUE(Families.Contains(TEXT("made"))) << TCHAR_TO_UTF8(*FString::Join(Families, TEXT(",")));
	EXPECT_TRUE(Families.Contains(TEXT("mats"))) << TCHAR_TO_UTF8(*FString::Join(Families, TEXT(",")));
	Joiner.Frame();
	Joiner.Frame();

	AVornicTransformNode* Built = Joiner.Session->FindNode(CopyId);
	ASSERT_TRUE(IsValid(Built)) << "the copy is built under the host's GUID";
	// The result must be a new node and not the joiner's own table, which the copy was made from.
	EXPECT_NE(Built, Table[1]);
	EXPECT_TRUE(Built->GetActorLocation().Equals(FVector(0.0, 250.0, 0.0), 1e-3)) << TCHAR_TO_UTF8(*Built->GetActorLocation().ToString());
	AVornicTransformNode* BuiltLeg = Joiner.Session->FindNode(LegCopyId);
	ASSERT_TRUE(IsValid(BuiltLeg)) << "its parts too";
	// The leg must hang under the new copy. If the parts were attached by the source's ids, it
	// would end up under the old table.
	EXPECT_EQ(BuiltLeg->GetParentNode(), Built);
	EXPECT_EQ(BuiltLeg->GetAttributes().GetValueFromCategory(TEXT("Shop"), TEXT("Price")).Get(FString()), TEXT("12"));
	EXPECT_TRUE(PaintThere->GetMaterialColor().Equals(FLinearColor(0.25f, 0.5f, 0.75f), 1e-4f)) << TCHAR_TO_UTF8(*PaintThere->GetMaterialColor().ToString());
	EXPECT_EQ(Joiner.Session->NumOutboxEvents(), 0) << "nothing of it goes back";
	// The joiner keeps the copy as the room's, and the same rows again build nothing more.
	const int32 Made = Joiner.Session->MadeNodes.Num();
	// One entry stands for the copy together with its leg, so parts are not kept as copies of
	// their own.
	ASSERT_EQ(Made, 1);
	EXPECT_TRUE(Joiner.Session->MadeNodes[0].bLogic);
	// The same message is applied a second time, as if it had been delivered twice. The GUID is
	// already there, so no second copy may appear.
	Joiner.Session->ApplyForward(*Sent[0]);
	EXPECT_EQ(Joiner.Session->MadeNodes.Num(), Made);
	const TArray<TSharedPtr<FJsonValue>> Rows = Joiner.Session->BuildSnapshot()->GetArrayField(TEXT("made"));
	ASSERT_EQ(Rows.Num(), 1);
	// The joiner's own snapshot lists the copy with the kind "logic", which matches bLogic above:
	// the joiner can pass on what it was given.
	EXPECT_EQ(Rows[0]->AsObject()->GetStringField(TEXT("k")), TEXT("logic"));
	const TArray<TSharedPtr<FJsonValue>> Mats = Joiner.Session->BuildSnapshot()->GetArrayField(TEXT("mats"));
	ASSERT_EQ(Mats.Num(), 1);
	EXPECT_EQ(Mats[0]->AsObject()->GetStringField(TEXT("guid")), PaintId);
	EXPECT_EQ(Mats[0]->AsObject()->GetStringField(TEXT("op")), TEXT("rgb"));
}

// A transform that a pending behaviour is about to change must not be sent early, or the joiner
// would keep the outdated pose. The host puts the row off until the behaviour has run, and drops
// it if the node has gone by then.
TEST(RoomForward, AMoveThatABehaviourIsAboutToMakeIsForwardedOnlyOnceTheBehaviourRan)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Joiner});
	AVornicTransformNode* Crate = Host.Node(22);
	AVornicTransformNode* Gone = Host.Node(23);
	for (AVornicTransformNode* Node : {Crate, Gone})
	{
		Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
		// The initial transform is recorded before the node is turned by 70 degrees. In the other
		// order the reset would lead back to 70 degrees and nothing would change.
		Node->SetInitialGlobalTransform_Internal(Node->GetRootComponent()->GetComponentTransform());
		Node->SetActorRotation(FRotator(0.0, 70.0, 0.0));
	}
	const FString CrateId = Host.Session->NodeGuid(Crate);
	Host.Session->SnapshotLineage = 1;
	{
		const UVornicRoomClock::FLineageScope Chain(Host.Machine.Events, false, true);
		// The turn back waits for the next tick.
		Crate->ResetRotation(TEXT("All"));
		Gone->ResetRotation(TEXT("All"));
	}
	bool bDefer = false;
	// An empty result has two meanings, told apart by bDefer: true means the row must be asked for
	// again later, false means there is nothing to send for this key.
	EXPECT_TRUE(Host.Session->ForwardRows(TEXT("xf"), CrateId, bDefer).IsEmpty());
	EXPECT_TRUE(bDefer) << "no row of a transform about to change";
	Host.Frame();
	Relay.Deliver();
	// A whole frame of the host has passed and the batch is still held back, because all it
	// contains are deferred rows.
	EXPECT_TRUE(Relay.Of(TEXT("fx")).IsEmpty());
	// The behaviour does its turn (as on its tick, or an earlier settling); the other node goes.
	UVornicBehaviourComponent* Reset = Cast<UVornicBehaviourComponent>(Crate->FindNodeComponentByName(TEXT("ResetRotation")));
	ASSERT_NE(Reset, nullptr);
	// Runs the waiting turn directly instead of waiting for the component's tick. Afterwards the
	// pending flag must be clear, since it is what holds the row back.
	Reset->RunPendingOneShot();
	EXPECT_FALSE(Reset->IsOneShotPending());
	// This node disappears while its row is still deferred. Its key stays noted in the batch and
	// must then simply give no row.
	Gone->DeleteNode();
	// 30 steps of 1/60 s, half a second in all, leave time for the deferred row to go out, and for
	// a wrong second one to show up.
	for (int32 Step = 0; Step < 30; ++Step)
	{
		FPlatformTime::AdvanceManualClock(1.0 / 60.0);
		Host.Frame();
	}
	Relay.Deliver();
	// Every row sent holds the turned-back rotation (the identity quaternion), none of the deleted node.
	int32 Rows = 0;
	for (const TSharedPtr<FJsonObject>& Batch : Relay.Of(TEXT("fx")))
	{
		const TArray<TSharedPtr<FJsonValue>>* Xf = nullptr;
		// A batch need not contain transforms, so one without an "xf" list is skipped rather than
		// treated as a failure.
		if (!Batch->GetObjectField(TEXT("x"))->TryGetArrayField(TEXT("xf"), Xf))
		{
			continue;
		}
		for (const TSharedPtr<FJsonValue>& Row : *Xf)
		{
			++Rows;
			EXPECT_EQ(Row->AsArray()[0]->AsString(), CrateId);
			const TArray<TSharedPtr<FJsonValue>> R = Row->AsArray()[2]->AsArray();
			ASSERT_EQ(R.Num(), 4);
			// The fourth number is the quaternion's w. Its absolute value is compared because q
			// and -q are the same rotation. The unturned node would give cos(35°), about 0.82,
			// well outside the tolerance.
			EXPECT_NEAR(FMath::Abs(R[3]->AsNumber()), 1.0, 1e-4);
		}
	}
	// The row goes out once: neither the deferral nor the further frames may repeat it.
	EXPECT_EQ(Rows, 1);
	EXPECT_TRUE(Crate->GetActorRotation().Equals(FRotator::ZeroRotator, 1e-3)) << TCHAR_TO_UTF8(*Crate->GetActorRotation().ToString());
}

// Counters for derived GUIDs may only go up, because a lowered counter would hand out the same
// GUIDs again. The rows are read into raises, applied as the snapshot, and into rewinds, which the
// replay can undo and redo.
TEST(RoomForward, CounterRowsRaiseOnlyLowerCountersAndRewindForTheReplay)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	const FGuid Source(0xAB, 1, 2, 3);
	const FGuid Other(0xAB, 1, 2, 4);
	Host.Machine.GameState->GetVornicData()->DerivationCounters.Add(Source, 9);
	UVornicData& Data = *Joiner.Machine.GameState->GetVornicData();
	Data.DerivationCounters.Add(Source, 7);
	Data.DerivationCounters.Add(Other, 3);
	// The host holds a single counter, so its snapshot has a single row, with the GUID first and
	// the value second.
	const TArray<TSharedPtr<FJsonValue>> Written = Host.Session->BuildSnapshot()->GetArrayField(TEXT("ctr"));
	ASSERT_EQ(Written.Num(), 1);
	EXPECT_EQ(Written[0]->AsArray()[1]->AsNumber(), 9.0);

	const FString S = Source.ToString(EGuidFormats::DigitsWithHyphensLower);
	const FString O = Other.ToString(EGuidFormats::DigitsWithHyphensLower);
	const TSharedPtr<FJsonObject> Rows = VornicCollab::FromJson(FString::Printf(
		TEXT("{\"ctr\":[[\"%s\",5],[\"%s\",9],[\"%s\",3],[\"nope\",50],[\"%s\"],[\"%s\",\"x\"]]}"), *S, *S, *O, *O, *O));
	TArray<TPair<FGuid, int32>> Raises;
	// The joiner holds 7 for the first GUID and 3 for the other. The row with 5 is lower, the row
	// with 3 is equal, "nope" is no GUID, one row has no value and one has text for a value; just
	// 7 to 9 is left.
	TArray<FVornicRewind> Rewinds = UVornicCollabSceneSession::ReadCounterRows(Rows->GetArrayField(TEXT("ctr")), Data, Raises);
	ASSERT_EQ(Rewinds.Num(), 1) << "only the 9 raises a counter";
	ASSERT_EQ(Raises.Num(), 1);
	EXPECT_EQ(Raises[0].Value, 9);
	// Redo sets the counter to 9 and Undo puts back the 7 it had when the rows were read, so the
	// replay can step to either side of the snapshot.
	Rewinds[0].Redo();
	EXPECT_EQ(Data.DerivationCounters.FindRef(Source), 9);
	Rewinds[0].Undo();
	EXPECT_EQ(Data.DerivationCounters.FindRef(Source), 7);
	// The counter has meanwhile moved past the snapshot's value. Redo then has to keep the larger
	// of 12 and 9.
	Data.DerivationCounters.Add(Source, 12);
	Rewinds[0].Redo();
	EXPECT_EQ(Data.DerivationCounters.FindRef(Source), 12) << "redo never lowers";

	// Applied as a snapshot, the raise stays.
	Data.DerivationCounters.Add(Source, 7);
	// Here the rows take the path of a real snapshot. The first counter is back at 7 and rises to
	// 9, while the other stays at 3 because its row is not higher.
	Joiner.Session->ApplySnapshot(Rows);
	EXPECT_EQ(Data.DerivationCounters.FindRef(Source), 9);
	EXPECT_EQ(Data.DerivationCounters.FindRef(Other), 3);
}

// A snapshot counts only from the room's host: a stray answer, also one that names its sender host
// before the host has announced itself, is refused (one log line per sender), the host's is taken,
// and with no answer from the host the wait ends with a notice.
TEST(RoomForward, OnlyTheHostsSnapshotCountsAndNoAnswerEndsTheWaitWithANotice)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host});
	AVornicTransformNode* Lamp = Host.Node(8);
	// The lamp is hidden on the host, which gives the host's snapshot one visible effect to look
	// for on the joiner.
	Lamp->SetVisibility(false, false);
	// The first pass has the host answer the joiner, the second leaves the joiner waiting until
	// its time is up. Each pass uses a fresh machine with its own peer id.
	for (const bool bHostAnswers : {true, false})
	{
		FViewerMachine Late(Engine.GetGameInstance(), bHostAnswers ? 3 : 4, false);
		// The ticket names the host's account; the relay lists the host under it (vouched for by its
		// token) and the stray machine under another.
		Late.Session->Ticket.HostUserId = 42;
		AVornicTransformNode* LampThere = Late.Node(8);
		const FString Id = Late.Session->NodeGuid(LampThere);
		Relay.Join(Late.Session, Late.PeerId);
		// The welcome is written by hand to control who is who: peer 1 has the verified account 42
		// that the ticket names, and peer 5 has account 9. "syncFrom" points the joiner at peer 1
		// for its snapshot.
		Late.Session->HandleMessage(VornicCollab::FromJson(FString::Printf(
			TEXT("{\"t\":\"welcome\",\"id\":%d,\"peers\":[{\"id\":1,\"uid\":42,\"verified\":true},{\"id\":5,\"uid\":9}],\"syncFrom\":1}"), Late.PeerId)).ToSharedRef());
		// What the joiner queued on its welcome is thrown away, so the host answers when the test
		// calls ProvideSnapshot and not by way of the relay.
		Relay.Queue.clear();
		ASSERT_TRUE(Late.Session->bAwaitingSnapshot);
		ASSERT_EQ(Late.Session->HostPeerId, -1) << "the host has not announced itself yet";
		{
			FScopedLogCapture Log;
			for (int32 N = 0; N < 2; ++N)
			{
				// The stray answer names its own sender as "hostId". That claim must not count
				// while the host is unknown; the account that the relay lists for the sender
				// decides, and 9 is not 42.
				const TSharedPtr<FJsonObject> Stray = VornicCollab::FromJson(FString::Printf(
					TEXT("{\"t\":\"sync\",\"from\":5,\"state\":{\"hostId\":5,\"vis\":[[\"%s\",%d]]}}"), *Id, N));
				Late.Session->HandleMessage(Stray.ToSharedRef());
			}
			EXPECT_EQ(Log.CountMatching(TEXT("\"sync\" from peer 5 refused")), 1);
		}
		EXPECT_TRUE(LampThere->IsVisible(true));
		EXPECT_TRUE(Late.Session->bAwaitingSnapshot);
		if (bHostAnswers)
		{
			Host.Session->ProvideSnapshot(Late.PeerId);
			const TSharedPtr<FJsonObject> Answer = VornicCollab::FromJson(Relay.Queue.back().second);
			Relay.Queue.clear();
			// The answer is taken straight from the queue, where the sender stands beside the text
			// and not in it. The relay would add "from" on delivery, so it is filled in here
			// before the joiner handles the message.
			Answer->SetNumberField(TEXT("from"), Host.PeerId);
			Late.Session->HandleMessage(Answer.ToSharedRef());
			EXPECT_TRUE(Late.Session->bCaughtUp);
			EXPECT_FALSE(LampThere->IsVisible(true)) << "the host's snapshot hid the lamp";
		}
		// Without the host's answer the wait ends after 8 s, with what this machine has.
		for (int32 Frame = 0; Frame < 9 * 60; ++Frame)
		{
			Late.Frame();
		}
		EXPECT_TRUE(Late.Session->bCaughtUp);
		// Whichever way the wait ended, incoming events must flow again; a hold left on would keep
		// back every later change of the room.
		EXPECT_FALSE(Late.Session->bHoldInbound);
		EXPECT_EQ(LampThere->IsVisible(true), !bHostAnswers);
		EXPECT_EQ(Late.Session->bSnapshotMissed, !bHostAnswers);
		// The joiner's session was the last to enter the relay and its machine goes out of scope
		// here. Taking it out leaves just the host for the next pass.
		Relay.Sessions.pop_back();
	}
}

// A host that has another scene open answers with state that does not fit this one. The joiner
// must apply none of it, discard the events it held for after the snapshot, and stop sending while
// it changes to the host's scene.
TEST(RoomForward, ASnapshotOfAnotherSceneIsNotTakenAndDropsWhatWaited)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host});
	Host.Session->SceneId.Guid = TEXT("aaaaaaaa-0000-0000-0000-000000000001");
	FViewerMachine Late(Engine.GetGameInstance(), 2, false);
	Late.Session->SceneId.Guid = TEXT("bbbbbbbb-0000-0000-0000-000000000002");
	AVornicTransformNode* LampThere = Late.Node(9);
	// Hidden on the host, so its snapshot would hide the joiner's lamp if it were applied in spite
	// of the different scene id.
	Host.Node(9)->SetVisibility(false, false);
	JoinLate(Relay, Late, Host.PeerId);
	Late.Session->AddPeer(Host.PeerId);
	Host.Session->AddPeer(Late.PeerId);
	const TSharedPtr<FJsonObject> Held = VornicCollab::FromJson(FString::Printf(
		TEXT("{\"t\":\"ev\",\"k\":\"glow\",\"from\":1,\"guid\":\"%s\",\"on\":1}"), *Late.Session->NodeGuid(LampThere)));
	// The event comes before any snapshot, so it is held back to be replayed later. The assert
	// makes sure something was waiting, as the count of 0 after the delivery would otherwise show
	// nothing.
	Late.Session->HandleMessage(Held.ToSharedRef());
	ASSERT_EQ(Late.Session->HeldInbound.Num(), 1);
	Relay.Deliver();
	EXPECT_FALSE(Late.Session->bCaughtUp);
	EXPECT_TRUE(Late.Session->bOpeningHostScene);
	EXPECT_EQ(Late.Session->HeldInbound.Num(), 0);
	EXPECT_FALSE(Late.Session->bHoldInbound);
	EXPECT_TRUE(LampThere->IsVisible(true)) << "nothing of the other scene's state is applied";
	EXPECT_FALSE(LampThere->IsNodeGlowing()) << "the held event was dropped, not replayed";
	// A host claim naming the other scene is not taken either.
	const int32 HostBefore = Late.Session->HostPeerId;
	// The claim carries the host's scene id under "g", which differs from this machine's, so the
	// known host must stay as it was.
	const TSharedPtr<FJsonObject> Claim = VornicCollab::FromJson(TEXT("{\"t\":\"ev\",\"k\":\"host\",\"from\":1,\"on\":1,\"scene\":{\"g\":\"aaaaaaaa-0000-0000-0000-000000000001\"}}"));
	Late.Session->HandleMessage(Claim.ToSharedRef());
	EXPECT_EQ(Late.Session->HostPeerId, HostBefore);
	// Nothing more leaves this machine in this scene.
	Relay.Queue.clear();
	for (const TCHAR* Type : {TEXT("ev"), TEXT("pose")})
	{
		const TSharedRef<FJsonObject> Message = MakeShared<FJsonObject>();
		Message->SetStringField(TEXT("t"), Type);
		// Two message types are tried, an event and a pose, because both kinds have to be stopped
		// in Send itself.
		Late.Session->Send(Message);
	}
	EXPECT_TRUE(Relay.Queue.empty());
}

TEST(RoomForward, APlayingSequenceRowIsAdvancedByItsAgeWithinItsRange)
{
	// A row says where the sequence stood when it was written; the reader moves that frame on by
	// the row's age. Each case gives the frame, the playback flags, the age in seconds and the
	// frame to expect.
	struct FCase
	{
		float Frame;
		bool bReverse;
		bool bLooping;
		bool bSwinging;
		double Elapsed;
		float Expected;
	};
	// Range 0..100 at rate 1: one second is 30 frames.
	const FCase Cases[] = {
		{90, false, true, false, 1.0, 20},
		{90, false, false, false, 1.0, 100},
		{10, true, true, false, 1.0, 80},
		{10, true, false, false, 1.0, 0},
		{90, false, true, true, 1.0, 100},
		{70, false, true, false, 1.0, 100},
		{40, false, true, false, 0.0, 40},
	};
	for (const FCase& Case : Cases)
	{
		// Worked through: 90 + 30 = 120 loops to 20, or stops at 100 without looping. Backwards,
		// 10 - 30 = -20 loops to 80, or stops at 0. A swinging sequence stops at the end of the
		// range instead of wrapping. 70 + 30 lands exactly on 100 and stays there rather than
		// jumping to 0.
		EXPECT_FLOAT_EQ(UVornicCollabSceneSession::AdvancedSeqFrame(Case.Frame, 0, 100, 1, Case.bReverse, Case.bLooping, Case.bSwinging, Case.Elapsed), Case.Expected)
			<< Case.Frame << (Case.bReverse ? " back" : " on") << (Case.bLooping ? " looping" : "") << (Case.bSwinging ? " swinging" : "") << " after "
			<< Case.Elapsed;
	}
	// With start and end both 20 the length is 0, so there is nothing to wrap by. The frame comes
	// back unchanged, even though 50 lies outside the range.
	EXPECT_FLOAT_EQ(UVornicCollabSceneSession::AdvancedSeqFrame(50, 20, 20, 1, false, true, false, 1.0), 50) << "an empty range keeps the frame";
}

// While a joiner catches up, its clock's replay can overwrite what the snapshot had set. The
// snapshot's rows are therefore kept and applied again at the settle, except for nodes that a live
// event has changed since.
TEST(RoomForward, AtTheSettleTheKeptRowsComeBackExceptWhatChangedLive)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	AVornicTransformNode* Chair = Joiner.Node(30);
	AVornicTransformNode* Table = Joiner.Node(31);
	AVornicTransformNode* Lamp = Joiner.Node(32);
	for (AVornicTransformNode* Node : {Chair, Table, Lamp})
	{
		Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	}
	const FString ChairId = Joiner.Session->NodeGuid(Chair);
	const FString TableId = Joiner.Session->NodeGuid(Table);
	const FString LampId = Joiner.Session->NodeGuid(Lamp);
	const TSharedPtr<FJsonObject> State = VornicCollab::FromJson(FString::Printf(
		TEXT("{\"xf\":[[\"%s\",[1,0,0],[0,0,0,1],1,\"\",[1,1,1]],[\"%s\",[2,0,0],[0,0,0,1],1,\"\",[1,1,1]]],\"cglow\":[[\"%s\",1,5,0]],\"cglowAll\":1}"),
		*ChairId, *TableId, *LampId));
	Joiner.Session->ApplyXfRows(State->GetArrayField(TEXT("xf")));
	// The place is read back after the rows were applied rather than written as (1, 0, 0), so the
	// comparison does not depend on how a row's numbers map to world coordinates.
	const FVector ChairAt = Chair->GetActorLocation();
	Joiner.Session->CatchUpRows = UVornicCollabSceneSession::KeepCatchUpRows(*State);
	// Moving the start time back makes the kept rows 3 s old without running frames, which would
	// also move everything else on.
	Joiner.Session->CatchUpRows->StartTime -= 3.0;

	// The clock's replay moved both; a live event moved the table once more.
	Chair->SetActorLocation(FVector(500, 0, 0));
	// Set directly on the actor, this stands for the replay and does not count as a live change.
	// The same node's message through HandleMessage below does count.
	Table->SetActorLocation(FVector(600, 0, 0));
	const TSharedPtr<FJsonObject> Live = VornicCollab::FromJson(FString::Printf(
		TEXT("{\"t\":\"ev\",\"k\":\"xf\",\"from\":1,\"fin\":1,\"guid\":\"%s\",\"p\":[3,0,0],\"r\":[0,0,0,1],\"rq\":1,\"par\":\"\",\"s\":[1,1,1]}"), *TableId));
	Joiner.Session->HandleMessage(Live.ToSharedRef());
	const FVector TableAt = Table->GetActorLocation();
	// Makes sure that the live event really moved the table, or the check after the settle could
	// pass with the replay's place.
	ASSERT_FALSE(TableAt.Equals(FVector(600, 0, 0), 1e-3));

	Joiner.Session->HandleCatchUpSettled();
	EXPECT_TRUE(Chair->GetActorLocation().Equals(ChairAt, 1e-3)) << "the snapshot's place again";
	EXPECT_TRUE(Table->GetActorLocation().Equals(TableAt, 1e-3)) << "the live move wins";
	// A glow of 5 s taken 3 s ago glows for the 2 s left.
	EXPECT_TRUE(Lamp->GetGlowing());
	// 150 frames are 2.5 s: longer than the 2 s left of the glow, but shorter than the full 5 s. A
	// glow restarted with its whole duration would still be lit at the end.
	for (int32 Frame = 0; Frame < 150; ++Frame)
	{
		Joiner.Frame();
	}
	EXPECT_FALSE(Lamp->GetGlowing());
}

// The kept material rows come back at the settle, except for a material edited live meanwhile; the
// snapshot's visibility rows come back too, also when the clock kept no rows for the settle.
TEST(RoomForward, AtTheSettleKeptMaterialAndVisibilityRowsComeBackUnlessAMaterialWasEditedLive)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	AVornicMaterial* Paint = ForwardMaterial(Joiner, 1);
	AVornicMaterial* Stain = ForwardMaterial(Joiner, 2);
	AVornicTransformNode* Lamp = Joiner.Node(32);
	// Gives the id in the lower-case form with hyphens that the snapshot's rows use.
	const auto IdOf = [](const AVornicMaterial* Material) { return Material->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphensLower); };
	const TSharedPtr<FJsonObject> State = VornicCollab::FromJson(FString::Printf(
		TEXT("{\"mats\":[{\"guid\":\"%s\",\"op\":\"rgb\",\"c\":{\"r\":0.25,\"g\":0.5,\"b\":0.75}},")
		TEXT("{\"guid\":\"%s\",\"op\":\"rgb\",\"c\":{\"r\":0.1,\"g\":0.2,\"b\":0.3}}],\"vis\":[[\"%s\",0]]}"),
		*IdOf(Paint), *IdOf(Stain), *Joiner.Session->NodeGuid(Lamp)));
	ASSERT_TRUE(State.IsValid());
	Joiner.Session->ApplySnapshot(State);
	ASSERT_TRUE(Paint->GetMaterialColor().Equals(FLinearColor(0.25f, 0.5f, 0.75f), 1e-4f));
	ASSERT_FALSE(Lamp->IsVisible(true));
	ASSERT_FALSE(Joiner.Session->CatchUpRows.IsSet()) << "no clock row, nothing kept";
	// The rows are kept by hand here, because the snapshot above had no clock row and so kept none
	// itself.
	Joiner.Session->CatchUpRows = UVornicCollabSceneSession::KeepCatchUpRows(*State);
	ASSERT_EQ(Joiner.Session->CatchUpRows->Mats.Num(), 2);

	// The clock's replay changed both materials and showed the lamp; a live edit changed the stain.
	Paint->SetMaterialColor(FLinearColor(1.f, 0.f, 0.f));
	Stain->SetMaterialColor(FLinearColor(1.f, 0.f, 0.f));
	Lamp->SetVisibility(true, false);
	const TSharedPtr<FJsonObject> Live = VornicCollab::FromJson(FString::Printf(
		TEXT("{\"t\":\"ev\",\"k\":\"mat\",\"from\":1,\"guid\":\"%s\",\"op\":\"rgb\",\"c\":{\"r\":0.9,\"g\":0.8,\"b\":0.7}}"), *IdOf(Stain).ToUpper()));
	// The live edit names the stain in upper case while the kept row has it in lower case. The two
	// must be taken for the same material, or the settle would put the old colour back.
	Joiner.Session->HandleMessage(Live.ToSharedRef());
	ASSERT_TRUE(Stain->GetMaterialColor().Equals(FLinearColor(0.9f, 0.8f, 0.7f), 1e-4f)) << TCHAR_TO_UTF8(*Stain->GetMaterialColor().ToString());

	Joiner.Session->HandleCatchUpSettled();
	EXPECT_TRUE(Paint->GetMaterialColor().Equals(FLinearColor(0.25f, 0.5f, 0.75f), 1e-4f)) << "the snapshot's colour again";
	EXPECT_TRUE(Stain->GetMaterialColor().Equals(FLinearColor(0.9f, 0.8f, 0.7f), 1e-4f)) << "the live edit wins";
	EXPECT_FALSE(Lamp->IsVisible(true));
	EXPECT_EQ(Joiner.Session->NumOutboxEvents(), 0);

	// With the kept rows gone, the lamp can be hidden again just by the visibility rows that
	// ApplySnapshot stored separately.
	Joiner.Session->CatchUpRows.Reset();
	Lamp->SetVisibility(true, false);
	Joiner.Session->HandleCatchUpSettled();
	EXPECT_FALSE(Lamp->IsVisible(true)) << "the visibility rows outlive the kept rows";
}

// Kept rows that name all the room's chain glows darken, at the settle, what glows here for no row,
// user glow or live change, and cancel the timers of those glows; a node whose glow changed live
// keeps it, and so does a node below it.
TEST(RoomForward, AtTheSettleAllTheRoomsChainGlowsDarkenTheOthersButNotThoseChangedLive)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	AVornicTransformNode* Stray = Joiner.Node(40);
	AVornicTransformNode* Live = Joiner.Node(41);
	AVornicTransformNode* Timed = Joiner.Node(42);
	AVornicTransformNode* Below = Joiner.Node(43);
	// This node has no entry of its own among the live changes. It hangs under one that has, which
	// is what spares it at the settle.
	Below->SetParent_Internal(Live, FAttachmentTransformRules::KeepWorldTransform);
	for (AVornicTransformNode* Node : {Stray, Live, Below})
	{
		Node->SetNodeGlowState(true);
	}
	const FString StrayId = Joiner.Session->NodeGuid(Stray);
	const FString LiveId = Joiner.Session->NodeGuid(Live);
	const TSharedPtr<FJsonObject> State = VornicCollab::FromJson(
		FString::Printf(TEXT("{\"cglow\":[[\"%s\",1,5,0]],\"cglowAll\":1}"), *Joiner.Session->NodeGuid(Timed)));
	Joiner.Session->CatchUpRows = UVornicCollabSceneSession::KeepCatchUpRows(*State);
	Joiner.Session->CatchUpRows->StartTime -= 3.0;
	// Entered by hand, as if a live change of this node's glow had arrived after the snapshot.
	Joiner.Session->CatchUpRows->ChainGlowTouched.Add(LiveId);
	FTimerManager& Timers = Joiner.Machine.World->GetTimerManager();
	FTimerHandle StrayTimer;
	FTimerHandle LiveTimer;
	// The callbacks are empty and the 30 s far longer than the test, so a timer that is no longer
	// active can only have been cancelled.
	Timers.SetTimer(StrayTimer, [] {}, 30.f, false);
	Timers.SetTimer(LiveTimer, [] {}, 30.f, false);
	UVornicCollabSceneSession::NoteGlowTimer(Joiner.Session, StrayId, StrayTimer);
	UVornicCollabSceneSession::NoteGlowTimer(Joiner.Session, LiveId, LiveTimer);

	Joiner.Session->HandleCatchUpSettled();
	EXPECT_FALSE(Stray->GetGlowing());
	EXPECT_TRUE(Live->GetGlowing());
	EXPECT_TRUE(Below->GetGlowing()) << "exempt through its parent";
	// Its row gives 5 s and is 3 s old, so 2 s remain and the node is lit.
	EXPECT_TRUE(Timed->GetGlowing());
	EXPECT_FALSE(Timers.IsTimerActive(StrayTimer));
	EXPECT_TRUE(Timers.IsTimerActive(LiveTimer));
	// Two timers were noted before the settle. Cancelling one has to remove its note as well, not
	// just stop it in the timer manager.
	EXPECT_EQ(Joiner.Session->GetGlowTimers().Num(), 1);

	// Rows that do not name all glows leave the others alone.
	Stray->SetNodeGlowState(true);
	// Without the "all" mark the rows are a partial list, and a glow missing from it says nothing
	// about the room. The stray glow, lit again, must then stay.
	Joiner.Session->CatchUpRows->bChainGlowAll = false;
	Joiner.Session->HandleCatchUpSettled();
	EXPECT_TRUE(Stray->GetGlowing());
}

// Visibility rows come in two passes: first everything outside mask and hands gadgets (a short row
// hidden by a listed hidden ancestor), then the parts of worn gadgets; a gadget itself and the parts
// of a gadget nobody wears are never changed.
TEST(RoomForward, VisibilityRowsChangeThePartsOfWornGadgetsOnlyInTheGadgetPass)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	AVornicVRMaskNode* Worn = GadgetNode<AVornicVRMaskNode>(Joiner, 50);
	AVornicVRHandsNode* Unworn = GadgetNode<AVornicVRHandsNode>(Joiner, 51);
	AVornicTransformNode* Part = Joiner.Node(52);
	AVornicTransformNode* Loose = Joiner.Node(53);
	AVornicTransformNode* Shelf = Joiner.Node(54);
	AVornicTransformNode* Cup = Joiner.Node(55);
	Part->SetParent_Internal(Worn, FAttachmentTransformRules::KeepWorldTransform);
	Loose->SetParent_Internal(Unworn, FAttachmentTransformRules::KeepWorldTransform);
	Cup->SetParent_Internal(Shelf, FAttachmentTransformRules::KeepWorldTransform);
	// Worn by the local user, the mask is the one gadget whose parts may be changed; the hands
	// gadget stays without a wearer for contrast.
	Worn->EquipToUser(Joiner.Local, true, false);
	ASSERT_EQ(Worn->GetEquippedUser(), Joiner.Local);
	const auto Id = [&](const AVornicTransformNode* Node) { return Joiner.Session->NodeGuid(Node); };
	const TSharedPtr<FJsonObject> State = VornicCollab::FromJson(FString::Printf(
		TEXT("{\"vis\":[[\"%s\",0],[\"%s\",0],[\"%s\",0,0,0,1],[\"%s\",0],[\"%s\",0],[\"%s\",1],[\"000000c0-0000-0000-0000-0000000000ee\",0]]}"),
		*Id(Worn), *Id(Unworn), *Id(Part), *Id(Loose), *Id(Shelf), *Id(Cup)));
	const TArray<TSharedPtr<FJsonValue>> Rows = State->GetArrayField(TEXT("vis"));

	// The second argument picks the pass: true for the parts of worn gadgets, false for everything
	// outside gadgets. Both passes get the same rows and choose from them.
	Joiner.Session->ApplyVisRows(Rows, true);
	EXPECT_FALSE(Part->IsVisible(false)) << "a part of the worn mask (full row)";
	// The long row switches off the node's own visibility and leaves the viewer's flag on, so the
	// two are checked separately.
	EXPECT_TRUE(Part->IsViewerVisible());
	EXPECT_TRUE(Shelf->IsVisible(true)) << "outside gadgets: not in this pass";
	EXPECT_TRUE(Loose->IsVisible(true)) << "under a gadget nobody wears";

	// The part is shown again first. Otherwise it would still be hidden from the gadget pass, and
	// nobody could tell whether the second pass had touched it.
	Part->SetVisibility(true, false);
	Joiner.Session->ApplyVisRows(Rows, false);
	EXPECT_FALSE(Shelf->IsVisible(true));
	EXPECT_FALSE(Cup->IsVisible(true)) << "shown by its row, hidden by its listed parent's";
	EXPECT_TRUE(Part->IsVisible(true)) << "inside a gadget: not in this pass";
	// Checked after both passes, although each of the three has a row that says 0. The casts give
	// the list a single element type, as the gadgets are of different classes.
	for (const AVornicTransformNode* Node : {static_cast<AVornicTransformNode*>(Worn), static_cast<AVornicTransformNode*>(Unworn), Loose})
	{
		EXPECT_TRUE(Node->IsVisible(true)) << TCHAR_TO_UTF8(*Node->GetNodeName());
	}
}

// A joiner's snapshot puts the other users' gadgets on them; what the joiner's user wore before the
// join comes off unless the snapshot lists it; at the settle the same take-off spares what room input
// put on since, but not what local logic did.
TEST(RoomForward, SnapshotGearIsWornByItsUsersAndGearTheRoomTookOffComesOff)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Joiner});
	AVornicController* HostUser = Joiner.PeerUser(1);
	ASSERT_NE(HostUser, nullptr);
	AVornicVRMaskNode* Kept = GadgetNode<AVornicVRMaskNode>(Joiner, 60);
	AVornicVRHandsNode* Dropped = GadgetNode<AVornicVRHandsNode>(Joiner, 61);
	AVornicVRMaskNode* Hosts = GadgetNode<AVornicVRMaskNode>(Joiner, 62);
	AVornicVRAdjacentObjectNode* Handed = GadgetNode<AVornicVRAdjacentObjectNode>(Joiner, 63);
	AVornicVRHandsNode* Picked = GadgetNode<AVornicVRHandsNode>(Joiner, 64);
	// Both gadgets are worn before the snapshot arrives. One is listed in it and the other is not,
	// which is the difference the take-off goes by.
	Kept->EquipToUser(Joiner.Local, true, false);
	Dropped->EquipToUser(Joiner.Local, true, false);
	const auto Id = [&](const AVornicTransformNode* Node) { return Joiner.Session->NodeGuid(Node); };

	Joiner.Session->ApplySnapshot(VornicCollab::FromJson(FString::Printf(
		TEXT("{\"gear\":[[\"%s\",2,0],[\"%s\",1,1],[\"%s\",7,0],[\"000000c0-0000-0000-0000-0000000000ee\",1,0]]}"), *Id(Kept), *Id(Hosts), *Id(Handed))));
	EXPECT_EQ(Kept->GetEquippedUser(), Joiner.Local) << "listed: stays on";
	EXPECT_EQ(Dropped->GetEquippedUser(), nullptr) << "not listed: the room took it off";
	EXPECT_EQ(Hosts->GetEquippedUser(), HostUser);
	// The third value of the gear row, 1 for this gadget, ends up in this flag.
	EXPECT_TRUE(Hosts->bHideFromOtherPlayers);
	EXPECT_EQ(Handed->GetEquippedUser(), nullptr) << "the wearer is not known here";
	ASSERT_TRUE(Joiner.Session->RoomGear.IsSet());
	// All four rows are remembered, also the one with the unknown wearer 7 and the one for a
	// missing gadget, although neither could be applied.
	EXPECT_EQ(Joiner.Session->RoomGear->Num(), 4);
	EXPECT_EQ(Joiner.Session->NumOutboxEvents(), 0);

	// After the snapshot the room hands one gadget to this user, local logic another.
	Joiner.Session->ApplyForwardedGear(VornicCollab::FromJson(FString::Printf(TEXT("{\"g\":[[\"%s\",2,0]]}"), *Id(Handed)))->GetArrayField(TEXT("g")));
	ASSERT_EQ(Handed->GetEquippedUser(), Joiner.Local);
	// Put on by a direct call, as local logic would do it, so it is not counted as the room's
	// doing and comes off at the settle.
	Picked->EquipToUser(Joiner.Local, true, false);
	Joiner.Session->HandleCatchUpSettled();
	EXPECT_EQ(Handed->GetEquippedUser(), Joiner.Local) << "handed over by the room";
	EXPECT_EQ(Picked->GetEquippedUser(), nullptr);
	EXPECT_EQ(Kept->GetEquippedUser(), Joiner.Local);

	// A snapshot without gear rows takes nothing off.
	Picked->EquipToUser(Joiner.Local, true, false);
	Joiner.Session->ApplySnapshot(VornicCollab::FromJson(TEXT("{\"vis\":[]}")));
	// A snapshot with no "gear" field differs from one with an empty list: RoomGear stays unset,
	// so the settle has nothing to compare with and leaves the gadgets on.
	EXPECT_FALSE(Joiner.Session->RoomGear.IsSet());
	Joiner.Session->HandleCatchUpSettled();
	EXPECT_EQ(Picked->GetEquippedUser(), Joiner.Local);
}

// A forwarded glow row says only whether the node glows, [id, on, 0, 0], timer or not: the end of a
// timed glow is forwarded by the same chain. A node nobody can wear gives no gear row.
TEST(RoomForward, AForwardedGlowRowSaysOnlyWhetherTheNodeGlowsAndAPlainNodeHasNoGearRow)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	AVornicTransformNode* Lamp = Host.Node(44);
	const FString LampId = Host.Session->NodeGuid(Lamp);
	FTimerManager& Timers = Host.Machine.World->GetTimerManager();
	// Asks for the lamp's row afresh at each call and turns it into text, so one string comparison
	// covers the id, the number of cells and their values.
	const auto Row = [&] {
		bool bDefer = false;
		const TArray<TSharedPtr<FJsonValue>> Rows = Host.Session->ForwardRows(TEXT("cglow"), LampId, bDefer);
		EXPECT_EQ(Rows.Num(), 1);
		// The row as text: its id, then its numbers.
		FString Text;
		// The empty array stands in when there is no row, so a failed count above is reported
		// without an index out of range. SanitizeFloat with 0 digits then writes 1 as "1" and not
		// as "1.0".
		for (const TSharedPtr<FJsonValue>& Cell : Rows.IsEmpty() ? TArray<TSharedPtr<FJsonValue>>() : Rows[0]->AsArray())
		{
			Text += (Text.IsEmpty() ? FString() : FString(TEXT(","))) + (Cell->Type == EJson::String ? Cell->AsString() : FString::SanitizeFloat(Cell->AsNumber(), 0));
		}
		return Text;
	};
	EXPECT_EQ(Row(), LampId + TEXT(",0,0,0"));
	Lamp->SetNodeGlowState(true);
	EXPECT_EQ(Row(), LampId + TEXT(",1,0,0"));
	// The timer goes into the node's own glow handle, as for a timed glow of 4 s. The third cell
	// must remain 0 all the same.
	Timers.SetTimer(Lamp->GetGlowTimerHandle(), [] {}, 4.f, false);
	EXPECT_EQ(Row(), LampId + TEXT(",1,0,0")) << "a timed glow too";

	// A node no user can wear has no gear row.
	bool bDefer = false;
	EXPECT_TRUE(Host.Session->ForwardRows(TEXT("gear"), LampId, bDefer).IsEmpty());
}

namespace
{
	// Platform time that only the test moves (rest poses age by it).
	struct FRoomStoppedClock
	{
		// Takes over the platform clock only if it is not manual already, and remembers that in
		// bOwn. The destructor then gives back just what this object switched on, so a clock that
		// someone else made manual is left alone.
		FRoomStoppedClock() : bOwn(!FPlatformTime::IsManualClock())
		{
			if (bOwn)
			{
				FPlatformTime::EnableManualClock();
			}
		}
		~FRoomStoppedClock()
		{
			if (bOwn)
			{
				FPlatformTime::DisableManualClock();
			}
		}
		bool bOwn;
	};
}

TEST(RoomForward, ARestPoseWaitsUntilThisMachinesOwnLogicStopsMovingTheNodeAndIsDroppedAfterTwoSeconds)
{
	// Declared first and so destroyed last: the clock stays manual until the machines and the
	// world are gone.
	const FRoomStoppedClock Stopped;
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Joiner});
	AVornicTransformNode* Door = Host.Node(60);
	AVornicTransformNode* DoorThere = Joiner.Node(60);
	AVornicTransformNode* Lid = Host.Node(61);
	AVornicTransformNode* LidThere = Joiner.Node(61);
	for (AVornicTransformNode* Node : {Door, DoorThere, Lid, LidThere})
	{
		Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	}
	const FString DoorId = Host.Session->NodeGuid(Door);
	const FString LidId = Host.Session->NodeGuid(Lid);
	{
		const UVornicRoomClock::FLineageScope Chain(Host.Machine.Events, false, true);
		Door->SetNodeTransform_Internal(FTransform(FVector(10, 0, 0)), false, false);
		Lid->SetNodeTransform_Internal(FTransform(FVector(0, 20, 0)), false, false);
	}
	// The host notes the nodes a chain moved by their GUIDs; when a node has come to rest, its
	// entry goes and its pose is sent.
	ASSERT_TRUE(Host.Session->ChainMoves.Contains(DoorId));
	// Steps of 1/60 s; this machine's own logic moves the named nodes at each step.
	const auto Run = [&](int32 Steps, std::initializer_list<const FString*> Moving) {
		for (int32 Step = 0; Step < Steps; ++Step)
		{
			FPlatformTime::AdvanceManualClock(1.0 / 60.0);
			// No engine loop runs here, so the engine's frame number is raised by hand; otherwise
			// all steps would seem to fall into one frame.
			++GFrameCounter;
			for (const FString* Id : Moving)
			{
				// Noted before the relay delivers, so that a rest pose arriving in this same step
				// already finds the node being moved here.
				Joiner.Session->NoteChainMove(*Id);
			}
			Host.Frame();
			Relay.Deliver();
			Joiner.Frame();
		}
	};
	// In this second the host's nodes come to rest and their poses reach the joiner, whose own
	// logic moves both nodes at each step, so both poses have to wait.
	Run(60, {&DoorId, &LidId});
	int32 RestBatches = 0;
	for (const TSharedPtr<FJsonObject>& Fx : Relay.Of(TEXT("fx")))
	{
		// Chain batches and rest poses share the kind "fx"; an "r" of 1 marks the rest poses, and
		// those are counted.
		RestBatches += VornicCollab::JsonNumber(Fx, TEXT("r"), 0) == 1 ? 1 : 0;
	}
	EXPECT_EQ(RestBatches, 1) << "both nodes came to rest in one batch";
	EXPECT_TRUE(Host.Session->ChainMoves.IsEmpty());
	EXPECT_FALSE(DoorThere->GetActorLocation().Equals(FVector(10, 0, 0), 1e-3)) << "held while moved here";

	// The joiner's logic lets go of the door but not of the lid. Half a second later the door's
	// held pose has been applied and the lid's is still waiting.
	Run(30, {&LidId});
	EXPECT_TRUE(DoorThere->GetActorLocation().Equals(FVector(10, 0, 0), 1e-3)) << TCHAR_TO_UTF8(*DoorThere->GetActorLocation().ToString());
	EXPECT_FALSE(LidThere->GetActorLocation().Equals(FVector(0, 20, 0), 1e-3));

	// The 30 steps before and these 120 make 2.5 s, beyond the 2 s limit even without counting the
	// first run.
	Run(120, {&LidId});
	EXPECT_TRUE(Joiner.Session->HeldRests.IsEmpty()) << "a pose still moved here after 2 s is dropped";
	// Nothing moves the lid any more, so a pose that was still waiting would land now. It staying
	// away shows the pose was discarded and not just delayed.
	Run(30, {});
	EXPECT_FALSE(LidThere->GetActorLocation().Equals(FVector(0, 20, 0), 1e-3));
}

TEST(RoomForward, PosesAndEventsOfAnotherLaunchOrSceneAreDroppedButAHostAnnouncementIsNot)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Guest(Engine.GetGameInstance(), 2, false);
	const FString Scene = TEXT("0a1b2c3d-0000-0000-0000-000000000001");
	const FString Other = TEXT("0a1b2c3d-0000-0000-0000-000000000002");
	struct FCase
	{
		// Own is this machine's launch tag and OwnScene its scene. Lt is the tag in the message;
		// it is an FString because it is put together from parts, and empty means the field is
		// left out.
		const TCHAR* Own;
		const TCHAR* OwnScene;
		FString Lt;
		const TCHAR* Kind;
		bool bAccepted;
	};
	const FCase Cases[] = {
		{TEXT(""), TEXT(""), FString(), TEXT("xf"), true},
		{TEXT(""), TEXT(""), Other + TEXT(":abcd0123"), TEXT("xf"), true},
		{TEXT(""), *Scene, Scene.ToUpper() + TEXT(":abcd0123"), TEXT("xf"), true},
		{TEXT(""), *Scene, TEXT("{") + Scene + TEXT("}"), TEXT("xf"), true},
		{TEXT(""), *Scene, Other + TEXT(":abcd0123"), TEXT("xf"), false},
		{TEXT("mine:0001"), *Scene, TEXT("MINE:0001"), TEXT("xf"), true},
		{TEXT("mine:0001"), *Scene, Scene + TEXT(":0002"), TEXT("xf"), false},
		{TEXT("mine:0001"), *Scene, Other + TEXT(":0002"), TEXT("HOST"), true},
		{TEXT("mine:0001"), *Scene, FString(), TEXT("xf"), true},
	};
	// With a launch tag of its own, the machine compares whole tags regardless of case, so its own
	// scene with another launch is refused. Without one it compares the scene part before the
	// colon, ignoring case and braces. It accepts everything if it knows no scene either. A
	// message without a tag passes, and so does a host announcement, whatever its tag.
	for (const FCase& Case : Cases)
	{
		Guest.Session->LaunchTag = Case.Own;
		Guest.Session->SceneId.Guid = Case.OwnScene;
		const TSharedRef<FJsonObject> Message = MakeShared<FJsonObject>();
		Message->SetStringField(TEXT("t"), TEXT("ev"));
		Message->SetStringField(TEXT("k"), Case.Kind);
		if (!Case.Lt.IsEmpty())
		{
			Message->SetStringField(TEXT("lt"), Case.Lt);
		}
		EXPECT_EQ(Guest.Session->FromThisLaunch(Message), Case.bAccepted) << TCHAR_TO_UTF8(Case.Own) << " / " << TCHAR_TO_UTF8(*Case.Lt);
	}
	// Dropped before any handler: another launch's event changes nothing here.
	AVornicTransformNode* Node = Guest.Node(70);
	Guest.Session->LaunchTag = TEXT("mine:0001");
	const TSharedPtr<FJsonObject> Vis = VornicCollab::FromJson(FString::Printf(
		TEXT("{\"t\":\"ev\",\"k\":\"vis\",\"from\":1,\"lt\":\"%s:0002\",\"guid\":\"%s\",\"on\":0}"), *Scene, *Guest.Session->NodeGuid(Node)));
	ASSERT_TRUE(Vis.IsValid());
	// The scene in the tag is this machine's own, but the launch is another one, so the event must
	// be dropped although its node exists here.
	Guest.Session->HandleMessage(Vis.ToSharedRef());
	EXPECT_TRUE(Node->IsVisible(true));
	// Nothing but the tag is changed in the same message, so the different outcome can come from
	// nothing else.
	Vis->SetStringField(TEXT("lt"), TEXT("mine:0001"));
	Guest.Session->HandleMessage(Vis.ToSharedRef());
	EXPECT_FALSE(Node->IsVisible(true)) << "the same event of this launch is taken";
}
