// The event node base: kinds made from their type names, the enabled input switching a kind's
// subscriptions, and the guards of a run (quiet event manager, nested triggers of one node). The
// query membership kinds serve as the observable kind.
#include "EventNodesWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicEvents.h"
#include "Readers/VornicReaderActor.h"

using namespace VornicEventNodeTests;

TEST(EventNodeKinds, AreMadeFromTheirTypeNamesIgnoringCase)
{
	struct FCase
	{
		const TCHAR* TypeName;
		// The exact class expected, not merely a base of it.
		UClass* Class;
	};
	// The spellings mix lower, upper and title case to show that case is ignored. A name that
	// matches no kind gives the base event class and not null, so such a node can still be
	// created.
	const FCase Cases[] = {
		{TEXT("node entered node"), UVornicDynamicEventEnter::StaticClass()},
		{TEXT("NODE ADDED TO QUERY"), UVornicDynamicEventQueryNodeAdded::StaticClass()},
		{TEXT("Node Triggered Location"), UVornicDynamicEventNodeTriggeredLocation::StaticClass()},
		{TEXT("Node Can be Not Disassembled"), UVornicDynamicEventNodeCantDisassemble::StaticClass()},
		{TEXT("Ticker"), UVornicDynamicEventTicker::StaticClass()},
		{TEXT("No Such Event"), UVornicDynamicEvent::StaticClass()},
		{TEXT(""), UVornicDynamicEvent::StaticClass()},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(AVornicReaderActor::GetDynamicNodeClass(EDynamicNodeKind::Event, Case.TypeName), Case.Class) << TCHAR_TO_UTF8(Case.TypeName);
	}
	EXPECT_TRUE(UVornicDynamicEventNodeTriggeredLocation::StaticClass()->IsChildOf(UVornicDynamicEventNodeTriggered::StaticClass()));
}

namespace
{
	// Fixture with one query, Red, that holds the nodes whose Colour is "red". Box and Crate start
	// without that attribute, so a test decides by painting when each one joins or leaves.
	class FQueryEvents : public FEventNodesTest
	{
	protected:
		void SetUp() override
		{
			// The base set-up comes first: it creates the package and the query manager that Spawn
			// and Query use.
			FEventNodesTest::SetUp();
			Box = Spawn(TEXT("Box"));
			Crate = Spawn(TEXT("Crate"));
			Red = Query(Leaf(EQueryClauseQueryType::AttributeValue, TEXT("is"), Str(TEXT("red")), TEXT("Colour")));
			// Registering a query does not evaluate it; this traversal does, before any event is
			// made or booted.
			Queries->TraverseDocument(Root);
		}

		template <typename T>
		T* Watch(TOptional<bool> bEnabled, EType InputType = EType::eBoolean)
		{
			// Input 1 carries the query and output 1 the node that joined or left, which is the
			// output ReportedGuid reads by default.
			T* Made = Event<T>(bEnabled, {{EType::eSceneNodeQuery, QueryValue(Red)}}, {EType::eSceneNode});
			// Only the declared type of the enabled port changes; its data stays the boolean that
			// Event put there.
			Made->InputPorts[0]->Type = InputType;
			return Made;
		}

		// Makes the node match (true) or not.
		void Paint(AVornicTransformNode* Node, bool bRed) { Node->SetNodeAttribute(TEXT("Colour"), bRed ? TEXT("red") : TEXT("grey")); }

		AVornicTransformNode* Box = nullptr;
		AVornicTransformNode* Crate = nullptr;
		TSharedPtr<FVornicSceneNodeQuery> Red;
	};
}

TEST_F(FQueryEvents, TheEnabledInputSwitchesTheSubscription)
{
	struct FStep
	{
		const char* What;
		// Unset means the step leaves the enabled input alone and only paints.
		TOptional<bool> bSet;
		bool bFires;
	};
	struct FCase
	{
		const char* What;
		// Unset leaves input 0 without data at boot-up, which is a different case from false.
		TOptional<bool> bAtBoot;
		TArray<FStep> Steps;
	};
	const FCase Cases[] = {
		{"enabled at boot-up",
			true,
			{{"listens", {}, true}, {"true again changes nothing", true, true}, {"false stops it", false, false}, {"true again listens", true, true}}},
		{"disabled at boot-up", false, {{"does not listen", {}, false}, {"true starts it", true, true}}},
		{"no value at boot-up", {}, {{"stays disabled", {}, false}, {"a first false does nothing", false, false}, {"a first true enables", true, true}}},
	};
	for (const FCase& Case : Cases)
	{
		// Each case in a scene of its own.
		TearDown();
		// The framework has already set up one scene before the test body, so the loop drops that
		// one first. The scene of the last case is left to the framework's own TearDown.
		SetUp();
		UVornicDynamicEventQueryNodeAdded* Added = Watch<UVornicDynamicEventQueryNodeAdded>(Case.bAtBoot);
		FFirings Runs(Added, 0);
		Boot();
		for (const FStep& Step : Case.Steps)
		{
			if (Step.bSet.IsSet())
			{
				Set(Added, 0, Bool(Step.bSet.GetValue()));
			}
			// Counted after the input change, so the difference holds only runs caused by the
			// painting. A second subscription after "true again" would show up as 2 instead of 1.
			const int32 Before = Runs.Num();
			Paint(Box, true);
			EXPECT_EQ(Runs.Num() - Before, Step.bFires ? 1 : 0) << Case.What << ": " << Step.What;
			// Box must leave the query again, or painting it red in the next step would be no new
			// match.
			Paint(Box, false);
		}
	}
}

TEST_F(FQueryEvents, AnEnabledInputOfAnotherTypeNeverEnables)
{
	UVornicDynamicEventQueryNodeAdded* Added = Watch<UVornicDynamicEventQueryNodeAdded>(true, EType::eString);
	FFirings Runs(Added, 0);
	Boot();
	// A live boolean true does not enable it either: the port's declared type counts, not just the
	// value that arrives.
	Set(Added, 0, Bool(true));
	Paint(Box, true);
	EXPECT_EQ(Runs.Num(), 0);
}

TEST_F(FQueryEvents, NodesThatJoinOrLeaveLaterFireWithTheNode)
{
	// Crate matches at load: the traversal comes before the boot-up, so it fires nothing.
	Paint(Crate, true);
	UVornicDynamicEventQueryNodeAdded* Added = Watch<UVornicDynamicEventQueryNodeAdded>(true);
	UVornicDynamicEventQueryNodeAdded* AddedToo = Watch<UVornicDynamicEventQueryNodeAdded>(true);
	UVornicDynamicEventQueryNodeRemoved* Removed = Watch<UVornicDynamicEventQueryNodeRemoved>(true);
	FFirings AddRuns(Added, 0);
	FFirings AddRunsToo(AddedToo, 0);
	FFirings RemoveRuns(Removed, 0);
	Boot();
	EXPECT_EQ(AddRuns.Num(), 0);

	Paint(Box, true);
	// Box is already a member, so painting it red again must not add a second run.
	Paint(Box, true);
	ASSERT_EQ(AddRuns.Num(), 1);
	EXPECT_EQ(ReportedGuid(AddRuns.Contexts[0], Added), Box->GetEntityGuid());
	// Two events on one query each run with a context of their own.
	ASSERT_EQ(AddRunsToo.Num(), 1);
	EXPECT_NE(AddRuns.Contexts[0], AddRunsToo.Contexts[0]);

	Paint(Box, false);
	// The key is read before the deletion because it is compared with the reported one afterwards.
	const FVornicGUID CrateGuid = Crate->GetEntityGuid();
	Crate->DeleteNode();
	// One run for Box painted grey and one for Crate deleted. Crate's leaving is reported although
	// its joining at load never was.
	ASSERT_EQ(RemoveRuns.Num(), 2);
	EXPECT_EQ(ReportedGuid(RemoveRuns.Contexts[0], Removed), Box->GetEntityGuid());
	EXPECT_EQ(ReportedGuid(RemoveRuns.Contexts[1], Removed), CrateGuid);
	EXPECT_EQ(AddRuns.Num(), 1);
}

TEST_F(FQueryEvents, ANodeThatStopsMatchingWhileItIsDestroyedStartsNoRun)
{
	UVornicDynamicEventQueryNodeRemoved* Removed = Watch<UVornicDynamicEventQueryNodeRemoved>(true);
	FFirings RemoveRuns(Removed, 0);
	Boot();
	Paint(Box, true);
	ASSERT_TRUE(Red->IsMember(Box));
	// Its destruction changes the attribute the query reads: it leaves the query, unreported.
	UWorld* World = Graph->World.GetWorld();
	// The handler runs inside Destroy, so the attribute changes while Box is being destroyed. It
	// captures locals by reference and is therefore removed again before the test ends.
	const FDelegateHandle Watcher = World->AddOnActorDestroyedHandler(UWorld::FOnActorDestroyed::FDelegate::CreateLambda([&](AActor* Gone) {
		if (Gone == Box)
		{
			Paint(Box, false);
		}
	}));
	Box->Destroy();
	World->RemoveOnActorDestroyededHandler(Watcher);
	EXPECT_FALSE(Red->IsMember(Box));
	EXPECT_EQ(RemoveRuns.Num(), 0);
}

TEST_F(FQueryEvents, NoRunStartsWhileTheEventManagerIsQuiet)
{
	UVornicDynamicEventQueryNodeAdded* Added = Watch<UVornicDynamicEventQueryNodeAdded>(true);
	FFirings Runs(Added, 0);
	Boot();
	// Quiet holds back runs but not the query, which still takes Box in. The missed run is not
	// made up for later: the count stays 0 once the flag is cleared, and only Crate's joining
	// makes it 1.
	Graph->Events->bQuietEvents = true;
	Paint(Box, true);
	EXPECT_TRUE(Red->IsMember(Box));
	Graph->Events->bQuietEvents = false;
	EXPECT_EQ(Runs.Num(), 0);
	Paint(Crate, true);
	EXPECT_EQ(Runs.Num(), 1);
}

TEST_F(FQueryEvents, ARunDoesNotRestartItsOwnNodeButOthersRun)
{
	UVornicDynamicEventQueryNodeAdded* Added = Watch<UVornicDynamicEventQueryNodeAdded>(true);
	UVornicDynamicEventQueryNodeAdded* Other = Watch<UVornicDynamicEventQueryNodeAdded>(true);
	FFirings OtherRuns(Other, 0);
	Boot();
	int32 Runs = 0;
	// The first run's response makes a second node match, within the run.
	Added->OutputPorts[0]->ExecuteDelegate.AddLambda([&](const FVornicExecutionContextPtr&) {
		++Runs;
		Paint(Crate, true);
	});
	Paint(Box, true);
	EXPECT_EQ(Runs, 1);
	EXPECT_TRUE(Red->IsMember(Crate));
	EXPECT_EQ(OtherRuns.Num(), 2);
	// The guard is released after the run.
	Paint(Box, false);
	Paint(Box, true);
	// Box joining anew gives run 2. Crate is red already, so the response's painting makes no
	// further match this time.
	EXPECT_EQ(Runs, 2);
}

TEST_F(FEventNodesTest, AnEventOfAnUnknownKindLoadsAndNeverRuns)
{
	// The query parameter has no value, so loading must cope with that as well as with the base
	// class.
	UVornicDynamicEvent* Plain = Event<UVornicDynamicEvent>(true, {{EType::eSceneNodeQuery, nullptr}});
	FFirings Runs(Plain, 0);
	Boot();
	Set(Plain, 0, Bool(false));
	Set(Plain, 0, Bool(true));
	Spawn(TEXT("Box"))->SetNodeAttribute(TEXT("A"), TEXT("1"));
	EXPECT_EQ(Runs.Num(), 0);
	// The base class still records the enabled input, here false and then true, though it never
	// runs.
	EXPECT_TRUE(Plain->bLastEnabled);
}
