// Boolean input events (edges of a watched input) and the variable change event.
#include "EventNodesWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicEventsValue.h"
#include "EventsSystems/Dynamic/VornicWatchRePrime.h"
#include "EventsSystems/EventsVariable.h"

#include <string>

using namespace VornicEventNodeTests;

namespace
{
	class FEdges : public FEventNodesTest
	{
	protected:
		// The three edge kinds watching a boolean input that holds Initial at boot-up.
		void Make(bool bInitial, bool bEnabled = true)
		{
			OnTrue = Event<UVornicDynamicEventOnTrue>(bEnabled, {{EType::eBoolean, Bool(bInitial)}});
			OnFalse = Event<UVornicDynamicEventOnFalse>(bEnabled, {{EType::eBoolean, Bool(bInitial)}});
			OnChange = Event<UVornicDynamicEventOnChange>(bEnabled, {{EType::eBoolean, Bool(bInitial)}});
			for (UVornicDynamicEvent* Each : {(UVornicDynamicEvent*)OnTrue, (UVornicDynamicEvent*)OnFalse, (UVornicDynamicEvent*)OnChange})
			{
				Each->OutputPorts[0]->ExecuteDelegate.AddLambda([this, Each](const FVornicExecutionContextPtr&) {
					Fired += Each == OnTrue ? "T" : Each == OnFalse ? "F" : "C";
				});
			}
			Boot();
		}
		// Every kind's input takes the value.
		void Push(bool bValue)
		{
			for (UVornicDynamicNode* Each : {(UVornicDynamicNode*)OnTrue, (UVornicDynamicNode*)OnFalse, (UVornicDynamicNode*)OnChange})
			{
				Set(Each, 1, Bool(bValue));
			}
		}
		void Enable(bool bEnabled)
		{
			for (UVornicDynamicNode* Each : {(UVornicDynamicNode*)OnTrue, (UVornicDynamicNode*)OnFalse, (UVornicDynamicNode*)OnChange})
			{
				Set(Each, 0, Bool(bEnabled));
			}
		}
		std::string Take() { return std::exchange(Fired, {}); }

		UVornicDynamicEventOnTrue* OnTrue = nullptr;
		UVornicDynamicEventOnFalse* OnFalse = nullptr;
		UVornicDynamicEventOnChange* OnChange = nullptr;
		std::string Fired;
	};
}

TEST_F(FEdges, FireOnTheEdgesOfTheWatchedInput)
{
	Make(true);
	// A value true at boot-up fires nothing; repeated notices of one value fire once.
	EXPECT_EQ(Take(), "");
	Push(true);
	EXPECT_EQ(Take(), "");
	Push(false);
	EXPECT_EQ(Take(), "FC");
	Push(false);
	EXPECT_EQ(Take(), "");
	Push(true);
	EXPECT_EQ(Take(), "TC");
}

TEST_F(FEdges, AChangeWhileDisabledIsNotObserved)
{
	Make(false);
	Enable(false);
	Push(true);
	Enable(true);
	// The remembered value is still false: a notice of false is no change.
	Push(false);
	EXPECT_EQ(Take(), "");
	Push(true);
	EXPECT_EQ(Take(), "TC");
}

TEST_F(FEdges, ReprimingMovesTheRememberedValueSilently)
{
	Make(false);
	{
		const VornicWatchRePrime::FScope RePrime;
		{
			const VornicWatchRePrime::FScope Nested;
		}
		// Scopes nest: the outer one still holds after the inner one ended.
		Push(true);
	}
	EXPECT_EQ(Take(), "");
	Push(false);
	EXPECT_EQ(Take(), "FC");
}

namespace
{
	class FVariableEvents : public FEventNodesTest
	{
	protected:
		void SetUp() override
		{
			FEventNodesTest::SetUp();
			Score = NewObject<UEventsVariable>(Graph->Events);
			Score->Name = TEXT("Score");
			Score->VariableType = EVariableType::NUMBER;
			Score->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
			Score->ParseFromString(TEXT("0"));
			Graph->Events->AddVariable(Score);
		}
		UEventsVariable* Score = nullptr;
	};
}

TEST_F(FVariableEvents, FiresWithTheVariableForEachChangeWhileEnabled)
{
	UVornicDynamicEventVariableChanged* Changed =
		Event<UVornicDynamicEventVariableChanged>(false, {{EType::eVariable, MakeDynamicData<FVariableData>(Score->VariableGUID)}}, {EType::eVariable});
	// Input 1 of another type, and a key that names no variable: never fire.
	UVornicDynamicEventVariableChanged* Mistyped =
		Event<UVornicDynamicEventVariableChanged>(true, {{EType::eVariable, MakeDynamicData<FSceneNodeData>(Score->VariableGUID)}});
	UVornicDynamicEventVariableChanged* Unknown = Event<UVornicDynamicEventVariableChanged>(
		true, {{EType::eVariable, MakeDynamicData<FVariableData>(FVornicGUID::Generate(UVornicData::MainPackageID))}});
	FFirings Runs(Changed, 0);
	FFirings Never(Mistyped, 0);
	FFirings NeverEither(Unknown, 0);
	Boot();
	Score->ValueFromString(TEXT("1"));
	EXPECT_EQ(Runs.Num(), 0);
	Set(Changed, 0, Bool(true));
	Score->ValueFromString(TEXT("2"));
	// No comparison of its own: the same value written again calls the listeners again.
	Score->ValueFromString(TEXT("2"));
	ASSERT_EQ(Runs.Num(), 2);
	const FVariableData* Variable = DynamicDataAs<FVariableData>(Reported(Runs.Contexts[0], Changed, 1), EType::eVariable);
	ASSERT_NE(Variable, nullptr);
	EXPECT_EQ(Variable->GetGUID(), Score->VariableGUID);
	EXPECT_EQ(Never.Num() + NeverEither.Num(), 0);
}
