// Variable writers: the two formatters, word wrap and padding, the binding to a scene variable,
// group padding, the panel placement and what a room's clients show.
#include "EngineUtils.h"
#include "NodeTestWorld.h"

#include "../Play/ViewerRoomFixture.h"

#include "Components/SceneComponent.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Engine/Font.h"
#include "EventsSystems/VornicEventManager.h"
#include "SceneNodes/VornicNodePanelPlacement.h"
#include "SceneNodes/VornicVariableWriterNode.h"

using namespace VornicNodeTests;

// Both formatters run on the same rows, so each row shows where they part. The standard one gives
// an integer decimals and fills up to the digit count (2.5 at three digits becomes 2.500); the old
// one leaves both as they are. A comma is a decimal mark for the old one only: 1,25 at one digit
// becomes 1,2 there, but 1,25.0 in the standard form. Strings pass through both untouched.
TEST(WriterFormat, DigitRulesOfBothFormatters)
{
	struct FCase
	{
		const TCHAR* Value;
		EVariableType Type;
		int32 Digits;
		const TCHAR* Standard;
		const TCHAR* Old;
	};
	const FCase Cases[] = {
		{TEXT("5"), EVariableType::INTEGER, 2, TEXT("5.00"), TEXT("5")},
		{TEXT("3.14159"), EVariableType::NUMBER, 2, TEXT("3.14"), TEXT("3.14")},
		{TEXT("3.14159"), EVariableType::NUMBER, 0, TEXT("3"), TEXT("3")},
		{TEXT("2.000"), EVariableType::NUMBER, 5, TEXT("2.00000"), TEXT("2.00000")},
		{TEXT("2.5"), EVariableType::NUMBER, 3, TEXT("2.500"), TEXT("2.5")},
		{TEXT("1,25"), EVariableType::NUMBER, 1, TEXT("1,25.0"), TEXT("1,2")},
		{TEXT("7."), EVariableType::NUMBER, 2, TEXT("7.00"), TEXT("7")},
		{TEXT("3.14159"), EVariableType::STRING, 2, TEXT("3.14159"), TEXT("3.14159")},
	};
	for (const FCase& Case : Cases)
	{
		// The two checks below serve every row, so a failure would not tell which value it came
		// from without this trace.
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Value));
		EXPECT_EQ(AVornicVariableWriterNode::FormatDigits(Case.Value, Case.Type, Case.Digits), FString(Case.Standard));
		EXPECT_EQ(AVornicVariableWriterNode::FormatDigitsOld(Case.Value, Case.Type, Case.Digits), FString(Case.Old));
	}
}

TEST(WriterFormat, WordWrapAndPadding)
{
	// The limit is inclusive: "aaa bbb" is exactly seven characters and stays on one line, and the
	// space at the break gives way to the newline.
	EXPECT_EQ(AVornicVariableWriterNode::WrapText(TEXT("aaa bbb ccc"), 7), FString(TEXT("aaa bbb\nccc")));
	// A word longer than the limit is never split; its ten letters stand alone on a line meant for
	// four.
	EXPECT_EQ(AVornicVariableWriterNode::WrapText(TEXT("abcdefghij k"), 4), FString(TEXT("abcdefghij\nk")));
	EXPECT_EQ(AVornicVariableWriterNode::WrapText(TEXT("one\n\ntwo"), 10), FString(TEXT("one\n\ntwo")));
	// A run of spaces counts as one character and stays whole.
	EXPECT_EQ(AVornicVariableWriterNode::WrapText(TEXT("a    b"), 3), FString(TEXT("a    b")));
	EXPECT_EQ(AVornicVariableWriterNode::WrapText(FString(), 3), FString());
	EXPECT_EQ(AVornicVariableWriterNode::PadToLength(TEXT("ab"), 6, ETextJustification::Left), FString(TEXT("ab    ")));
	EXPECT_EQ(AVornicVariableWriterNode::PadToLength(TEXT("ab"), 6, ETextJustification::Right), FString(TEXT("    ab")));
	EXPECT_EQ(AVornicVariableWriterNode::PadToLength(TEXT("ab"), 6, ETextJustification::Center), FString(TEXT("  ab  ")));
	// An odd remainder goes to the right: of the three spaces one stands before the text and two
	// after it.
	EXPECT_EQ(AVornicVariableWriterNode::PadToLength(TEXT("ab"), 5, ETextJustification::Center), FString(TEXT(" ab  ")));
}

TEST(WriterPanel, TheLongerSideGetsAThousandPixels)
{
	EXPECT_EQ(VornicNodePanelPlacement::DrawSizeFor(2.0, 1.0), FVector2D(1000, 500));
	// The short side is 1000 * 1 / 3, brought to the whole number 333.
	EXPECT_EQ(VornicNodePanelPlacement::DrawSizeFor(1.0, 3.0), FVector2D(333, 1000));
	// A zero side gives no usable ratio, so the result is a full square rather than a panel
	// without width.
	EXPECT_EQ(VornicNodePanelPlacement::DrawSizeFor(0.0, 3.0), FVector2D(1000, 1000));
}

class NodeWriter : public FNodeTest
{
protected:
	// Creates a variable owned by the event manager and fills in name, type, key and value before
	// AddVariable, so the manager never holds a half-made one.
	UEventsVariable* Variable(const TCHAR* Name, EVariableType Type, const TCHAR* Value)
	{
		AVornicEventManager* Events = World->GameState->EventManagerActor;
		UEventsVariable* Made = NewObject<UEventsVariable>(Events);
		Made->Name = Name;
		Made->VariableType = Type;
		Made->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
		Made->ValueFromString(Value);
		Events->AddVariable(Made);
		return Made;
	}
	// The group number goes to the node and to the data's list of writers, and the two must agree.
	// FinalizeLoad is left to the caller, who first sets the properties and the variable the
	// writer is to load with.
	AVornicVariableWriterNode* Writer(int32 Group = 0)
	{
		AVornicVariableWriterNode* Node = Spawn<AVornicVariableWriterNode>(TEXT("Writer"));
		Node->SetGroup(Group);
		Data->AddVariableWriter(uint32(Group), Node);
		return Node;
	}
	// Reads the finished text, after digits, prefix, suffix and padding. The node must already
	// have its panel, since nothing is checked for null here.
	static FString Shown(const AVornicVariableWriterNode* Node) { return Node->VariableWriterGUIActor->GetVariableWriterWidget()->ShownText; }
};

TEST_F(NodeWriter, ShowsItsVariableWithPrefixAndSuffixAndFollowsIt)
{
	ASSERT_NE(World->GameState->EventManagerActor, nullptr);
	UEventsVariable* Speed = Variable(TEXT("Speed"), EVariableType::NUMBER, TEXT("3.14159"));
	UEventsVariable* Other = Variable(TEXT("Other"), EVariableType::NUMBER, TEXT("9"));
	AVornicVariableWriterNode* Node = Writer();
	Node->SetPrefix(TEXT("v = "));
	Node->SetSuffix(TEXT(" m/s"));
	Node->SetNumberOfDigits(2);
	// The name wins over a key that names another variable.
	Node->SetVariableName(TEXT("speed"));
	Node->RepVariableWriterProperties.VariableGUID = Other->VariableGUID;
	ASSERT_NE(Node->VariableWriterGUIActor, nullptr);
	int32 Changes = 0;
	// Bound before FinalizeLoad, so the count of two further down covers the load as well as the
	// change to 12.
	Node->OnWriterValueChanged.AddLambda([&] { ++Changes; });
	Node->FinalizeLoad();
	// The writer was given "speed" while the variable is called "Speed", so the lookup by name
	// ignores case.
	EXPECT_EQ(Node->GetVariable(), Speed);
	EXPECT_EQ(Shown(Node), FString(TEXT("v = 3.14 m/s")));
	Speed->ValueFromString(TEXT("12"));
	EXPECT_EQ(Shown(Node), FString(TEXT("v = 12.00 m/s")));
	// The replicated record carries the variable's plain value, not the decorated text; each panel
	// does its own formatting.
	EXPECT_EQ(Node->RepVariableWriterProperties.VariableValue, Speed->ValueToString());
	EXPECT_EQ(Changes, 2);
	// The value set through the writer reaches the variable.
	Node->SetValue(TEXT("4.5"));
	// The digit count shapes only what is shown: the variable keeps 4.5 while the panel reads
	// 4.50.
	EXPECT_EQ(Speed->ValueToString(), FString(TEXT("4.5")));
	EXPECT_EQ(Shown(Node), FString(TEXT("v = 4.50 m/s")));
	// Hiding the node hides its panel.
	Node->SetVisibility(false, true);
	EXPECT_FALSE(Node->VariableWriterGUIActor->GetRootComponent()->GetVisibleFlag());
}

TEST_F(NodeWriter, WritersOfAGroupPadToTheirLongestText)
{
	// String variables keep the digit rules out of the way, so the text lengths are exactly those
	// written here.
	UEventsVariable* A = Variable(TEXT("A"), EVariableType::STRING, TEXT("x"));
	UEventsVariable* B = Variable(TEXT("B"), EVariableType::STRING, TEXT("longer"));
	AVornicVariableWriterNode* First = Writer(3);
	AVornicVariableWriterNode* Second = Writer(3);
	for (AVornicVariableWriterNode* Node : {First, Second})
	{
		Node->SetbHasGroups(true);
		Node->SetJustification(ETextJustification::Left);
	}
	First->SetVariable(A);
	Second->SetVariable(B);
	First->FinalizeLoad();
	Second->FinalizeLoad();
	// Two spaces make up each of the four missing characters.
	A->ValueFromString(TEXT("ab"));
	EXPECT_EQ(Shown(First), FString(TEXT("ab        ")));
	EXPECT_EQ(Shown(Second), FString(TEXT("longer")));
	// The next sizing starts from the text again.
	A->ValueFromString(TEXT("abcd"));
	// Two characters short of "longer" makes four spaces. Had the padded text from before been
	// measured, its ten characters would have counted as the longest.
	EXPECT_EQ(Shown(First), FString(TEXT("abcd    ")));

	// Without groups on every writer nothing is padded.
	Second->SetbHasGroups(false);
	// The new value makes the first writer build its text again after the second one left the
	// grouping.
	A->ValueFromString(TEXT("abc"));
	EXPECT_EQ(Shown(First), FString(TEXT("abc")));
}

TEST_F(NodeWriter, ARightJustifiedGroupPadsTheShortTextsBeforeThemTwoSpacesPerCharacter)
{
	struct FCase
	{
		ETextJustification::Type Justification;
		// Counted in missing characters, not in spaces: 2 stands for four spaces, which a centred
		// text splits into two on each side.
		int32 Padding;
		const TCHAR* Shown;
	};
	const FCase Cases[] = {{ETextJustification::Left, 2, TEXT("42    ")}, {ETextJustification::Right, 2, TEXT("    42")},
		{ETextJustification::Center, 2, TEXT("  42  ")}, {ETextJustification::Right, 0, TEXT("42")}, {ETextJustification::Center, 0, TEXT("42")}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UVornicVariableWriterWidget::JustificationAutoSizer(TEXT("42"), Case.Padding, Case.Justification), Case.Shown);
	}

	// All three are registered in group 3 before any of them loads.
	AVornicVariableWriterNode* Nodes[3] = {Writer(3), Writer(3), Writer(3)};
	const TCHAR* Names[3] = {TEXT("V0"), TEXT("V1"), TEXT("V2")};
	const TCHAR* Values[3] = {TEXT("7"), TEXT("123"), TEXT("45")};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Nodes[Index]->SetbHasGroups(true);
		Nodes[Index]->SetJustification(ETextJustification::Right);
		Nodes[Index]->SetVariable(Variable(Names[Index], EVariableType::STRING, Values[Index]));
		// The first writer loads while "123" is not yet bound to anything, so the padding checked
		// below can only come from a later sizing that reaches back to writers already loaded.
		Nodes[Index]->FinalizeLoad();
	}
	const UVornicVariableWriterWidget* Seven = Nodes[0]->VariableWriterGUIActor->GetVariableWriterWidget();
	const UVornicVariableWriterWidget* Longest = Nodes[1]->VariableWriterGUIActor->GetVariableWriterWidget();
	EXPECT_EQ(Seven->ShownText, TEXT("    7"));
	// The padding is kept in characters: "123" has three and "7" has one, which leaves 2 and shows
	// as four spaces.
	EXPECT_EQ(Seven->PreviousPadding, 2);
	EXPECT_EQ(Longest->ShownText, TEXT("123"));
	EXPECT_EQ(Longest->PreviousPadding, 0);
}

TEST_F(NodeWriter, ThePanelLiesOnTheNodeAndSpansItsScale)
{
	AVornicVariableWriterNode* Node = Writer();
	Node->SetNodeMobility(EComponentMobility::Movable);
	// The factor 1000 applies to the scale alone, giving 2000 by 1000 by 1000. The 2:1 ratio of X
	// to Y is what leads to the draw size of 1000 by 500.
	Node->SetNodeTransform_Internal(FTransform(FQuat::Identity, FVector(10, 0, 0), FVector(2, 1, 1) * 1000.0), false, false);
	Node->SetVisibility(true, false);
	const AVornicVariableWriterGUIActor* Panel = Node->VariableWriterGUIActor;
	ASSERT_NE(Panel, nullptr);
	EXPECT_EQ(Panel->VariableWriterWidgetComponent->GetDrawSize(), FVector2D(1000, 500));
	// A widget component draws in its own Y-Z plane and faces along X. The panel's width is
	// therefore checked on its Y scale (2000 / 1000 = 2) and its height on its Z scale (1000 / 500
	// = 2).
	const FTransform PanelWorld = Panel->GetRootComponent()->GetComponentTransform();
	EXPECT_TRUE(PanelWorld.GetLocation().Equals(FVector(10, 0, 0), 1e-6));
	// The panel's pixels span the node's world scale: 1000 pixels over its 2000 units of X, 500 over
	// its 1000 of Y.
	EXPECT_NEAR(PanelWorld.GetScale3D().Y * 1000.0, 2000.0, 1e-6);
	EXPECT_NEAR(PanelWorld.GetScale3D().Z * 500.0, 1000.0, 1e-6);
	// The panel's X axis lies along the node's Z axis.
	EXPECT_TRUE(PanelWorld.GetUnitAxis(EAxis::X).Equals(FVector(0, 0, 1), 1e-9));

	// Placing the panel leaves a static node static.
	AVornicVariableWriterNode* Still = Writer();
	// Asserted first, so that the same check after showing the panel proves the mobility was kept.
	ASSERT_EQ(Still->GetNodeMobility(), EComponentMobility::Static);
	Still->SetVisibility(true, false);
	ASSERT_NE(Still->VariableWriterGUIActor, nullptr);
	EXPECT_EQ(Still->GetNodeMobility(), EComponentMobility::Static);
}

// A room: clients format what the server's record says.
class WriterRoom : public VornicPlayTests::FViewerRoomTest
{
protected:
	// A room of two with Ada joined, an integer variable "Count" on the host, and a writer showing
	// it (set up by Configure before it loads) with its copy on Ada's machine; null on failure.
	AVornicVariableWriterNode* CountWriter(AVornicVariableWriterNode*& OutCopy, const TFunction<void(AVornicVariableWriterNode&)>& Configure)
	{
		// Cleared at once, so a caller sees null on the early return before the copy is spawned.
		OutCopy = nullptr;
		OpenRoom(2);
		// A fatal assertion inside OpenRoom leaves only that function, so it has to be asked for
		// here before the session is used.
		if (HasFatalFailure() || !Session->ConnectClient(1, TEXT("?Name=Ada")))
		{
			return nullptr;
		}
		AVornicEventManager* Events = GameState->EventManagerActor;
		Count = NewObject<UEventsVariable>(Events);
		Count->Name = TEXT("Count");
		Count->VariableType = EVariableType::INTEGER;
		Count->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
		Events->AddVariable(Count);
		AVornicVariableWriterNode* Node = SpawnShared(1, OutCopy);
		if (!Node || !OutCopy)
		{
			return nullptr;
		}
		Node->SetVariableName(TEXT("Count"));
		// Runs on the host's node only and before either node loads; whatever it sets has to reach
		// the copy by way of the room.
		Configure(*Node);
		Node->FinalizeLoad();
		OutCopy->FinalizeLoad();
		return Node;
	}

	// Set by CountWriter and null until then, so a test may use it only after checking that both
	// nodes came back.
	UEventsVariable* Count = nullptr;
};

TEST_F(WriterRoom, ClientsShowTheValueTheServerWrites)
{
	AVornicVariableWriterNode* Copy = nullptr;
	AVornicVariableWriterNode* Node = CountWriter(Copy, [](AVornicVariableWriterNode& Writer) {
		Writer.SetPrefix(TEXT("n="));
		Writer.SetNumberOfDigits(1);
	});
	ASSERT_TRUE(Node && Copy);
	// Changed after both nodes have loaded, so the client's text has to follow a later update and
	// not just the state at load.
	Count->ValueFromString(TEXT("7"));
	ASSERT_NE(Copy->VariableWriterGUIActor, nullptr);
	// The value needs some ticks to cross to the client. Prefix and digit count were set on the
	// host alone, so "n=7.0" shows that they arrived too.
	EXPECT_TRUE(Session->TickUntil([&] { return Copy->VariableWriterGUIActor->GetVariableWriterWidget()->ShownText == TEXT("n=7.0"); }));
	// The client never writes the record.
	EXPECT_EQ(Copy->GetVariable(), nullptr);
}

// Each machine's node spawns its own panel: the host's panel never stands as a second one on a
// client's node.
TEST_F(WriterRoom, EveryMachineShowsOneOwnPanelOnAWriter)
{
	AVornicVariableWriterNode* Copy = nullptr;
	AVornicVariableWriterNode* Node = CountWriter(Copy, [](AVornicVariableWriterNode&) {});
	ASSERT_TRUE(Node && Copy);
	Count->ValueFromString(TEXT("3"));
	ASSERT_NE(Copy->VariableWriterGUIActor, nullptr);
	// The count waits until the client shows the value; taken at once, it could miss a second
	// panel still on its way from the host.
	ASSERT_TRUE(Session->TickUntil([&] { return Copy->VariableWriterGUIActor->GetVariableWriterWidget()->ShownText == TEXT("3"); }));
	const auto PanelsOn = [](const AVornicVariableWriterNode* Writer) {
		int32 Panels = 0;
		// Each machine has a world of its own, so the search starts from the writer's world, and
		// the attachment check leaves out panels belonging to other nodes.
		for (TActorIterator<AVornicVariableWriterGUIActor> It(Writer->GetWorld()); It; ++It)
		{
			Panels += It->GetAttachParentActor() == Writer ? 1 : 0;
		}
		return Panels;
	};
	EXPECT_EQ(PanelsOn(Node), 1);
	EXPECT_EQ(PanelsOn(Copy), 1);
}

TEST_F(WriterRoom, AFontReachesTheClientsPanelButNotTheListenServersOwn)
{
	OpenRoom(2);
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(Session->ConnectClient(1, TEXT("?Name=Ada")));
	AVornicVariableWriterNode* Copy = nullptr;
	AVornicVariableWriterNode* Node = SpawnShared(1, Copy);
	ASSERT_TRUE(Node && Copy);
	UFont* Font = NewObject<UFont>();
	Font->LegacyFontSize = 30;
	Font->LegacyFontName = TEXT("Mono");
	// A missing panel, widget or text block yields a default font info instead of a null
	// dereference.
	auto PanelFont = [](const AVornicVariableWriterNode* Writer) {
		const UVornicVariableWriterWidget* Widget = Writer->VariableWriterGUIActor ? Writer->VariableWriterGUIActor->GetVariableWriterWidget() : nullptr;
		return Widget && Widget->Text ? Widget->Text->GetFont() : FSlateFontInfo();
	};
	ASSERT_TRUE(Node->VariableWriterGUIActor && Copy->VariableWriterGUIActor);
	// Taken before the font is set, as the host's panel is expected to keep exactly this font.
	const FSlateFontInfo HostBefore = PanelFont(Node);
	// Called on each machine's node directly, so the test covers how each side treats the call and
	// waits for no replication. The host's node does not even remember the font.
	Node->SetInnerTextFont(Font);
	Copy->SetInnerTextFont(Font);
	EXPECT_TRUE(PanelFont(Node).IsIdenticalTo(HostBefore));
	EXPECT_EQ(Node->GetInnerTextFont(), nullptr);
	const FSlateFontInfo Shown = PanelFont(Copy);
	EXPECT_EQ(Shown.FontObject.Get(), Font);
	// Size and typeface come from the font's legacy fields filled in above, 30 and "Mono".
	EXPECT_EQ(Shown.Size, 30.f);
	EXPECT_EQ(Shown.TypefaceFontName, FName(TEXT("Mono")));
	// A null font changes nothing.
	Copy->SetInnerTextFont(nullptr);
	EXPECT_EQ(PanelFont(Copy).FontObject.Get(), Font);
}
