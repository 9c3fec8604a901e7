// Scene variables as scene logic uses them: their text forms, which writes tell the listeners, the
// Lua globals that follow them, their reference record, the listener list's order and re-entrancy,
// the event manager's adoption and names, its platform answers, and the sequence watcher.
#include "LogicTestWorld.h"

#include "Algo/AlgoBase.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicVariableListeners.h"
#include "EventsSystems/VornicWatchVariable.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "SceneNodes/VornicAnimationSequence.h"

#include <cstring>
#include <utility>

using namespace VornicLogicTests;

namespace
{
	// Builds variables through the fixture's Variable helper, writes to them by each route, and
	// compares values, signal counts, Lua globals and dependent objects with fixed expectations. A
	// last argument of false leaves a variable outside the event manager, so it has no Lua global
	// and its name can be reused. Tests that count or record signals attach their listeners before
	// the write. Adopted variables share the manager Events and its one Lua state, so names have
	// to differ within a test and the Lua stack has to stay level. Watchers of sequences take
	// effect only after SetUpEventResponseSystems has run.
	class SceneVariables : public FLogicTest
	{
	};

	// Counts the two signals a write can give.
	struct FWriteCounts
	{
		// Fires of OnValueWritten. It comes for each write the type accepts through a setter, even
		// when the value stays the same, but not for a silent write.
		int32 Written = 0;
		// Fires of Listeners. The typed setters hold it back when the new value equals the old
		// one, while ValueFromString fires it regardless.
		int32 Changed = 0;
	};
	// Both lambdas hold a copy of the shared reference, which keeps the counts alive after the
	// caller's temporary is gone. The returned raw pointer is valid only while one of the two
	// delegates stays bound.
	FWriteCounts* Watch(UEventsVariable* Variable, TSharedRef<FWriteCounts> Counts)
	{
		Variable->OnValueWritten.AddLambda([Counts] { ++Counts->Written; });
		Variable->Listeners.Add(FSimpleDelegate::CreateLambda([Counts] { ++Counts->Changed; }));
		return &Counts.Get();
	}
}

TEST_F(SceneVariables, TextFormsFollowTheType)
{
	struct FCase
	{
		EVariableType Type;
		const TCHAR* Text;
		// Expected from ValueToString, where a whole NUMBER gains a decimal: "3" shows as "3.0",
		// and "-0" loses its sign to give "0.0".
		const TCHAR* Shown;
		// Expected from ValueToRoomText, which writes a whole NUMBER without the decimal and keeps
		// the sign of minus zero.
		const TCHAR* Room;
	};
	// INTEGER text skips leading blanks and is read up to the first character that does not fit,
	// so "12abc" gives 12, "2.9" gives 2 and "abc" gives 0. STRING and BOOL keep their text
	// untouched, blanks and letter case included.
	const FCase Cases[] = {
		{EVariableType::INTEGER, TEXT("12abc"), TEXT("12"), TEXT("12")},
		{EVariableType::INTEGER, TEXT("abc"), TEXT("0"), TEXT("0")},
		{EVariableType::INTEGER, TEXT(" -7"), TEXT("-7"), TEXT("-7")},
		{EVariableType::INTEGER, TEXT("2.9"), TEXT("2"), TEXT("2")},
		{EVariableType::NUMBER, TEXT("3"), TEXT("3.0"), TEXT("3")},
		{EVariableType::NUMBER, TEXT("0.1"), TEXT("0.1"), TEXT("0.1")},
		{EVariableType::NUMBER, TEXT("-0"), TEXT("0.0"), TEXT("-0")},
		{EVariableType::TIME, TEXT("x"), TEXT("0.0"), TEXT("0")},
		{EVariableType::STRING, TEXT(" Hi "), TEXT(" Hi "), TEXT(" Hi ")},
		{EVariableType::BOOL, TEXT("TRUE"), TEXT("TRUE"), TEXT("TRUE")},
	};
	for (const FCase& Case : Cases)
	{
		UEventsVariable* Made = Variable(TEXT("V"), Case.Type, Case.Text, false);
		EXPECT_EQ(Made->ValueToString(), FString(Case.Shown)) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Made->ValueToRoomText(), FString(Case.Room)) << TCHAR_TO_UTF8(Case.Text);
		// The shown text has to match the variable it came from. For "-0" this compares "0.0" with
		// a stored minus zero, which are equal as numbers.
		EXPECT_TRUE(Made->HasValue(Case.Shown)) << TCHAR_TO_UTF8(Case.Text);
	}
	UEventsVariable* Text = Variable(TEXT("T"), EVariableType::STRING, TEXT("open"), false);
	EXPECT_TRUE(Text->HasValue(TEXT("OPEN")));
	UEventsVariable* NotANumber = Variable(TEXT("N"), EVariableType::NUMBER, TEXT("nan"), false);
	// NaN is unequal to itself under ==, so a match between two NaNs cannot come from a plain
	// comparison.
	EXPECT_TRUE(NotANumber->HasValue(TEXT("nan")));
	EXPECT_EQ(Variable(TEXT("I"), EVariableType::INTEGER, TEXT(""), false)->GetVariableTypeInfo(), TEXT("Variable/Integer"));
	// A BOOL reports itself as a string, in keeping with its value being held as text.
	EXPECT_EQ(Variable(TEXT("B"), EVariableType::BOOL, TEXT(""), false)->GetVariableTypeInfo(), TEXT("Variable/String"));
}

TEST_F(SceneVariables, WritesTellTheListenersOnlyWhenTheirRuleSaysSo)
{
	struct FCase
	{
		const TCHAR* Name;
		EVariableType Type;
		const TCHAR* Initial;
		// Runs once per row, after the counters are attached, so creating the variable with its
		// initial text is not counted.
		TFunction<void(UEventsVariable&)> Write;
		const TCHAR* After;
		int32 Written;
		int32 Changed;
	};
	// The counts follow a pattern. A setter that does not fit the type, or a script without a
	// usable result, gives 0 and 0; an accepted write of an equal value gives 1 and 0; a new value
	// gives 1 and 1. Fractions reach an INTEGER differently by route: SetNumberValue(3.7)
	// truncates to 3 and the expression 5/2 gives 2, but Lua's 5/2 is the float 2.5, which has no
	// integer form and ends as 0, while 6/2 is 3.0 and gives 3.
	const FCase Cases[] = {
		{TEXT("same text in another case"), EVariableType::STRING, TEXT("open"), [](UEventsVariable& V) { V.SetStringValue(TEXT("OPEN")); }, TEXT("open"), 1, 0},
		{TEXT("new text"), EVariableType::STRING, TEXT("open"), [](UEventsVariable& V) { V.SetStringValue(TEXT("shut")); }, TEXT("shut"), 1, 1},
		{TEXT("text setter on a number"), EVariableType::NUMBER, TEXT("1"), [](UEventsVariable& V) { V.SetStringValue(TEXT("2")); }, TEXT("1.0"), 0, 0},
		{TEXT("number on a string"), EVariableType::STRING, TEXT("a"), [](UEventsVariable& V) { V.SetNumberValue(2.0); }, TEXT("a"), 0, 0},
		{TEXT("same integer from a fraction"), EVariableType::INTEGER, TEXT("2"), [](UEventsVariable& V) { V.SetNumberValue(2.7); }, TEXT("2"), 1, 0},
		{TEXT("new integer from a fraction"), EVariableType::INTEGER, TEXT("2"), [](UEventsVariable& V) { V.SetNumberValue(3.7); }, TEXT("3"), 1, 1},
		{TEXT("number keeps double precision"), EVariableType::NUMBER, TEXT("0"), [](UEventsVariable& V) { V.SetNumberValue(0.1); }, TEXT("0.1"), 1, 1},
		{TEXT("integer on a bool"), EVariableType::BOOL, TEXT("true"), [](UEventsVariable& V) { V.SetIntegerValue(1); }, TEXT("true"), 1, 0},
		{TEXT("integer on a number"), EVariableType::NUMBER, TEXT("2.5"), [](UEventsVariable& V) { V.SetIntegerValue(4); }, TEXT("4.0"), 1, 1},
		{TEXT("text of the current value"), EVariableType::INTEGER, TEXT("5"), [](UEventsVariable& V) { V.ValueFromString(TEXT("5")); }, TEXT("5"), 1, 1},
		{TEXT("silent write"), EVariableType::INTEGER, TEXT("5"), [](UEventsVariable& V) { EXPECT_TRUE(V.SetValueSilently(TEXT("6"))); }, TEXT("6"), 0, 0},
		{TEXT("Lua integer division"), EVariableType::INTEGER, TEXT("1"), [](UEventsVariable& V) { V.ChangeVariableValue(TEXT("5/2")); }, TEXT("0"), 1, 1},
		{TEXT("Lua whole float"), EVariableType::INTEGER, TEXT("1"), [](UEventsVariable& V) { V.ChangeVariableValue(TEXT("6/2")); }, TEXT("3"), 1, 1},
		{TEXT("Lua current value"), EVariableType::NUMBER, TEXT("4"), [](UEventsVariable& V) { V.ChangeVariableValue(TEXT("2*2")); }, TEXT("4.0"), 1, 0},
		{TEXT("Lua number into text"), EVariableType::STRING, TEXT(""), [](UEventsVariable& V) { V.ChangeVariableValue(TEXT("1+1")); }, TEXT("2"), 1, 1},
		{TEXT("Lua table"), EVariableType::NUMBER, TEXT("4"), [](UEventsVariable& V) { V.ChangeVariableValue(TEXT("{}")); }, TEXT("4.0"), 0, 0},
		{TEXT("Lua error"), EVariableType::NUMBER, TEXT("4"), [](UEventsVariable& V) { V.ChangeVariableValue(TEXT("nil + 1")); }, TEXT("4.0"), 0, 0},
		{TEXT("Lua syntax error"), EVariableType::NUMBER, TEXT("4"), [](UEventsVariable& V) { V.ChangeVariableValue(TEXT("(")); }, TEXT("4.0"), 0, 0},
		{TEXT("Lua text that is no number"), EVariableType::INTEGER, TEXT("4"), [](UEventsVariable& V) { V.ChangeVariableValue(TEXT("'x'")); }, TEXT("4"), 0, 0},
		{TEXT("expression integer division"), EVariableType::INTEGER, TEXT("1"), [](UEventsVariable& V) { V.ChangeVariableValue_ExprTk(TEXT("5/2")); }, TEXT("2"), 1, 1},
		{TEXT("expression text"), EVariableType::STRING, TEXT("a"), [](UEventsVariable& V) { V.ChangeVariableValue_ExprTk(TEXT("'b' + 'c'")); }, TEXT("bc"), 1, 1},
		{TEXT("expression text that assigns"), EVariableType::STRING, TEXT("a"), [](UEventsVariable& V) { V.ChangeVariableValue_ExprTk(TEXT("'x'; W0 := 'y'")); },
			TEXT("a"), 0, 0},
	};
	lua_State* L = Events->GetLuaState();
	ASSERT_NE(L, nullptr);
	// The stack height each row has to return to. The state is shared by the rows, so a value left
	// behind by a failed script would stay there for the next one.
	const int Top = lua_gettop(L);
	int32 Index = 0;
	for (const FCase& Case : Cases)
	{
		// The running index gives W0, W1 and so on, since the rows' variables stay adopted side by
		// side. The last row depends on it: its text assigns to W0, the first row's variable, and
		// must be refused although that name exists.
		UEventsVariable* Made = Variable(*FString::Printf(TEXT("W%d"), Index++), Case.Type, Case.Initial);
		const FWriteCounts* Counts = Watch(Made, MakeShared<FWriteCounts>());
		Case.Write(*Made);
		EXPECT_EQ(Made->ValueToString(), FString(Case.After)) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Counts->Written, Case.Written) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Counts->Changed, Case.Changed) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(lua_gettop(L), Top) << TCHAR_TO_UTF8(Case.Name);
	}
}

TEST_F(SceneVariables, LuaGlobalsFollowTheValueAndScriptsReadThem)
{
	UEventsVariable* Count = Variable(TEXT("Count"), EVariableType::INTEGER, TEXT("3"));
	UEventsVariable* Label = Variable(TEXT("Label"), EVariableType::STRING, TEXT("open"));
	EXPECT_EQ(LuaGlobal("Count"), TEXT("3"));
	EXPECT_EQ(LuaGlobal("Label"), TEXT("open"));
	// The expression reads the Lua global, which holds 3, and the result 4 goes to the variable
	// and from there back to the global.
	Count->ChangeVariableValue(TEXT("Count + 1"));
	EXPECT_EQ(Count->GetIntegerValue(), 4);
	EXPECT_EQ(LuaGlobal("Count"), TEXT("4"));
	// An expression that does not load or run is reported by the scene's Lua environment.
	TArray<FString> Reports;
	// The lambda refers to the local array, so the handle is kept to unbind it before the array
	// goes out of scope.
	const FDelegateHandle Heard = Events->OnLuaError.AddLambda([&Reports](const FString& Report) { Reports.Add(Report); });
	// This text loads and fails when run, while the lone parenthesis below fails to load. Each has
	// to give exactly one report and leave the value at 4.
	Count->ChangeVariableValue(TEXT("nil + 1"));
	Count->ChangeVariableValue(TEXT("("));
	Events->OnLuaError.Remove(Heard);
	// Stops the test here on a wrong count, because the next lines index both entries.
	ASSERT_EQ(Reports.Num(), 2);
	EXPECT_TRUE(Reports[0].Contains(TEXT("arithmetic"))) << TCHAR_TO_UTF8(*Reports[0]);
	EXPECT_FALSE(Reports[1].IsEmpty());
	EXPECT_EQ(Count->GetIntegerValue(), 4);
	Label->ValueFromString(TEXT("shut"));
	EXPECT_EQ(LuaGlobal("Label"), TEXT("shut"));
	// A variable that was not adopted reaches no Lua state at all.
	UEventsVariable* Loose = Variable(TEXT("Loose"), EVariableType::INTEGER, TEXT("1"), false);
	// Even a constant needs a Lua state to be evaluated, so the value stays at 1.
	Loose->ChangeVariableValue(TEXT("2"));
	EXPECT_EQ(Loose->GetIntegerValue(), 1);
	EXPECT_EQ(LuaGlobal("Loose"), TEXT("nil"));
}

TEST_F(SceneVariables, ReferenceRecordNamesTheKeyNotTheValue)
{
	UEventsVariable* Made = Variable(TEXT("Score"), EVariableType::INTEGER, TEXT("7"), false);
	Made->VariableGUID = FVornicGUID(3, FGuid(0x0A0B0C0D, 0x10203040, 0x50607080, 0x90A0B0C0));
	// The four 32-bit words print as lower-case hex, split by hyphens into 8-4-4-4-12 digits:
	// 10203040 becomes 1020-3040. Neither the name "Score" nor the value 7 appears, so changing
	// them leaves the record as it is.
	EXPECT_EQ(Made->Save(), TEXT("{\"type\":\"Variable\",\"package_id\":3,\"guid\":\"0a0b0c0d-1020-3040-5060-708090a0b0c0\"}"));
	EXPECT_FALSE(Made->IsRoomVariable());
	// From here one field changes at a time. A room variable needs the main package's ID, and if
	// it is a template clone it also needs a stable clone GUID.
	Made->VariableGUID.PackageID = UVornicData::MainPackageID;
	EXPECT_TRUE(Made->IsRoomVariable());
	Made->bTemplateClone = true;
	EXPECT_FALSE(Made->IsRoomVariable());
	Made->bStableCloneGuid = true;
	EXPECT_TRUE(Made->IsRoomVariable());
}

TEST_F(SceneVariables, ListenersRunNewestFirstAndSurviveChangesDuringABroadcast)
{
	FVornicVariableListeners List;
	TArray<FString> Calls;
	FDelegateHandle B;
	List.Add(FSimpleDelegate::CreateLambda([&] { Calls.Add(TEXT("A")); }));
	B = List.Add(FSimpleDelegate::CreateLambda([&] { Calls.Add(TEXT("B")); }));
	// C removes B before B's turn and adds D, which waits for the next broadcast.
	bool bAdded = false;
	// Added last, so it runs first, while B and A are still waiting for their turn in the same
	// broadcast.
	List.Add(FSimpleDelegate::CreateLambda([&] {
		Calls.Add(TEXT("C"));
		List.Remove(B);
		// std::exchange returns the old flag and sets it, so D is added on the first run only.
		// Otherwise the second broadcast would add another D and the count below would be 4.
		if (!std::exchange(bAdded, true))
		{
			List.Add(FSimpleDelegate::CreateLambda([&] { Calls.Add(TEXT("D")); }));
		}
	}));
	List.Broadcast();
	EXPECT_EQ(FString::Join(Calls, TEXT("")), TEXT("CA"));
	Calls.Empty();
	List.Broadcast();
	EXPECT_EQ(FString::Join(Calls, TEXT("")), TEXT("DCA"));
	// Removing an unknown or an empty handle, or the same one twice, changes nothing.
	List.Remove(B);
	List.Remove(FDelegateHandle());
	// A, C and D remain. B was removed in the first broadcast, and the later removals with its old
	// handle must not hit another entry.
	EXPECT_EQ(List.Num(), 3);

	// A listener that writes its own variable again broadcasts inside the broadcast; nothing is
	// dropped before the outer broadcast ends.
	UEventsVariable* Count = Variable(TEXT("Count"), EVariableType::INTEGER, TEXT("0"));
	TArray<int32> Seen;
	Count->Listeners.Add(FSimpleDelegate::CreateLambda([&] { Seen.Add(Count->GetIntegerValue()); }));
	// Being newer than the recording listener, this one runs first. SetIntegerValue(1) brings it
	// here with 1, it writes 2, and the inner broadcast records 2. The outer broadcast then goes
	// on to the recorder, which reads the current value and records 2 again, never 1.
	Count->Listeners.Add(FSimpleDelegate::CreateLambda([&] {
		// The bound ends the recursion: in the inner broadcast the value is already 2, so nothing
		// more is written.
		if (Count->GetIntegerValue() < 2)
		{
			Count->SetIntegerValue(Count->GetIntegerValue() + 1);
		}
	}));
	Count->SetIntegerValue(1);
	EXPECT_EQ(Count->GetIntegerValue(), 2);
	EXPECT_EQ(Seen, (TArray<int32>{2, 2}));
	EXPECT_EQ(Count->Listeners.Num(), 2);

	// A listener bound to an object that is gone is skipped and then dropped.
	UObject* Owner = NewObject<UEventsVariable>(Events);
	Count->Listeners.Add(FSimpleDelegate::CreateWeakLambda(Owner, [&] { Seen.Add(-1); }));
	// Makes the weak binding stale at once, without waiting for a garbage collection.
	Owner->MarkAsGarbage();
	Seen.Empty();
	// The value is 2 already, so SetIntegerValue(2) would not reach the listeners. ValueFromString
	// does, which gives the broadcast that skips and drops the dead entry.
	Count->ValueFromString(TEXT("2"));
	EXPECT_EQ(Seen, (TArray<int32>{2}));
	EXPECT_EQ(Count->Listeners.Num(), 2);
}

// Many listeners come and go without a broadcast between them: the live ones keep their order,
// a removed one lets go of what it holds at once, copies of one delegate go in the order added, and
// entries whose owners died do not pile up.
TEST_F(SceneVariables, ListenersComeAndGoInAnyNumberAndKeepTheirOrder)
{
	FVornicVariableListeners List;
	TArray<int32> Calls;
	TArray<FDelegateHandle> Handles;
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		Handles.Add(List.Add(FSimpleDelegate::CreateLambda([&Calls, Index] { Calls.Add(Index); })));
	}
	// Removes the even indices, which leaves 1, 3, 5 up to 999, that is 500 listeners.
	for (int32 Index = 0; Index < 1000; Index += 2)
	{
		List.Remove(Handles[Index]);
	}
	List.Remove(Handles[0]); // again: nothing
	EXPECT_EQ(List.Num(), 500);
	List.Broadcast();
	ASSERT_EQ(Calls.Num(), 500);
	// Newest first, so the highest remaining index is called first and index 1 last.
	EXPECT_EQ(Calls[0], 999);
	EXPECT_EQ(Calls[499], 1);
	EXPECT_TRUE(Algo::IsSorted(Calls, [](int32 A, int32 B) { return A > B; }));

	const TSharedRef<int32> Held = MakeShared<int32>(7);
	const FDelegateHandle Holding = List.Add(FSimpleDelegate::CreateLambda([Held] {}));
	// One reference is the local one, the other is the lambda's capture inside the list.
	EXPECT_EQ(Held.GetSharedReferenceCount(), 2);
	List.Remove(Holding);
	// No broadcast has run since the removal, so the capture was released by Remove itself and not
	// by a later clean-up.
	EXPECT_EQ(Held.GetSharedReferenceCount(), 1);

	FVornicVariableListeners Copies;
	TArray<FString> Heard;
	const FSimpleDelegate First = FSimpleDelegate::CreateLambda([&Heard] { Heard.Add(TEXT("first")); });
	Copies.Add(FSimpleDelegate(First));
	// Copies of a delegate carry the same handle, so this handle matches both entries. Each Remove
	// takes out one of them: after the first call one "first" is still heard, after the second
	// none.
	const FDelegateHandle Shared = Copies.Add(FSimpleDelegate(First));
	Copies.Add(FSimpleDelegate::CreateLambda([&Heard] { Heard.Add(TEXT("other")); }));
	Copies.Remove(Shared);
	Copies.Broadcast();
	EXPECT_EQ(FString::Join(Heard, TEXT(",")), TEXT("other,first"));
	Copies.Remove(Shared);
	Heard.Empty();
	Copies.Broadcast();
	EXPECT_EQ(FString::Join(Heard, TEXT(",")), TEXT("other"));

	FVornicVariableListeners Orphans;
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		UObject* Owner = NewObject<UEventsVariable>(Events);
		Orphans.Add(FSimpleDelegate::CreateWeakLambda(Owner, [] {}));
		Owner->MarkAsGarbage();
	}
	// Nothing here broadcasts or removes, so the list has to shed dead entries while others are
	// being added. The limit leaves room for a few not yet dropped.
	EXPECT_LE(Orphans.Num(), 8);
}

TEST_F(SceneVariables, TheManagerAdoptsOneVariablePerKeyAndFindsFreeNames)
{
	UEventsVariable* First = Variable(TEXT("Speed"), EVariableType::INTEGER, TEXT("1"));
	UEventsVariable* Second = Variable(TEXT("Other"), EVariableType::INTEGER, TEXT("2"), false);
	// Gives the second variable a key that is already taken. Adoption must then leave it without a
	// manager, a name entry or a Lua global, and the first one stays in place.
	Second->VariableGUID = First->VariableGUID;
	Events->AddVariable(Second);
	EXPECT_EQ(Events->GetVariableByGUID(First->VariableGUID), First);
	EXPECT_EQ(Events->GetVariableByName(TEXT("SPEED")), First);
	EXPECT_EQ(Events->GetVariableByName(TEXT("Other")), nullptr);
	EXPECT_FALSE(Second->GetEventManager());
	EXPECT_EQ(LuaGlobal("Other"), TEXT("nil"));

	// Takes the name Speed1 in other letters. Names are compared without regard to case, so the
	// search passes over Speed and Speed1 and settles on Speed2.
	Variable(TEXT("SPEED1"), EVariableType::INTEGER);
	EXPECT_EQ(Events->GetUniVarName(TEXT("Speed")), TEXT("Speed2"));
	EXPECT_EQ(Events->GetUniVarName(TEXT("Fresh")), TEXT("Fresh"));

	// Setting the systems up stamps the TIME variables with the current time.
	UEventsVariable* Stamp = Variable(TEXT("Started"), EVariableType::TIME, TEXT("0"));
	Events->SetUpEventResponseSystems();
	EXPECT_GT(Stamp->GetNumberValue(), 1.7e9);
}

// A room snapshot writes values silently; re-priming brings every cached reading up to date
// without firing anything.
TEST_F(SceneVariables, RePrimingRefreshesConditionsAndPagesAfterSilentWrites)
{
	UEventsVariable* Score = Variable(TEXT("Score"), EVariableType::INTEGER, TEXT("1"));
	UVornicEventVarConditionChanged* Reached = Event<UVornicEventVarConditionChanged>();
	Reached->Condition = TEXT("Score > 5");
	// A known start, so that true further down shows the condition was evaluated again.
	Reached->bLastResult = false;
	AVornicTransformNode* Panel = Spawn(TEXT("Panel"));
	UVornicWebPageBridgeComponent* Bridge = NewObject<UVornicWebPageBridgeComponent>(Panel);
	Bridge->RegisterComponent();
	Bridge->FinalizeLoad();
	// Searches the array anew on each call instead of keeping a pointer to an entry, which a
	// change to the array could leave dangling. The fallback text makes an absent entry differ
	// from an empty value.
	const auto PageValue = [Bridge, Score] {
		const FVornicPageVariableEntry* Entry = Bridge->RepVariables.FindByPredicate([Score](const FVornicPageVariableEntry& Each) { return Each.Name == Score->Name; });
		return Entry ? Entry->Value : FString(TEXT("<missing>"));
	};
	ASSERT_EQ(PageValue(), TEXT("1"));

	ASSERT_TRUE(Score->SetValueSilently(TEXT("9")));
	// The silent write told no listener, so the page still holds the old text until the re-priming
	// below reads 9, which also makes 9 > 5 true.
	EXPECT_EQ(PageValue(), TEXT("1"));
	Events->RePrimeVariableWatchers();
	EXPECT_TRUE(Reached->bLastResult);
	EXPECT_EQ(PageValue(), TEXT("9"));
}

// A page listens once to each variable however often the scene's variables grow in number (each
// instance of a template adds some), and a write still reaches it on the next tick.
TEST_F(SceneVariables, APageListensOnceToEachVariableAsVariablesAreAdded)
{
	UEventsVariable* Score = Variable(TEXT("Score"), EVariableType::INTEGER, TEXT("1"));
	// Taken before the page exists, so the check below measures only what the page adds.
	const int32 Before = Score->Listeners.Num();
	AVornicTransformNode* Panel = Spawn(TEXT("Panel"));
	UVornicWebPageBridgeComponent* Bridge = NewObject<UVornicWebPageBridgeComponent>(Panel);
	Bridge->RegisterComponent();
	Bridge->FinalizeLoad();
	// Each addition is followed by a tick, giving the page three occasions to go over the
	// variables again. Binding to Score anew each time would push its count past Before + 1.
	for (const TCHAR* Name : {TEXT("A"), TEXT("B"), TEXT("C")})
	{
		Variable(Name, EVariableType::STRING);
		Bridge->TickComponent(0.f, LEVELTICK_All, nullptr);
	}
	EXPECT_EQ(Bridge->RepVariables.Num(), 4);
	EXPECT_EQ(Score->Listeners.Num(), Before + 1);

	Score->ValueFromString(TEXT("7"));
	// The write marks the page's entry as out of date at most; its text is expected to be current
	// only after this tick.
	Bridge->TickComponent(0.f, LEVELTICK_All, nullptr);
	const FVornicPageVariableEntry* Entry = Bridge->RepVariables.FindByPredicate([](const FVornicPageVariableEntry& Each) { return Each.Name == TEXT("Score"); });
	ASSERT_NE(Entry, nullptr);
	EXPECT_EQ(Entry->Value, TEXT("7"));
}

// Standalone, the platform answers come from the first local player's device.
TEST_F(SceneVariables, PlatformAnswersFollowTheLocalPlayersDevice)
{
	AVornicController* Player = World->LocalController;
	ASSERT_NE(Player, nullptr);
	ASSERT_EQ(Events->GetDefaultPlayerController(), Player);
	struct FCase
	{
		EDeviceCategory Category;
		const TCHAR* Device;
		const TCHAR* Mode;
	};
	// Touch screen and headset give the same device text, so only the mode tells them apart.
	const FCase Cases[] = {
		{EDeviceCategory::eDesktopComputer, TEXT("Desktop Computer"), TEXT("Desktop")},
		{EDeviceCategory::eTouchScreen, TEXT("Standalone"), TEXT("Touchscreen")},
		{EDeviceCategory::eStandaloneHMD, TEXT("Standalone"), TEXT("VR")},
	};
	for (const FCase& Case : Cases)
	{
		// Changed between queries on the same player, so an answer remembered from the previous
		// row would fail.
		Player->DeviceData.DeviceCategory = Case.Category;
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Device));
		EXPECT_EQ(Events->GetDeviceCategory(), Case.Device);
		EXPECT_EQ(Events->GetActiveMode(), Case.Mode);
	}
	EXPECT_FALSE(Events->InCollaboration());
}

TEST_F(SceneVariables, SequenceWatcherCopiesFramesAtSinglePrecision)
{
	AVornicAnimationSequence* Sequence = World->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	Sequence->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Package->AddSequence(Sequence);
	UEventsVariable* Frame = Variable(TEXT("Frame"), EVariableType::NUMBER, TEXT("0"));
	UEventsVariable* Whole = Variable(TEXT("Whole"), EVariableType::INTEGER, TEXT("0"));
	// Sets both keys before handing the watcher over, since it refers to its variable and its
	// sequence by GUID only.
	auto Watcher = [&](UEventsVariable* Target) {
		UVornicWatchVariableSequence* Made = NewObject<UVornicWatchVariableSequence>(World->GameState);
		Made->VariableGUID = Target->VariableGUID;
		Made->SequenceGUID = Sequence->GetEntityGuid();
		Events->AddWatchVariable(Made);
		return Made;
	};
	UVornicWatchVariableSequence* First = Watcher(Frame);
	UVornicWatchVariableSequence* Duplicate = Watcher(Frame);
	Watcher(Whole);
	// The manager keeps one watcher per variable: the first one stays, and the duplicate is never
	// bound to the variable by the set-up that follows.
	EXPECT_EQ(Events->GetVariableWatchingData(Frame->VariableGUID), First);
	Events->SetUpEventResponseSystems();
	EXPECT_FALSE(Duplicate->Variable.IsValid());

	Sequence->OnFrameChanged.Broadcast(12.3456789);
	// The frame passes through a float on its way, so the variable ends up with about 12.3456793
	// instead of 12.3456789. The INTEGER target drops the fraction and holds 12.
	EXPECT_EQ(Frame->GetNumberValue(), double(12.3456789f));
	EXPECT_NE(Frame->GetNumberValue(), 12.3456789);
	EXPECT_EQ(Whole->GetIntegerValue(), 12);
}
