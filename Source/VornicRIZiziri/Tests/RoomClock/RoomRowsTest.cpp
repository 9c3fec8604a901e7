// Writer, attribute, deletion and environment rows between a host and a late joiner: what the host's
// snapshot carries of them, what a joiner makes of it, and the same rows in a chain's forward batch.
#include "RoomMachines.h"

#include "Collab/VornicCollab.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicReaderTypes.h"
#include "Engine/World.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	// The seed alone decides the guid here, so calling this with one seed on two machines makes
	// two nodes that share an id. That is how a row written on the host finds its counterpart on
	// the joiner; two writers on one machine need different seeds.
	AVornicVariableWriterNode* RoomWriter(FViewerMachine& M, uint32 Seed)
	{
		AVornicVariableWriterNode* Made = M.Machine.World->SpawnActor<AVornicVariableWriterNode>();
		Made->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xC1, 0, 0, Seed)));
		M.Package->AddEntity(FVornicEntityRef(Made));
		return Made;
	}

	// Turns one family of rows into text, so a test compares shape, values and order in a single
	// step. A key that is missing or holds no array gives "absent", which keeps it apart from an
	// empty list, printed as "[]".
	FString RowsOfKey(const FJsonObject& State, const TCHAR* Key)
	{
		const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
		if (!State.TryGetArrayField(Key, Rows) || !Rows)
		{
			return TEXT("absent");
		}
		FString Text;
		// The condensed policy prints no spaces or line breaks, and the expected strings in the
		// tests rely on that.
		const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
		FJsonSerializer::Serialize(*Rows, Writer);
		return Text;
	}

	// A destroyed actor can stay in memory until garbage is collected, so one that is merely being
	// destroyed counts as gone too. The validity check comes first because the node may be null.
	bool RoomNodeGone(const AVornicTransformNode* Node) { return !IsValid(Node) || Node->IsActorBeingDestroyed(); }
}

// Follows the rows full circle: edits on the host, the snapshot's text, the joiner's nodes after
// applying it, and then the snapshot the joiner builds itself.
TEST(RoomRows, WritersAttributesDeletionsAndEnvironmentEditsReachALateJoinerThroughTheSnapshot)
{
	// Declared before the machines so that it is destroyed after them, as they are made from its
	// game instance.
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Joiner});
	// Connecting binds the sessions to written node attributes; the hand-made join does it here.
	Host.Session->BindUserAttributes();
	Joiner.Session->BindUserAttributes();
	AVornicVariableWriterNode* Score = RoomWriter(Host, 1);
	AVornicVariableWriterNode* ScoreThere = RoomWriter(Joiner, 1);
	AVornicTransformNode* Door = Host.Node(40);
	AVornicTransformNode* DoorThere = Joiner.Node(40);
	AVornicTransformNode* Crate = Host.Node(41);
	AVornicTransformNode* CrateThere = Joiner.Node(41);
	// The test makes no node 42 on the joiner, so the snapshot also carries the deletion of a node
	// that has no counterpart there.
	AVornicTransformNode* Spare = Host.Node(42);

	Score->SetPrefix(TEXT("Score: "));
	Score->SetSuffix(TEXT(" pts"));
	Score->SetColor(FLinearColor(0.25f, 0.5f, 0.75f, 1.0f));
	Score->SetNodeFont_Internal(TEXT("Mono"));
	Door->SetNodeAttributeInCategory(TEXT("Room"), TEXT("door"), TEXT("open"));
	Door->SetNodeAttribute(TEXT("plain"), TEXT("1"));
	// Both worlds live in one process and the door has the same guid in each, so a session that
	// did not tell worlds apart would list the host's write as its own.
	EXPECT_FALSE(Joiner.Session->AttrWrittenNodes.Contains(Host.Session->NodeGuid(Door))) << "another world's write is not this session's";
	// Deleted twice: listed once, after the later deletion of another node.
	Host.Session->NoteLogicDelete(Crate);
	Host.Session->NoteLogicDelete(Spare);
	Host.Session->NoteLogicDelete(Crate);
	// The latest edit of each op and key, keys without regard to case.
	Host.Session->NotifyEnvToggle(TEXT("Fog"), true);
	Host.Session->NotifyEnvValue(TEXT("Exposure"), 2.0f);
	Host.Session->NotifyEnvToggle(TEXT("fog"), false);

	const TSharedRef<FJsonObject> Snapshot = Host.Session->BuildSnapshot();
	const FString CrateId = Host.Session->NodeGuid(Crate);
	const FString SpareId = Host.Session->NodeGuid(Spare);
	EXPECT_EQ(RowsOfKey(*Snapshot, TEXT("del")), FString::Printf(TEXT("[[\"%s\"],[\"%s\"]]"), *SpareId, *CrateId));
	// Three edits leave two rows: "fog" replaces "Fog", moves behind Exposure and keeps its own
	// spelling, with false written as 0.
	EXPECT_EQ(RowsOfKey(*Snapshot, TEXT("env")), TEXT("[[\"value\",\"Exposure\",2],[\"toggle\",\"fog\",0]]"));
	// A writer row is guid, prefix, suffix, colour and font. The colour's fractions are exact in
	// binary, so they print without rounding digits.
	EXPECT_EQ(RowsOfKey(*Snapshot, TEXT("wr")),
		FString::Printf(TEXT("[[\"%s\",\"Score: \",\" pts\",[0.25,0.5,0.75,1],\"Mono\"]]"), *Host.Session->NodeGuid(Score)));
	// Each attribute is category, name and value. One without a category has an empty first text,
	// and here it comes before "Room" although it was written after it.
	EXPECT_EQ(RowsOfKey(*Snapshot, TEXT("nattrs")),
		FString::Printf(TEXT("[[\"%s\",[[\"\",\"plain\",\"1\"],[\"Room\",\"door\",\"open\"]]]]"), *Host.Session->NodeGuid(Door)))
		<< TCHAR_TO_UTF8(*RowsOfKey(*Snapshot, TEXT("nattrs")));

	Joiner.Session->ApplySnapshot(Snapshot);
	EXPECT_EQ(ScoreThere->GetPrefix(), TEXT("Score: "));
	EXPECT_EQ(ScoreThere->GetSuffix(), TEXT(" pts"));
	EXPECT_TRUE(ScoreThere->IsColorChanged());
	EXPECT_TRUE(ScoreThere->GetColor().Equals(FLinearColor(0.25f, 0.5f, 0.75f, 1.0f), 1e-6f));
	EXPECT_EQ(ScoreThere->GetFontName(), TEXT("Mono"));
	EXPECT_EQ(DoorThere->GetNodeAttributeFromCategory(TEXT("Room"), TEXT("door")), TEXT("open"));
	EXPECT_EQ(DoorThere->GetNodeAttribute(TEXT("plain")), TEXT("1"));
	EXPECT_TRUE(RoomNodeGone(CrateThere));
	// Without an environment tool here the edits wait for one, in order.
	ASSERT_EQ(Joiner.Session->PendingEnvEdits.Num(), 2);
	// The count is asserted first because index 1 would be out of range with fewer edits.
	EXPECT_EQ(VornicCollab::JsonString(Joiner.Session->PendingEnvEdits[1], TEXT("key"), FString()), TEXT("fog"));
	Joiner.Frame();
	EXPECT_EQ(Joiner.Session->PendingEnvEdits.Num(), 2) << "kept while no tool can run them";

	// The same rows again change nothing; the joiner's own snapshot carries what it took.
	EXPECT_EQ(Joiner.Session->ApplyWriterRows(Snapshot->GetArrayField(TEXT("wr"))), 0);
	const TSharedRef<FJsonObject> Again = Joiner.Session->BuildSnapshot();
	EXPECT_EQ(RowsOfKey(*Again, TEXT("nattrs")), RowsOfKey(*Snapshot, TEXT("nattrs")));
	// The joiner's edits are still waiting for a tool, yet its own snapshot must already pass them
	// on in the same order.
	EXPECT_EQ(RowsOfKey(*Again, TEXT("env")), RowsOfKey(*Snapshot, TEXT("env")));
}

TEST(RoomRows, AChainsWriterAndAttributeRowsAreForwardedAndRowsOfOtherShapesAreSkipped)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Joiner});
	// Connecting binds the sessions to written node attributes; the hand-made join does it here.
	Host.Session->BindUserAttributes();
	Joiner.Session->BindUserAttributes();
	AVornicVariableWriterNode* Label = RoomWriter(Host, 2);
	AVornicVariableWriterNode* LabelThere = RoomWriter(Joiner, 2);
	AVornicTransformNode* Gate = Host.Node(50);
	AVornicTransformNode* GateThere = Joiner.Node(50);
	// Exists only on the joiner. The host's row for this node lists just "locked", so merging the
	// row instead of replacing the set would leave this one behind.
	GateThere->SetNodeAttribute(TEXT("stale"), TEXT("x"));
	// No snapshot is exchanged in this test, so the two lineages, which match once a guest has
	// caught up from the host's snapshot, are set equal by hand.
	Host.Session->SnapshotLineage = 1;
	Joiner.Session->JoinLineage = 1;
	{
		// Both writes are made while this scope lives, and the block ends it before the host's
		// next frame. They are expected to travel together as one message.
		const UVornicRoomClock::FLineageScope Chain(Host.Machine.Events, false, true);
		Label->SetPrefix(TEXT("Open: "));
		Gate->SetNodeAttribute(TEXT("locked"), TEXT("no"));
	}
	Host.Frame();
	// Must come before the query below: Of reads the messages that Deliver has taken off the
	// queue, so asking earlier would find nothing.
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("fx"));
	ASSERT_EQ(Sent.Num(), 1);
	TArray<FString> Families;
	Sent[0]->GetObjectField(TEXT("x"))->Values.GetKeys(Families);
	// Joining all the keys also shows that no third family was sent.
	EXPECT_EQ(FString::Join(Families, TEXT(",")), TEXT("wr,nattrs"));
	Joiner.Frame();
	Joiner.Frame();
	EXPECT_EQ(LabelThere->GetPrefix(), TEXT("Open: "));
	EXPECT_FALSE(LabelThere->IsColorChanged()) << "a colour never set stays unset";
	EXPECT_EQ(GateThere->GetNodeAttribute(TEXT("locked")), TEXT("no"));
	EXPECT_TRUE(GateThere->GetNodeAttribute(TEXT("stale")).IsEmpty()) << "the whole set is the room's";

	// Rows too short, colours that are not numbers, a node that is no writer: nothing changes.
	const FString LabelId = Joiner.Session->NodeGuid(LabelThere);
	const FString GateId = Joiner.Session->NodeGuid(GateThere);
	// The second writer row repeats the label's prefix with an empty suffix, so its colour is what
	// is being tested. The third names the gate, which is no writer. The attribute rows lack their
	// list or give 7 in its place.
	const TSharedPtr<FJsonObject> Odd = VornicCollab::FromJson(FString::Printf(
		TEXT("{\"wr\":[[\"%s\",\"A\"],[\"%s\",\"Open: \",\"\",[\"r\",1,1]],[\"%s\",\"B\",\"C\"]],\"nattrs\":[[\"%s\"],[\"%s\",7]]}"), *LabelId, *LabelId,
		*GateId, *GateId, *GateId));
	// Shows that the text itself parses, so the zeros below come from the shapes of the rows.
	ASSERT_TRUE(Odd.IsValid());
	// The count is 0 for rows that change nothing as well as for unusable ones, so the values are
	// checked again afterwards.
	EXPECT_EQ(Joiner.Session->ApplyWriterRows(Odd->GetArrayField(TEXT("wr"))), 0);
	EXPECT_EQ(Joiner.Session->ApplyAttrRows(Odd->GetArrayField(TEXT("nattrs"))), 0);
	EXPECT_EQ(LabelThere->GetPrefix(), TEXT("Open: "));
	EXPECT_FALSE(LabelThere->IsColorChanged());
	EXPECT_EQ(GateThere->GetNodeAttribute(TEXT("locked")), TEXT("no"));
}

// A single machine gets a handwritten snapshot that both announces a model and carries rows for
// it. The rows are kept under the model's guid until its document has been read.
TEST(RoomRows, WriterAndAttributeRowsOfACatalogModelStillBeingBuiltWaitForTheModel)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	// The model comes from a catalog of the scene, at an address where nothing listens.
	const FString Origin = FString::Printf(TEXT("https://127.0.0.1:%d"), ClosedLoopbackPort());
	Joiner.AddCatalog(Origin + TEXT("/catalogs/furniture.vrcatalog"));
	const FString Stool = TEXT("0000000a-0000-0000-0000-0000000000c1");
	// Has an attribute row but no entry under "made", so nothing will ever be built for it and its
	// row must not be parked.
	const FString Nobody = TEXT("0000000a-0000-0000-0000-0000000000c2");
	Joiner.Session->ApplySnapshot(VornicCollab::FromJson(FString::Printf(
		TEXT("{\"made\":[{\"k\":\"cat\",\"guid\":\"%s\",\"url\":\"%s/room-models/stool.vrsim\",\"name\":\"Stool\",\"xf\":{\"p\":[1,0,0]},\"on\":1}],")
		TEXT("\"nattrs\":[[\"%s\",[[\"Shop\",\"Colour\",\"red\"]]],[\"%s\",[[\"Shop\",\"Colour\",\"blue\"]]]],\"wr\":[[\"%s\",\"a\",\"b\",0,\"\"]]}"),
		*Stool, *Origin, *Stool, *Nobody, *Stool)));
	ASSERT_TRUE(Joiner.Session->IsImporting(Stool));
	EXPECT_TRUE(Joiner.Session->IsMadeUnbuilt(Stool));
	EXPECT_TRUE(Joiner.Session->ParkedAttrRows.Contains(Stool));
	EXPECT_TRUE(Joiner.Session->ParkedWriterRows.Contains(Stool));
	EXPECT_FALSE(Joiner.Session->ParkedAttrRows.Contains(Nobody)) << "a node nobody builds is no model";

	AVornicDocumentNode* Imported = Joiner.Session->GetImportDocument(Stool);
	ASSERT_NE(Imported, nullptr);
	// Nothing answers at the model's address, so the test reports the successful read itself.
	// Everything checked above is the state before this call, everything below the state after it.
	Imported->OnReadSuccess(FVornicReaderEventData());
	ASSERT_EQ(Joiner.Session->FindNode(Stool), Imported);
	EXPECT_FALSE(Joiner.Session->IsMadeUnbuilt(Stool));
	EXPECT_EQ(Imported->GetAttributes().GetValueFromCategory(TEXT("Shop"), TEXT("Colour")).Get(FString()), TEXT("red"));
	EXPECT_TRUE(Joiner.Session->AttrWrittenNodes.Contains(Stool)) << "later snapshots given here carry them";
	// Both tables must end up empty, whether the row was applied, as the attributes were, or had
	// no use, as the writer row.
	EXPECT_TRUE(Joiner.Session->ParkedAttrRows.IsEmpty());
	EXPECT_TRUE(Joiner.Session->ParkedWriterRows.IsEmpty()) << "a model that is no writer takes no writer row";
}
