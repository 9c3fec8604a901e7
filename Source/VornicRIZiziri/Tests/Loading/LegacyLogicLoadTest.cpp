// Legacy logic as the reader actor builds it from a document's records: the real event and response
// kinds with their parameters, variables adopted by the scene's event manager, and records that name
// unknown kinds or miss their keys load, set up and run nothing.
#include "LoadingTestWorld.h"

#include "EngineUtils.h"
#include "Data/VornicTransform.h"

#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicEventResponseSystemGroup.h"
#include "EventsSystems/VornicEventVoiceCommand.h"
#include "EventsSystems/VornicResponse.h"
#include "EventsSystems/VornicResponseReport.h"
#include "EventsSystems/VornicWatchVariable.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "SceneNodes/VornicTransformNode.h"

using namespace VornicLoadingTests;

namespace
{
	// The kind stays a plain number, so a test can also hand over kinds that have no class, such
	// as 77. Event parameters are always text; response parameters below are variants and can hold
	// numbers too.
	TSharedPtr<FVornicLoadedEvent> Event(int32 Kind, TMap<FString, FString> Params = {})
	{
		TSharedPtr<FVornicLoadedEvent> Made = MakeShared<FVornicLoadedEvent>();
		Made->EventType = Kind;
		Made->Params = MoveTemp(Params);
		return Made;
	}

	// Key becomes the response's own identity, which the built object repeats in ResponseGUID. It
	// may be a default key, as for the unknown kind 99. Params is taken by value and moved on, so
	// a caller's named map is copied and stays usable.
	TSharedPtr<FVornicLoadedResponse> Response(int32 Kind, const FVornicGUID& Key, TMap<FString, FVariant> Params = {})
	{
		TSharedPtr<FVornicLoadedResponse> Made = MakeShared<FVornicLoadedResponse>();
		Made->ResponseType = Kind;
		Made->ResponseGUID = Key;
		Made->Params = MoveTemp(Params);
		return Made;
	}
}

// Three systems are read in one go: one that works, one whose records are mostly unusable and one
// whose event lacks its node. The test first looks at what was built from each, then fires events
// and reads the counter Runs to see which of them acted.
TEST(LegacyLogicLoad, RecordsBecomeTheirKindsAndBadRecordsRunNothing)
{
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	// Keys join the package's ID with a GUID. The first GUID part separates groups of objects here
	// (3 for the variable and the systems, 4 for responses), so the keys of one test cannot
	// collide.
	const FVornicGUID Counted(PackageID, FGuid(3, 0, 0, 1));
	const FVornicGUID Good(PackageID, FGuid(3, 0, 0, 2));
	const FVornicGUID Bad(PackageID, FGuid(3, 0, 0, 3));
	const FVornicGUID Unknown(PackageID, FGuid(3, 0, 0, 4));
	// The script is a static member, because ReadAsync is given only the reader's type and no
	// instance. It captures this function's locals by reference, so the read has to end before the
	// function returns; the waiting and ticking below see to that.
	FScriptedReader::Script = [&](FVornicReaderPackageManager& Manager) {
		TSharedPtr<FVornicLoadedVREventData> Data = MakeShared<FVornicLoadedVREventData>();
		TUniquePtr<FVornicLoadedVariable> Variable = MakeUnique<FVornicLoadedVariable>();
		Variable->VariableGUID = Counted;
		Variable->Type = EVariableType::INTEGER;
		Variable->TypeName = TEXT("INTEGER");
		Variable->Name = TEXT("Runs");
		Variable->InitialValue = TEXT("0");
		// The list owns its variables through unique pointers, so the record is moved in and
		// Variable is empty afterwards.
		Data->Variables.Add(MoveTemp(Variable));
		Manager.FinishLoad(Data);

		// Scene start, then a script, a show of a node that is not in the scene and a count of the
		// variable named by its key text.
		TSharedPtr<FVornicEventResponseSystem> Start = MakeShared<FVornicEventResponseSystem>();
		Start->SystemGUID = Good;
		Start->bEnabled = true;
		Start->Event = Event(2);
		// The third record names its variable by text alone: Counted's GUID prints as
		// 00000003-0000-0000-0000-000000000001, without a package ID. The reader has to add the ID
		// of the package being read for the key to equal Counted again. The second record leaves
		// out its node altogether.
		Start->Responses = {Response(26, FVornicGUID(PackageID, FGuid(4, 0, 0, 1)), {{TEXT("Script"), FVariant(FString(TEXT("Runs = Runs + 1")))}}),
			Response(19, FVornicGUID(PackageID, FGuid(4, 0, 0, 2)), {{TEXT("isShow"), FVariant(FString(TEXT("TRUE")))}}),
			Response(2, FVornicGUID(PackageID, FGuid(4, 0, 0, 5)),
				{{TEXT("VariableUUID"), FVariant(Counted.Guid.ToString(EGuidFormats::DigitsWithHyphens))}, {TEXT("Value"), FVariant(FString(TEXT("Runs + 1")))}})};
		// No event kind the reader knows, a response kind it does not know, a play-sound record
		// without a file, and a change-variable record without its variable.
		TSharedPtr<FVornicEventResponseSystem> Broken = MakeShared<FVornicEventResponseSystem>();
		Broken->SystemGUID = Bad;
		Broken->bEnabled = true;
		Broken->Event = Event(77);
		// Of these three only the last becomes an object: 99 is no known kind and 4 has no file to
		// play. The change-variable record is still built, just without a target, so the system
		// ends up with one response.
		Broken->Responses = {Response(99, FVornicGUID()), Response(4, FVornicGUID(PackageID, FGuid(4, 0, 0, 3))),
			Response(2, FVornicGUID(PackageID, FGuid(4, 0, 0, 4)), {{TEXT("Value"), FVariant(FString(TEXT("1")))}})};
		// A grab event without its node: set up, enabled, never fires.
		TSharedPtr<FVornicEventResponseSystem> Keyless = MakeShared<FVornicEventResponseSystem>();
		Keyless->SystemGUID = Unknown;
		Keyless->bEnabled = true;
		Keyless->Event = Event(6);
		// Adding 100 makes an unwanted run easy to tell apart: Runs would jump past 100 instead of
		// staying at 1.
		Keyless->Responses = {Response(26, FVornicGUID(), {{TEXT("Script"), FVariant(FString(TEXT("Runs = Runs + 100")))}})};
		// A system's event and responses are handed over before the system that refers to them, so
		// their objects do not have to be made up for later.
		for (const TSharedPtr<FVornicEventResponseSystem>& System : {Start, Broken, Keyless})
		{
			Manager.FinishLoad(System->Event);
			for (const TSharedPtr<FVornicLoadedResponse>& Each : System->Responses)
			{
				Manager.FinishLoad(Each);
			}
			Manager.FinishLoad(System);
		}
	};
	FReadReport Report;
	// A weak pointer does not keep the actor alive, so it turns null instead of dangling if the
	// reader is destroyed while the world ticks.
	TWeakObjectPtr<AVornicReaderActor> Reader = World.Document->GetReaderActor();
	Reader->ReadAsync<FScriptedReader>(TEXT("logic.vrsim"), World.Document, false, Report.Delegates());
	// The order matters: first wait for the reader, then tick the world until the report has its
	// end, and only then look at objects. NumFinished being 1 means the read ended once and as a
	// success.
	ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader.Get()));
	World.TickUntilEnded(Report, Reader);
	ASSERT_EQ(Report.NumFinished, 1);

	AVornicEventManager* Events = World.GameState()->EventManagerActor;
	ASSERT_NE(Events, nullptr);
	UEventsVariable* Runs = Events->GetVariableByGUID(Counted);
	ASSERT_NE(Runs, nullptr);
	UVornicEventResponseSystem* StartSystem = Events->GetSystem(Good);
	UVornicEventResponseSystem* BrokenSystem = Events->GetSystem(Bad);
	UVornicEventResponseSystem* KeylessSystem = Events->GetSystem(Unknown);
	// The pointers are asserted rather than expected, since the lines below dereference them and a
	// failed ASSERT leaves the test at once.
	ASSERT_TRUE(StartSystem && BrokenSystem && KeylessSystem);
	// The show response counts as well, though its record names no node: a missing node does not
	// stop the response from being made. The objects keep the order of their records, which the
	// indexes below rely on.
	ASSERT_EQ(StartSystem->SystemResponses.Num(), 3);
	const UVornicResponseRunScript* Script = Cast<UVornicResponseRunScript>(StartSystem->SystemResponses[0]);
	ASSERT_NE(Script, nullptr);
	EXPECT_EQ(Script->Script, TEXT("Runs = Runs + 1"));
	const UVornicResponseShowHide* Show = Cast<UVornicResponseShowHide>(StartSystem->SystemResponses[1]);
	ASSERT_NE(Show, nullptr);
	EXPECT_TRUE(Show->bShow);
	const UVornicResponseChangeVariable* Count = Cast<UVornicResponseChangeVariable>(StartSystem->SystemResponses[2]);
	ASSERT_NE(Count, nullptr);
	// Equality covers the package ID as well as the GUID, so this fails if the key text is read
	// without its package.
	EXPECT_EQ(Count->VariableGUID, Counted);
	EXPECT_EQ(Count->Value, TEXT("Runs + 1"));
	EXPECT_TRUE(StartSystem->SystemEvent->IsA<UVornicEventSceneStart>());
	// An unknown event kind costs the system its event, not its existence: GetSystem still found
	// it above.
	EXPECT_EQ(BrokenSystem->SystemEvent, nullptr);
	ASSERT_EQ(BrokenSystem->SystemResponses.Num(), 1);
	EXPECT_TRUE(BrokenSystem->SystemResponses[0]->IsA<UVornicResponseChangeVariable>());
	EXPECT_TRUE(KeylessSystem->SystemEvent->IsEnabled());

	// The scene starts: the start system runs once, the broken ones run nothing.
	World.GameState()->SceneStartDelegate.Broadcast();
	// This system has no event that a broadcast could fire, so it is triggered by hand to run its
	// one remaining response, the one without a variable.
	BrokenSystem->TriggerSystem();
	// Half a second of game time passes so that responses which need frames can finish before the
	// counter is read.
	World.Play->TickFor(0.5f);
	EXPECT_EQ(Runs->GetIntegerValue(), 1);
	// A grab of nothing by nobody is the closest match for an event without a node. If the missing
	// key were taken to match the null node, the script would add its 100 here.
	AVornicEventManager::BroadcastGrab(nullptr, nullptr, true);
	EXPECT_EQ(Runs->GetIntegerValue(), 1);
}

// Each row of a table becomes one event record without a system around it. After the read the
// object made from a record is taken from the record itself and its properties are compared with
// what the row's texts should give.
TEST(LegacyLogicLoad, EventRecordsSetTheirPropertiesFromTheirParameters)
{
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	const FString NodeText = TEXT("5A000000-0000-0000-0000-000000000001");
	// The expected key is built from the same text with this package's ID, which is what the
	// reader must arrive at from the bare GUID text.
	const FVornicGUID NodeKey(PackageID, NodeText);
	const FString Zero = TEXT("00000000-0000-0000-0000-000000000000");
	struct FCase
	{
		int32 Kind;
		TMap<FString, FString> Params;
	};
	// The checks below address rows by position through Made, so a new row belongs at the end or
	// the later indexes have to move. Row 1 spells its key "areanodeid" on purpose: FString map
	// keys are found without regard to case.
	const TArray<FCase> Cases = {
		{0, {{TEXT("AreaNodeID"), TEXT("pLaYeR")}, {TEXT("MovingNodeID"), NodeText}}},
		{1, {{TEXT("areanodeid"), NodeText}, {TEXT("MovingNodeID"), TEXT("")}}},
		{4, {{TEXT("SequenceID"), Zero}}},
		{10, {{TEXT("QuizNodeID"), NodeText}, {TEXT("QuestionID"), TEXT("q-7")}}},
		{13, {}},
		{13, {{TEXT("HandController"), TEXT("Left")}, {TEXT("GripState"), TEXT("")}}},
		{13, {{TEXT("GripState"), TEXT("pressed")}}},
		{14, {{TEXT("AreaNodeID"), NodeText}, {TEXT("HandFlag"), TEXT("12")}}},
		{15, {{TEXT("HandFlag"), TEXT("x3")}}},
		{16, {{TEXT("MovingFlag"), TEXT("1")}, {TEXT("AreaFlag"), TEXT("6")}}},
		{17, {{TEXT("MovingFlag"), TEXT("2")}, {TEXT("AreaFlag"), TEXT("4")}}},
		{18, {{TEXT("CommandID"), NodeText}}},
		{19, {{TEXT("VariableID"), TEXT("not a guid")}}},
		{20, {}},
	};
	// The records live outside the script because they are the way back to the objects: each one's
	// Object is read after the load has ended.
	TArray<TSharedPtr<FVornicLoadedEvent>> Records;
	for (const FCase& Case : Cases)
	{
		Records.Add(Event(Case.Kind, Case.Params));
	}
	FScriptedReader::Script = [&](FVornicReaderPackageManager& Manager) {
		for (const TSharedPtr<FVornicLoadedEvent>& Record : Records)
		{
			Manager.FinishLoad(Record);
		}
	};
	FReadReport Report;
	TWeakObjectPtr<AVornicReaderActor> Reader = World.Document->GetReaderActor();
	Reader->ReadAsync<FScriptedReader>(TEXT("events.vrsim"), World.Document, false, Report.Delegates());
	ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader.Get()));
	World.TickUntilEnded(Report, Reader);
	ASSERT_EQ(Report.NumFinished, 1);
	// Gives the object a record was turned into, or null when the record made none, as for the
	// last row.
	auto Made = [&](int32 Index) { return Records[Index]->Object.Get(); };

	// The word Player in any case is the local player; a GUID text is a key of the read package.
	const UVornicEventEnter* Enter = Cast<UVornicEventEnter>(Made(0));
	ASSERT_NE(Enter, nullptr);
	EXPECT_EQ(Enter->AreaNodeGUID, FVornicGUID::PlayerGUID);
	EXPECT_EQ(Enter->MovingNodeGUID, NodeKey);
	const UVornicEventLeave* Leave = Cast<UVornicEventLeave>(Made(1));
	ASSERT_NE(Leave, nullptr);
	EXPECT_EQ(Leave->AreaNodeGUID, NodeKey);
	// An empty text gives an invalid key, yet the event is still made; only the side that was left
	// empty has no node.
	EXPECT_FALSE(Leave->MovingNodeGUID.IsValid());
	// The all-zero GUID text is the invalid key, not a key of the package.
	const UVornicEventSequenceEnded* Ended = Cast<UVornicEventSequenceEnded>(Made(2));
	ASSERT_NE(Ended, nullptr);
	EXPECT_EQ(Ended->SequenceGUID, FVornicGUID());
	const UVornicEventPreQuestion* Question = Cast<UVornicEventPreQuestion>(Made(3));
	ASSERT_NE(Question, nullptr);
	EXPECT_EQ(Question->QuizNodeGUID, NodeKey);
	EXPECT_EQ(Question->QuestionID, TEXT("q-7"));
	// Grips: both hands and pressed without parameters; any state text but "Pressed" is released.
	const UVornicEventGripPressed* Bare = Cast<UVornicEventGripPressed>(Made(4));
	const UVornicEventGripPressed* Released = Cast<UVornicEventGripPressed>(Made(5));
	const UVornicEventGripPressed* Pressed = Cast<UVornicEventGripPressed>(Made(6));
	ASSERT_TRUE(Bare && Released && Pressed);
	// A missing parameter and an empty one differ here. Row 4 has no GripState and gets the
	// default, pressed; row 5 has an empty GripState, which is a text other than "Pressed" and so
	// means released.
	EXPECT_EQ(Bare->ControllerHand, TEXT("Both"));
	EXPECT_EQ(Bare->GripState, EVornicGripState::ePressed);
	EXPECT_EQ(Released->ControllerHand, TEXT("Left"));
	EXPECT_EQ(Released->GripState, EVornicGripState::eReleased);
	EXPECT_EQ(Pressed->GripState, EVornicGripState::ePressed);
	// Hand kinds: decimal masks (0 for text without a leading number); the leave kinds end overlaps.
	const UVornicEventHandEnteredObject* HandIn = Cast<UVornicEventHandEnteredObject>(Made(7));
	const UVornicEventHandEnteredObject* HandOut = Cast<UVornicEventHandEnteredObject>(Made(8));
	ASSERT_TRUE(HandIn && HandOut);
	EXPECT_EQ(HandIn->AreaNodeGUID, NodeKey);
	// Read as decimal, "12" is 8 + 4, two bits of the mask. Read as hexadecimal it would be 18.
	EXPECT_EQ(HandIn->HandMask, 12u);
	EXPECT_FALSE(HandIn->bIsLeave);
	// "x3" does not start with a digit, so the whole text counts as 0 and the 3 is not picked out.
	EXPECT_EQ(HandOut->HandMask, 0u);
	EXPECT_TRUE(HandOut->bIsLeave);
	const UVornicEventHandEnteredHand* Meet = Cast<UVornicEventHandEnteredHand>(Made(9));
	const UVornicEventHandEnteredHand* Part = Cast<UVornicEventHandEnteredHand>(Made(10));
	ASSERT_TRUE(Meet && Part);
	EXPECT_EQ(Meet->MovingHandMask, 1u);
	// The two masks come from separate parameters: MovingFlag 1 is a single bit, AreaFlag 6 is 4 +
	// 2.
	EXPECT_EQ(Meet->AreaHandMask, 6u);
	EXPECT_FALSE(Meet->bIsLeave);
	EXPECT_EQ(Part->AreaHandMask, 4u);
	EXPECT_TRUE(Part->bIsLeave);
	const UVornicEventVoiceCommand* Voice = Cast<UVornicEventVoiceCommand>(Made(11));
	ASSERT_NE(Voice, nullptr);
	EXPECT_EQ(Voice->CommandGUID, NodeKey);
	const UVornicEventOnAnyVoice* Heard = Cast<UVornicEventOnAnyVoice>(Made(12));
	ASSERT_NE(Heard, nullptr);
	// Text that is no GUID leaves the key invalid but does not keep the event from being made.
	EXPECT_FALSE(Heard->VariableGUID.IsValid());
	// A kind outside the table makes nothing.
	EXPECT_EQ(Made(13), nullptr);
}

// Works like the event test, with one record per row, but the parameters are variants. The rows
// cover how one value is read differently by its use: as a key, a flag, a number or one of a set
// of named choices.
TEST(LegacyLogicLoad, ResponseRecordsReadKeysFlagsNumbersAndChoicesByTheirUse)
{
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	const FString NodeText = TEXT("5B000000-0000-0000-0000-000000000001");
	const FVornicGUID NodeKey(PackageID, NodeText);
	// Wraps a literal as a text variant, so that a row shows plainly which values are text and
	// which, like 2.5 and 0.1, are real numbers.
	auto Text = [](const TCHAR* Value) { return FVariant(FString(Value)); };
	struct FCase
	{
		int32 Kind;
		TMap<FString, FVariant> Params;
	};
	const TArray<FCase> Cases = {
		{3, {{TEXT("SequenceID"), Text(*NodeText)}, {TEXT("Loop"), Text(TEXT("true"))}}},
		{3, {{TEXT("Loop"), Text(TEXT("1"))}}},
		{4, {{TEXT("FileName"), Text(TEXT("")) }, {TEXT("Loop"), Text(TEXT("TRUE"))}}},
		{13, {{TEXT("Time"), FVariant(2.5)}, {TEXT("ActionType"), Text(TEXT("play duration"))}}},
		{15, {{TEXT("SoundNodeID"), Text(*NodeText)}, {TEXT("ActionType"), Text(TEXT("Rewind"))}}},
		{14, {{TEXT("NodeID"), Text(TEXT("Player"))}}},
		{17, {{TEXT("Type"), Text(TEXT("up"))}}},
		{18, {{TEXT("Type"), Text(TEXT("GET"))}, {TEXT("xVar"), Text(*NodeText)}}},
		{21, {{TEXT("Operation"), Text(TEXT("set"))}, {TEXT("AttributeName"), Text(TEXT("Colour"))}}},
		{25, {{TEXT("EventType"), Text(TEXT("answered"))}, {TEXT("ScoreUUID"), Text(TEXT(""))}, {TEXT("DurationUUID"), Text(*NodeText)}}},
		{31, {{TEXT("isVibrate"), Text(TEXT("True"))}, {TEXT("ControllerHand"), Text(TEXT("Both"))}, {TEXT("Strength"), FVariant(0.1)}}},
		{31, {{TEXT("ControllerHand"), Text(TEXT("left"))}}},
		{32, {}},
		{17, {{TEXT("Type"), Text(TEXT("Sideways"))}}},
	};
	TArray<TSharedPtr<FVornicLoadedResponse>> Records;
	for (int32 Index = 0; Index < Cases.Num(); ++Index)
	{
		// The keys count from 1: row 0 gets FGuid(6, 0, 0, 1), which the check of ResponseGUID
		// below expects.
		Records.Add(Response(Cases[Index].Kind, FVornicGUID(PackageID, FGuid(6, 0, 0, Index + 1)), Cases[Index].Params));
	}
	FScriptedReader::Script = [&](FVornicReaderPackageManager& Manager) {
		for (const TSharedPtr<FVornicLoadedResponse>& Record : Records)
		{
			Manager.FinishLoad(Record);
		}
	};
	FReadReport Report;
	TWeakObjectPtr<AVornicReaderActor> Reader = World.Document->GetReaderActor();
	Reader->ReadAsync<FScriptedReader>(TEXT("responses.vrsim"), World.Document, false, Report.Delegates());
	ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader.Get()));
	World.TickUntilEnded(Report, Reader);
	ASSERT_EQ(Report.NumFinished, 1);
	// Cast passes null through, so a row that made no object also reads as null here, and so does
	// an object that is not a response.
	auto Made = [&](int32 Index) { return Cast<UVornicResponse>(Records[Index]->Object.Get()); };

	// Flags are the word TRUE in any case; every response carries its record's key.
	const UVornicResponsePlaySequence* Looped = Cast<UVornicResponsePlaySequence>(Made(0));
	const UVornicResponsePlaySequence* Once = Cast<UVornicResponsePlaySequence>(Made(1));
	ASSERT_TRUE(Looped && Once);
	EXPECT_EQ(Looped->SequenceGUID, NodeKey);
	EXPECT_TRUE(Looped->bLoop);
	EXPECT_EQ(Looped->ResponseGUID, FVornicGUID(PackageID, FGuid(6, 0, 0, 1)));
	// Row 1 sets Loop to "1", which is not the word TRUE and therefore means false.
	EXPECT_FALSE(Once->bLoop);
	// A sound response without a file is not made.
	EXPECT_EQ(Made(2), nullptr);
	// Media actions ignore case and fall back to toggling.
	const UVornicResponseVideo* Video = Cast<UVornicResponseVideo>(Made(3));
	const UVornicResponseSound* Sound = Cast<UVornicResponseSound>(Made(4));
	ASSERT_TRUE(Video && Sound);
	EXPECT_EQ(Video->ActionType, EMediaActionType::ePlayDuration);
	// 2.5 has an exact binary form, so comparing for equality holds in either floating-point
	// precision.
	EXPECT_EQ(Video->Time, 2.5);
	EXPECT_EQ(Sound->SoundNodeGUID, NodeKey);
	EXPECT_EQ(Sound->ActionType, EMediaActionType::eToggle);
	// "Player" is no key of a response.
	const UVornicResponseTeleportToCamera* Teleport = Cast<UVornicResponseTeleportToCamera>(Made(5));
	ASSERT_NE(Teleport, nullptr);
	// This differs from event records, where the same word stands for the local player's key. The
	// response is still made, with an invalid camera.
	EXPECT_FALSE(Teleport->CameraGUID.IsValid());
	const UVornicResponseResetOrientation* Reset = Cast<UVornicResponseResetOrientation>(Made(6));
	ASSERT_NE(Reset, nullptr);
	EXPECT_EQ(Reset->OrientationType, EOrientationType::eUP);
	const UVornicResponseSetPosition* Position = Cast<UVornicResponseSetPosition>(Made(7));
	ASSERT_NE(Position, nullptr);
	// The property is stored as a byte, hence the cast of the enum value for the comparison.
	EXPECT_EQ(Position->Direction, uint8(EPositionResponseType::eGET));
	EXPECT_EQ(Position->XVariableGUID, NodeKey);
	const UVornicResponseAccessAttributeValue* Attribute = Cast<UVornicResponseAccessAttributeValue>(Made(8));
	ASSERT_NE(Attribute, nullptr);
	EXPECT_EQ(Attribute->Operation, 1);
	EXPECT_EQ(Attribute->AttributeName, TEXT("Colour"));
	// A report: unknown verbs are "completed", an empty score key stays invalid, and the scene has
	// learning data.
	const UVornicResponseReport* Statement = Cast<UVornicResponseReport>(Made(9));
	ASSERT_NE(Statement, nullptr);
	EXPECT_EQ(Statement->EventType, uint8(EXApiEventTypes::eCOMPLETED));
	EXPECT_FALSE(Statement->ScoreUUID.IsValid());
	EXPECT_EQ(Statement->DurationUUID, NodeKey);
	// The report record has an effect beyond its own object: building it sets this flag on the
	// game state.
	EXPECT_TRUE(World.GameState()->bHasLearningData);
	// Vibration: "Both" is either hand, numbers are single precision.
	const UVornicResponseVibrateController* Both = Cast<UVornicResponseVibrateController>(Made(10));
	const UVornicResponseVibrateController* Left = Cast<UVornicResponseVibrateController>(Made(11));
	ASSERT_TRUE(Both && Left);
	EXPECT_TRUE(Both->bVibrate);
	EXPECT_EQ(Both->Hand, EControllerHand::AnyHand);
	// The row holds 0.1 as a double, and 0.1 and 0.1f are different values once compared. The
	// check passes only if the number was narrowed to float on the way.
	EXPECT_EQ(Both->Strength, 0.1f);
	EXPECT_EQ(Left->Hand, EControllerHand::Left);
	// Row 11 has no isVibrate at all, and a missing flag is false.
	EXPECT_FALSE(Left->bVibrate);
	EXPECT_EQ(Made(12), nullptr);
	// A turn type other than Up resets every axis.
	const UVornicResponseResetOrientation* Other = Cast<UVornicResponseResetOrientation>(Made(13));
	ASSERT_NE(Other, nullptr);
	EXPECT_EQ(Other->OrientationType, EOrientationType::eALL);
}

namespace
{
	// Only key and name matter to the tests below, so the rest is fixed: an integer that starts at
	// 0. The returned pointer goes straight into the Variables list, which takes ownership.
	TUniquePtr<FVornicLoadedVariable> Variable(const FVornicGUID& Key, const TCHAR* Name)
	{
		TUniquePtr<FVornicLoadedVariable> Made = MakeUnique<FVornicLoadedVariable>();
		Made->VariableGUID = Key;
		Made->Type = EVariableType::INTEGER;
		Made->TypeName = TEXT("INTEGER");
		Made->Name = Name;
		Made->InitialValue = TEXT("0");
		return Made;
	}
}

// Two reads go into the same world: the first fills the open scene, the second is an import whose
// variable names partly clash with it. The checks then compare the names, the texts that use them
// and the systems' template flags.
TEST(LegacyLogicLoad, AnImportRenamesItsVariablesButNotGlobalOnesAndSystemsTakeTheirGroupsTemplateFlag)
{
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	auto Guid = [&](uint32 N) { return FVornicGUID(PackageID, FGuid(7, 0, 0, N)); };
	// Runs one read to its end and returns how often it finished, so 1 is success. The script is
	// moved in, and the captured locals are still alive because the call returns only after the
	// read.
	auto ReadLogic = [&](bool bImport, std::function<void(FVornicReaderPackageManager&)> Script) {
		return World.ReadScripted(MoveTemp(Script), bImport).NumFinished;
	};
	// The open scene has Speed and a global score.
	ASSERT_EQ(ReadLogic(false, [&](FVornicReaderPackageManager& Manager) {
		TSharedPtr<FVornicLoadedVREventData> Data = MakeShared<FVornicLoadedVREventData>();
		Data->Variables.Add(Variable(Guid(1), TEXT("Speed")));
		Data->Variables.Add(Variable(Guid(2), TEXT("GLOBAL_Score")));
		Manager.FinishLoad(Data);
	}), 1);

	// One text holds a name that will clash and one that will not, so the check can tell a
	// renaming of the clashing variable from a change to names in general.
	TSharedPtr<FVornicLoadedEvent> Condition = Event(5, {{TEXT("Condition"), TEXT("Speed > 1 and Fresh < 2")}});
	// Speed appears twice, as a name and inside quotes. Only a rewrite that understands the
	// expression's quoting gets this right; a plain text replacement would change both.
	TSharedPtr<FVornicLoadedResponse> Change = Response(2, Guid(40), {{TEXT("Value"), FVariant(FString(TEXT("Speed + 'Speed'")))}});
	TSharedPtr<FVornicLoadedResponse> Check = Response(22, Guid(41), {{TEXT("Expression"), FVariant(FString(TEXT("Speed > 3")))}});
	TSharedPtr<FVornicEventResponseSystem> InTemplate = MakeShared<FVornicEventResponseSystem>();
	TSharedPtr<FVornicEventResponseSystem> Ungrouped = MakeShared<FVornicEventResponseSystem>();
	TSharedPtr<FVornicWatchVariableLoadedData> WatchPlayer = MakeShared<FVornicWatchVariableLoadedData>();
	TSharedPtr<FVornicWatchVariableLoadedData> WatchNothing = MakeShared<FVornicWatchVariableLoadedData>();
	ASSERT_EQ(ReadLogic(true, [&](FVornicReaderPackageManager& Manager) {
		TSharedPtr<FVornicLoadedVREventData> Data = MakeShared<FVornicLoadedVREventData>();
		TUniquePtr<FEventResponseSystemGroup> Group = MakeUnique<FEventResponseSystemGroup>();
		Group->GroupGUID = Guid(20);
		Group->bIsTemplate = true;
		Data->Groups.Add(MoveTemp(Group));
		Data->Variables.Add(Variable(Guid(3), TEXT("Speed")));
		// This differs from the scene's GLOBAL_Score only in case. FString compares without case,
		// so the two count as the same name, and the global prefix is recognised in lower case
		// too.
		Data->Variables.Add(Variable(Guid(4), TEXT("global_Score")));
		Data->Variables.Add(Variable(Guid(5), TEXT("Fresh")));
		// The groups and variables go in ahead of the records that refer to them: the conditions
		// and expressions need the new names, and the systems need their group's flag.
		Manager.FinishLoad(Data);
		Manager.FinishLoad(Condition);
		Manager.FinishLoad(Change);
		Manager.FinishLoad(Check);
		InTemplate->SystemGUID = Guid(30);
		InTemplate->GroupGUID = Guid(20);
		InTemplate->Event = Event(2);
		Ungrouped->SystemGUID = Guid(31);
		// No group has the key 99, so this system has nothing to take a template flag from.
		Ungrouped->GroupGUID = Guid(99);
		Ungrouped->Event = Event(2);
		for (const TSharedPtr<FVornicEventResponseSystem>& System : {InTemplate, Ungrouped})
		{
			Manager.FinishLoad(System->Event);
			Manager.FinishLoad(System);
		}
		WatchPlayer->VariableGUID = Guid(5);
		WatchPlayer->Params.Add(TEXT("SequenceGUID"), TEXT("Player"));
		// No parameters are set for this one, so its sequence key has to come out invalid while
		// the watcher itself is still made.
		WatchNothing->VariableGUID = Guid(3);
		Manager.FinishLoad(WatchPlayer);
		Manager.FinishLoad(WatchNothing);
	}), 1);

	AVornicEventManager* Events = World.GameState()->EventManagerActor;
	ASSERT_NE(Events, nullptr);
	const UEventsVariable* Renamed = Events->GetVariableByGUID(Guid(3));
	const UEventsVariable* Global = Events->GetVariableByGUID(Guid(4));
	const UEventsVariable* Fresh = Events->GetVariableByGUID(Guid(5));
	ASSERT_TRUE(Renamed && Global && Fresh);
	// Speed is taken by the open scene, so the import's variable gets a number appended. It is
	// found by its key, which the renaming leaves alone.
	EXPECT_EQ(Renamed->Name, TEXT("Speed1"));
	EXPECT_EQ(Global->Name, TEXT("global_Score"));
	EXPECT_EQ(Fresh->Name, TEXT("Fresh"));
	EXPECT_EQ(Events->GetVariableByGUID(Guid(1))->Name, TEXT("Speed"));
	// The scene's own global variable of the same name lives on beside the import's.
	const UEventsVariable* SceneGlobal = Events->GetVariableByGUID(Guid(2));
	ASSERT_NE(SceneGlobal, nullptr);
	EXPECT_EQ(SceneGlobal->Name, TEXT("GLOBAL_Score"));
	EXPECT_FALSE(SceneGlobal->IsGarbage());
	// The import's condition names its own variable by the new name.
	const UVornicEventVarConditionChanged* Changed = Cast<UVornicEventVarConditionChanged>(Condition->Object.Get());
	ASSERT_NE(Changed, nullptr);
	// Speed became Speed1 while Fresh, which met no clash, kept its name in the variable and in
	// the text.
	EXPECT_EQ(Changed->Condition, TEXT("Speed1 > 1 and Fresh < 2"));
	// So do its responses' expressions (names only: the quoted text stays).
	const UVornicResponseChangeVariable* Write = Cast<UVornicResponseChangeVariable>(Change->Object.Get());
	const UVornicResponseCheckExpression* Test = Cast<UVornicResponseCheckExpression>(Check->Object.Get());
	ASSERT_TRUE(Write && Test);
	EXPECT_EQ(Write->Value, TEXT("Speed1 + 'Speed'"));
	EXPECT_EQ(Test->Expression, TEXT("Speed1 > 3"));

	const UVornicEventResponseSystem* Template = Cast<UVornicEventResponseSystem>(InTemplate->Object.Get());
	const UVornicEventResponseSystem* Plain = Cast<UVornicEventResponseSystem>(Ungrouped->Object.Get());
	ASSERT_TRUE(Template && Plain);
	EXPECT_TRUE(Template->bIsTemplate);
	EXPECT_FALSE(Plain->bIsTemplate);

	const UVornicWatchVariableSequence* Watcher = Cast<UVornicWatchVariableSequence>(WatchPlayer->Object.Get());
	const UVornicWatchVariableSequence* Unwatched = Cast<UVornicWatchVariableSequence>(WatchNothing->Object.Get());
	ASSERT_TRUE(Watcher && Unwatched);
	// Watch records treat the word Player as event records do, unlike response records.
	EXPECT_EQ(Watcher->SequenceGUID, FVornicGUID::PlayerGUID);
	EXPECT_FALSE(Unwatched->SequenceGUID.IsValid());
}

// Three reads share one world: a scene that succeeds, an import that fails and a plain read that
// fails. Each uses its own range of keys (10, 20 and 30 for the nodes), so what is left in the
// package shows which read it came from.
TEST(LegacyLogicLoad, AFailedImportLeavesNoActorOrVariableButAFailedSceneKeepsWhatItBuilt)
{
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	auto Guid = [&](uint32 N) { return FVornicGUID(PackageID, FGuid(8, 0, 0, N)); };
	// Returns the number of failed reads, so 0 means success here and 1 failure. bReadSucceeds is
	// static and outlasts a call, which is why each call sets it before reading.
	auto Read = [&](bool bImport, bool bSucceeds, std::function<void(FVornicReaderPackageManager&)> Script) {
		FScriptedReader::bReadSucceeds = bSucceeds;
		return World.ReadScripted(MoveTemp(Script), bImport).NumFailed;
	};
	// Builds a parent under the key First and its child under First + 1, so callers must leave two
	// keys free. The parent is finished before the child that points to it.
	auto Nodes = [&](FVornicReaderPackageManager& Manager, uint32 First) {
		TSharedPtr<FVornicLoadedNodeData> Parent = Manager.CreateActorData<FVornicLoadedNodeData>(Guid(First));
		Parent->Name = TEXT("Parent");
		Manager.FinishLoad(Parent);
		TSharedPtr<FVornicLoadedNodeData> Child = Manager.CreateActorData<FVornicLoadedNodeData>(Guid(First + 1));
		Child->Name = TEXT("Child");
		Child->Parent = Parent;
		Manager.FinishLoad(Child);
	};
	// Looks a node up through the package's entries. Null covers both a missing entry and an entry
	// whose object is gone or is no transform node.
	auto Node = [&](uint32 N) {
		const FVornicEntityRef* Ref = World.Package()->GetEntityRef(Guid(N));
		return Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
	};
	ASSERT_EQ(Read(false, true, [&](FVornicReaderPackageManager& Manager) {
		TSharedPtr<FVornicLoadedVREventData> Data = MakeShared<FVornicLoadedVREventData>();
		Data->Variables.Add(Variable(Guid(1), TEXT("Speed")));
		Manager.FinishLoad(Data);
		Nodes(Manager, 10);
	}), 0);
	AVornicEventManager* Events = World.GameState()->EventManagerActor;
	ASSERT_NE(Events, nullptr);

	// The import fails after building two nodes, a transform and two variables (one renamed).
	ASSERT_EQ(Read(true, false, [&](FVornicReaderPackageManager& Manager) {
		TSharedPtr<FVornicLoadedVREventData> Data = MakeShared<FVornicLoadedVREventData>();
		Data->Variables.Add(Variable(Guid(3), TEXT("Speed")));
		Data->Variables.Add(Variable(Guid(4), TEXT("Fresh")));
		Manager.FinishLoad(Data);
		// CreateVornicObject fills this pointer, and the record is then finished like any other.
		// It stands for objects that are not actors, which a clean-up of actors alone would leave
		// behind.
		TSharedPtr<FVornicLoadedData> TransformRecord;
		Manager.CreateVornicObject<FVornicTransform, FVornicLoadedData>(Guid(5), TransformRecord);
		Manager.FinishLoad(TransformRecord);
		Nodes(Manager, 20);
	}), 1);
	// One frame passes before the checks, so that work put off to the next tick is done.
	World.Play->Tick();
	EXPECT_EQ(Node(20), nullptr);
	EXPECT_EQ(Node(21), nullptr);
	// The built actors themselves are gone, not only their entries.
	for (TActorIterator<AVornicTransformNode> It(World.GetWorld()); It; ++It)
	{
		// An actor the iterator still returns is accepted if it is already being destroyed or does
		// not belong to the import; the scene's nodes 10 and 11 pass by the second condition.
		EXPECT_TRUE(It->IsActorBeingDestroyed() || (It->GetEntityGuid() != Guid(20) && It->GetEntityGuid() != Guid(21))) << TCHAR_TO_UTF8(*It->GetNodeName());
	}
	EXPECT_EQ(World.Package()->GetEntityRef(Guid(5)), nullptr);
	EXPECT_EQ(Events->GetVariableByGUID(Guid(3)), nullptr);
	EXPECT_EQ(Events->GetVariableByGUID(Guid(4)), nullptr);
	EXPECT_EQ(Events->GetVariableByName(TEXT("Fresh")), nullptr);
	// In Lua a name that was never set, or was removed, is nil. The variable must therefore be
	// gone from the script state too, not only from the manager's lists. Comparing with an
	// optional true also tells a false result from a condition that could not be evaluated.
	EXPECT_EQ(Events->EvaluateCondition_Lua(TEXT("Fresh == nil")), TOptional<bool>(true));
	// Speed itself is still taken by the scene, so a number is needed, and 1 is available only if
	// the import's renamed variable no longer holds it.
	EXPECT_EQ(Events->GetUniVarName(TEXT("Speed")), TEXT("Speed1")) << "the import's name is free again";
	// The open scene is as it was.
	ASSERT_NE(Events->GetVariableByGUID(Guid(1)), nullptr);
	// Looking up by name must lead to the scene's own variable, not to a remnant of the import
	// that had asked for the same name.
	EXPECT_EQ(Events->GetVariableByName(TEXT("Speed")), Events->GetVariableByGUID(Guid(1)));
	EXPECT_NE(Node(10), nullptr);
	EXPECT_NE(Node(11), nullptr);

	// A scene of its own that fails keeps what it built.
	ASSERT_EQ(Read(false, false, [&](FVornicReaderPackageManager& Manager) { Nodes(Manager, 30); }), 1);
	World.Play->Tick();
	EXPECT_NE(Node(30), nullptr);
	EXPECT_NE(Node(31), nullptr);
}
