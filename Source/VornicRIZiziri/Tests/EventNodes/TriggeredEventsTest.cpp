// Node triggered events: an action interaction that ends on a watched node, or on a descendant
// without an action of its own, fires with the watched node, the user and (location kind) the hit
// point in document space.
#include "EventNodesWorld.h"

#include "Actions/VornicActionComponent.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsTriggered.h"

#include <cmath>

using namespace VornicEventNodeTests;

namespace
{
	// Only the location is filled in; the character and every other field keep their defaults, so
	// a test that expects a user has to set Params.Character itself.
	FInteractionPropagationParamaters Hit(const FVector& Location)
	{
		FInteractionPropagationParamaters Params;
		FHitResult Result;
		Result.Location = Location;
		Params.HitResult = Result;
		return Params;
	}

	// A value that is absent or not a number comes back as NaN, which equals nothing, not even
	// itself. The comparisons below therefore fail on a wrong port type instead of mistaking it
	// for a real zero.
	double Number(const FVornicDynamicDataPtr& Value)
	{
		const FDoubleData* Double = DynamicDataAs<FDoubleData>(Value, EDynamicPortDataType::eNumber);
		return Double ? Double->Value : std::nan("");
	}
}

TEST_F(FEventNodesTest, ATriggerOnADescendantFiresForTheWatchedAncestorWithItsHitPoint)
{
	AVornicTransformNode* Lamp = Spawn(TEXT("Lamp"));
	AVornicTransformNode* Shade = Spawn(TEXT("Shade"), Lamp);
	// The first argument is the initial state of the enable switch, which the tests later flip
	// through input 0. The reported ports count from 1 in the order of the last list: node, user,
	// then the three coordinates at 3, 4 and 5.
	UVornicDynamicEventNodeTriggeredLocation* Located = Event<UVornicDynamicEventNodeTriggeredLocation>(
		true, {{EType::eSceneNode, NodeValue(Lamp)}}, {EType::eSceneNode, EType::eUser, EType::eNumber, EType::eNumber, EType::eNumber});
	FFirings Runs(Located, 0);
	Boot();
	// The user is the controller of the interacting character.
	AVornicController* User = Graph->World.LocalController;
	AVornicCommonCharacter* Body = Graph->World.GetWorld()->SpawnActor<AVornicCommonCharacter>();
	ASSERT_NE(User, nullptr);
	// The event finds the user through the body's controller, so without this possession port 2
	// could not name User.
	User->Possess(Body);
	FInteractionPropagationParamaters Params = Hit(FVector(250.0, -40.0, 10.0));
	Params.Character = Body;

	// The interaction ends on Shade, which has no action of its own, so it climbs to Lamp. The
	// reported node must be Lamp, not the node that was hit.
	Shade->PropagateEndInteraction(Params, TriggerChannel::Channel1);
	ASSERT_EQ(Runs.Num(), 1);
	EXPECT_EQ(ReportedGuid(Runs.Contexts[0], Located), Lamp->GetEntityGuid());
	const FPlayerControllerData* Who = DynamicDataAs<FPlayerControllerData>(Reported(Runs.Contexts[0], Located, 2), EType::eUser);
	ASSERT_NE(Who, nullptr);
	EXPECT_EQ(Who->Controller.Get(), User);
	// Document space divides by 100 and flips the sign of X: the hit (250, -40, 10) is reported as
	// (-2.5, -0.4, 0.1).
	EXPECT_DOUBLE_EQ(Number(Reported(Runs.Contexts[0], Located, 3)), -2.5);
	EXPECT_DOUBLE_EQ(Number(Reported(Runs.Contexts[0], Located, 4)), -0.4);
	EXPECT_DOUBLE_EQ(Number(Reported(Runs.Contexts[0], Located, 5)), 0.1);

	// Without a hit the point is the origin.
	Lamp->PropagateEndInteraction(FInteractionPropagationParamaters(), TriggerChannel::Channel1);
	ASSERT_EQ(Runs.Num(), 2);
	for (int32 Index : {3, 4, 5})
	{
		EXPECT_EQ(Number(Reported(Runs.Contexts[1], Located, Index)), 0.0);
	}
	// Another channel on which the node holds no action fires nothing.
	Lamp->PropagateEndInteraction(FInteractionPropagationParamaters(), TriggerChannel::Channel2);
	EXPECT_EQ(Runs.Num(), 2);
}

TEST_F(FEventNodesTest, DisablingReleasesThePlaceholderAndEnablingBindsOnce)
{
	AVornicTransformNode* Lamp = Spawn(TEXT("Lamp"));
	UVornicDynamicEventNodeTriggered* Triggered = Event<UVornicDynamicEventNodeTriggered>(true, {{EType::eSceneNode, NodeValue(Lamp)}}, {EType::eSceneNode, EType::eUser});
	FFirings Runs(Triggered, 0);
	Boot();
	// Lamp was spawned without an action, so the component found here is the placeholder the event
	// put on it when it was set up.
	EXPECT_NE(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);

	Set(Triggered, 0, Bool(false));
	EXPECT_EQ(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	Lamp->PropagateEndInteraction(FInteractionPropagationParamaters(), TriggerChannel::Channel1);
	// With the placeholder gone there is nothing on the channel to end an interaction on, so the
	// disabled event stays silent.
	EXPECT_EQ(Runs.Num(), 0);

	// A repeated set-up binds once; one placeholder reference is released by one disable.
	Set(Triggered, 0, Bool(true));
	// Enabling has already set Lamp up, so this is a second set-up of the same node. A double
	// binding would show as two runs below, and a doubly counted placeholder would survive the
	// single disable at the end.
	Triggered->SetupNode(Lamp);
	Lamp->PropagateEndInteraction(FInteractionPropagationParamaters(), TriggerChannel::Channel1);
	EXPECT_EQ(Runs.Num(), 1);
	Set(Triggered, 0, Bool(false));
	EXPECT_EQ(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
}

TEST_F(FEventNodesTest, AnEventThatGoesReleasesThePlaceholderOfItsNode)
{
	AVornicTransformNode* Lamp = Spawn(TEXT("Lamp"));
	UVornicDynamicEventNodeTriggered* Triggered = Event<UVornicDynamicEventNodeTriggered>(true, {{EType::eSceneNode, NodeValue(Lamp)}}, {EType::eSceneNode, EType::eUser});
	Boot();
	ASSERT_NE(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	// Begins destruction at once rather than waiting for garbage collection, so the release can be
	// checked on the next line. The event is still enabled here: going away must clean up without
	// a disable first.
	Triggered->ConditionalBeginDestroy();
	EXPECT_EQ(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
}

TEST_F(FEventNodesTest, QueryNodesAreSetUpAtTheNextEnableOrAtOnceWhileEnabled)
{
	AVornicTransformNode* Lamp = Spawn(TEXT("Lamp"));
	const TSharedPtr<FVornicSceneNodeQuery> Lit = Query(Leaf(EQueryClauseQueryType::AttributeName, TEXT("is"), Str(TEXT("Lit"))));
	Queries->TraverseDocument(Root);
	UVornicDynamicEventNodeTriggered* Triggered = Event<UVornicDynamicEventNodeTriggered>(false, {{EType::eSceneNodeQuery, QueryValue(Lit)}}, {EType::eSceneNode, EType::eUser});
	FFirings Runs(Triggered, 0);
	Boot();
	// Lamp starts to match while the event is disabled, so it gets no placeholder yet; the enable
	// below has to pick it up from the query's current matches.
	Lamp->SetNodeAttribute(TEXT("Lit"), TEXT("1"));
	EXPECT_EQ(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	Set(Triggered, 0, Bool(true));
	Lamp->PropagateEndInteraction(FInteractionPropagationParamaters(), TriggerChannel::Channel1);
	EXPECT_EQ(Runs.Num(), 1);
	// A node that stops matching is let go.
	Lamp->RemoveNodeAttribute(TEXT("Lit"));
	Lamp->PropagateEndInteraction(FInteractionPropagationParamaters(), TriggerChannel::Channel1);
	EXPECT_EQ(Runs.Num(), 1);
	EXPECT_EQ(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	// While enabled, a node that starts matching is set up at once.
	AVornicTransformNode* Lantern = Spawn(TEXT("Lantern"));
	// No enable follows this change: the match alone must place the placeholder and bind it before
	// the interaction on the next line.
	Lantern->SetNodeAttribute(TEXT("Lit"), TEXT("1"));
	Lantern->PropagateEndInteraction(FInteractionPropagationParamaters(), TriggerChannel::Channel1);
	// Lamp's interaction after it stopped matching added no run, so Lantern's is the second one
	// and sits at index 1.
	ASSERT_EQ(Runs.Num(), 2);
	EXPECT_EQ(ReportedGuid(Runs.Contexts[1], Triggered), Lantern->GetEntityGuid());
}
