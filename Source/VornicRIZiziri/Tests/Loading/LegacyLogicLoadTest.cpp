// Legacy logic as the reader actor builds it from a document's records: the real event and response
// kinds with their parameters, variables adopted by the scene's event manager, and records that name
// unknown kinds or miss their keys load, set up and run nothing.
#include "LoadingTestWorld.h"

#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicResponse.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "SceneNodes/VornicTransformNode.h"

using namespace VornicLoadingTests;

namespace
{
	TSharedPtr<FVornicLoadedEvent> Event(int32 Kind, TMap<FString, FString> Params = {})
	{
		TSharedPtr<FVornicLoadedEvent> Made = MakeShared<FVornicLoadedEvent>();
		Made->EventType = Kind;
		Made->Params = MoveTemp(Params);
		return Made;
	}

	TSharedPtr<FVornicLoadedResponse> Response(int32 Kind, const FVornicGUID& Key, TMap<FString, FVariant> Params = {})
	{
		TSharedPtr<FVornicLoadedResponse> Made = MakeShared<FVornicLoadedResponse>();
		Made->ResponseType = Kind;
		Made->ResponseGUID = Key;
		Made->Params = MoveTemp(Params);
		return Made;
	}
}

TEST(LegacyLogicLoad, RecordsBecomeTheirKindsAndBadRecordsRunNothing)
{
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	const FVornicGUID Counted(PackageID, FGuid(3, 0, 0, 1));
	const FVornicGUID Good(PackageID, FGuid(3, 0, 0, 2));
	const FVornicGUID Bad(PackageID, FGuid(3, 0, 0, 3));
	const FVornicGUID Unknown(PackageID, FGuid(3, 0, 0, 4));
	FScriptedReader::Script = [&](FVornicReaderPackageManager& Manager) {
		TSharedPtr<FVornicLoadedVREventData> Data = MakeShared<FVornicLoadedVREventData>();
		TUniquePtr<FVornicLoadedVariable> Variable = MakeUnique<FVornicLoadedVariable>();
		Variable->VariableGUID = Counted;
		Variable->Type = EVariableType::INTEGER;
		Variable->TypeName = TEXT("INTEGER");
		Variable->Name = TEXT("Runs");
		Variable->InitialValue = TEXT("0");
		Data->Variables.Add(MoveTemp(Variable));
		Manager.FinishLoad(Data);

		// Scene start, then a script, a show of a node that is not in the scene and a count of the
		// variable named by its key text.
		TSharedPtr<FVornicEventResponseSystem> Start = MakeShared<FVornicEventResponseSystem>();
		Start->SystemGUID = Good;
		Start->bEnabled = true;
		Start->Event = Event(2);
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
		Broken->Responses = {Response(99, FVornicGUID()), Response(4, FVornicGUID(PackageID, FGuid(4, 0, 0, 3))),
			Response(2, FVornicGUID(PackageID, FGuid(4, 0, 0, 4)), {{TEXT("Value"), FVariant(FString(TEXT("1")))}})};
		// A grab event without its node: set up, enabled, never fires.
		TSharedPtr<FVornicEventResponseSystem> Keyless = MakeShared<FVornicEventResponseSystem>();
		Keyless->SystemGUID = Unknown;
		Keyless->bEnabled = true;
		Keyless->Event = Event(6);
		Keyless->Responses = {Response(26, FVornicGUID(), {{TEXT("Script"), FVariant(FString(TEXT("Runs = Runs + 100")))}})};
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
	TWeakObjectPtr<AVornicReaderActor> Reader = World.Document->GetReaderActor();
	Reader->ReadAsync<FScriptedReader>(TEXT("logic.vrsim"), World.Document, false, Report.Delegates());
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
	ASSERT_TRUE(StartSystem && BrokenSystem && KeylessSystem);
	ASSERT_EQ(StartSystem->SystemResponses.Num(), 3);
	const UVornicResponseRunScript* Script = Cast<UVornicResponseRunScript>(StartSystem->SystemResponses[0]);
	ASSERT_NE(Script, nullptr);
	EXPECT_EQ(Script->Script, TEXT("Runs = Runs + 1"));
	const UVornicResponseShowHide* Show = Cast<UVornicResponseShowHide>(StartSystem->SystemResponses[1]);
	ASSERT_NE(Show, nullptr);
	EXPECT_TRUE(Show->bShow);
	const UVornicResponseChangeVariable* Count = Cast<UVornicResponseChangeVariable>(StartSystem->SystemResponses[2]);
	ASSERT_NE(Count, nullptr);
	EXPECT_EQ(Count->VariableGUID, Counted);
	EXPECT_EQ(Count->Value, TEXT("Runs + 1"));
	EXPECT_TRUE(StartSystem->SystemEvent->IsA<UVornicEventSceneStart>());
	EXPECT_EQ(BrokenSystem->SystemEvent, nullptr);
	ASSERT_EQ(BrokenSystem->SystemResponses.Num(), 1);
	EXPECT_TRUE(BrokenSystem->SystemResponses[0]->IsA<UVornicResponseChangeVariable>());
	EXPECT_TRUE(KeylessSystem->SystemEvent->IsEnabled());

	// The scene starts: the start system runs once, the broken ones run nothing.
	World.GameState()->SceneStartDelegate.Broadcast();
	BrokenSystem->TriggerSystem();
	World.Play->TickFor(0.5f);
	EXPECT_EQ(Runs->GetIntegerValue(), 1);
	AVornicEventManager::BroadcastGrab(nullptr, nullptr, true);
	EXPECT_EQ(Runs->GetIntegerValue(), 1);
}
