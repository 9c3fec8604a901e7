// The lister's pages and row clicks, and the writer panel's text box and keyboard edit.
#include "../Play/PlayTestWorld.h"

#include "Blueprint/WidgetTree.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/EditableText.h"
#include "Components/EditableTextBox.h"
#include "Components/MultiLineEditableText.h"
#include "System/VornicRIZiziriGlobals.h"
#include "EventsSystems/VornicEventManager.h"
#include "GUI/SceneUI/VornicVariableWriterGUIActor.h"
#include "GUI/VornicTextBoxWidget.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "Components/Button.h"
#include "Components/PanelWidget.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "GUI/SceneUI/VornicSceneStateListerGUIActor.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "System/VornicViewerGameState.h"
#include "TextBoxEventProbe.h"

#include <gtest/gtest.h>

namespace NodePanelEditingTestLocal
{
	// One paging call and the range it must give. First and Last are both inclusive row indexes
	// counted from 0, and an empty list is written as 0 to -1.
	struct FPageCase
	{
		int32 Names;
		int32 PerPage;
		bool bDown;
		int32 Start;
		int32 First;
		int32 Last;
	};
}

// The start asked for is held between 0 and the number of names less one page. With 10 names and 4
// a page the last start is 6, so asking for 8 gives rows 6 to 9, a full page and not a stub of two
// rows.
TEST(ListerPages, LastPageEndsOnTheLastRowAndShortListsShowEveryRow)
{
	using NodePanelEditingTestLocal::FPageCase;
	// Page sizes of 0 and -2 count as one row: for 10 names, start 10 is pulled back to 9 and the
	// range is 9 to 9. With 3 names and 4 a page the start is 0 whatever was asked, and the end
	// stops at 2.
	const FPageCase Cases[] = {
		{10, 4, true, 4, 4, 7},
		{10, 4, true, 8, 6, 9},
		{10, 4, true, 12, 6, 9},  // past the end: the last page
		{10, 4, true, 40, 6, 9},
		{10, 4, false, 2, 2, 5},
		{10, 4, false, -4, 0, 3},
		{10, 4, false, 9, 6, 9},
		{3, 4, true, 0, 0, 2},
		{3, 4, true, 4, 0, 2},
		{3, 4, false, -4, 0, 2},
		{3, 4, false, 2, 0, 2},
		{0, 4, true, 0, 0, -1},   // nothing to show: an empty range, never a negative start
		{0, 4, true, 8, 0, -1},
		{10, 0, false, 3, 3, 3},  // a page of no size holds one row
		{10, 0, true, 10, 9, 9},
		{10, -2, true, 4, 4, 4},
	};
	// One bare object without a layout serves all cases, which is why the loop sets the names and
	// the page size afresh each time.
	UVornicSceneStateListerWidget* List = NewObject<UVornicSceneStateListerWidget>();
	for (const FPageCase& Case : Cases)
	{
		List->SceneStatesNames.Reset();
		for (int32 i = 0; i < Case.Names; ++i)
		{
			List->SceneStatesNames.Add(FString::Printf(TEXT("State %d"), i));
		}
		List->SceneStatesPerPage = Case.PerPage;
		// Both calls take the first row wanted, not a number of pages to move.
		Case.bDown ? List->PageDown(Case.Start) : List->PageUp(Case.Start);
		const FString Label = FString::Printf(TEXT("%d names, %d a page, %s(%d)"), Case.Names, Case.PerPage, Case.bDown ? TEXT("PageDown") : TEXT("PageUp"), Case.Start);
		EXPECT_EQ(List->NewStartIndex, Case.First) << TCHAR_TO_UTF8(*Label);
		EXPECT_EQ(List->NewEndIndex, Case.Last) << TCHAR_TO_UTF8(*Label);
		// The Old pair must have caught up with the New pair when the call returns, as the next
		// page step starts from the rows now shown.
		EXPECT_EQ(List->OldStartIndex, List->NewStartIndex) << TCHAR_TO_UTF8(*Label);
		EXPECT_EQ(List->OldEndIndex, List->NewEndIndex) << TCHAR_TO_UTF8(*Label);
	}
}

namespace
{
	// A lister in a play world with five real scene states, two to a page, already showing its
	// first page. A failed ASSERT in SetUp keeps the test body from running.
	class ListerPanelTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
			UWorld* World = Play->GetWorld();
			FActorSpawnParameters Params;
			Params.Owner = Play->LocalController;
			Lister = World->SpawnActor<AVornicSceneStateListerGUIActor>(AVornicSceneStateListerGUIActor::StaticClass(), FTransform::Identity, Params);
			ASSERT_NE(Lister, nullptr);
			List = Lister->GetSceneStateListerWidget();
			ASSERT_NE(List, nullptr);
			UVornicData* Data = Play->GameState->GetVornicData();
			ASSERT_NE(Data, nullptr);
			UVornicPackage* Package = Data->GetPackage(UVornicData::MainPackageID);
			// The play world may have no main package yet, so it is added when the lookup finds
			// none.
			if (!Package)
			{
				Package = Data->AddPackage(UVornicData::MainPackageID);
			}
			ASSERT_NE(Package, nullptr);
			for (const TCHAR* Name : {TEXT("Hall"), TEXT("Kitchen"), TEXT("Roof"), TEXT("Garden"), TEXT("Cellar")})
			{
				AVornicSceneState* State = World->SpawnActor<AVornicSceneState>();
				ASSERT_NE(State, nullptr);
				State->GameState = Play->GameState;
				State->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
				Package->AddSceneState(State);
				States.Add(State);
				// The names and the sorted states are filled side by side, so one index means the
				// same state in both: the name shown on a row and the state applied by it.
				List->SceneStatesNames.Add(Name);
				List->SortedSceneStates.Add(State);
			}
			List->SceneStatesPerPage = 2;
			List->OldStartIndex = 0;
			List->OldEndIndex = 1;
			// Builds the row buttons for the range set just above, rows 0 and 1. Without it there
			// would be nothing to click.
			List->FixWidget();
		}
		void TearDown() override { Play.reset(); }

		// The row buttons under the title, in order.
		TArray<UButton*> RowButtons() const
		{
			TArray<UButton*> Out;
			const UPanelWidget* Rows = Cast<UPanelWidget>(List->GetWidgetFromName(TEXT("Rows")));
			// Starts at 1 to pass over the title. If the layout has no "Rows" panel the loop never
			// runs and the list is empty, which the tests notice by its size.
			for (int32 i = 1; Rows && i < Rows->GetChildrenCount(); ++i)
			{
				Out.Add(Cast<UButton>(Rows->GetChildAt(i)));
			}
			return Out;
		}

		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
		AVornicSceneStateListerGUIActor* Lister = nullptr;
		UVornicSceneStateListerWidget* List = nullptr;
		TArray<AVornicSceneState*> States;
	};
}

// ApplySceneState counts rows from 1, so 1 to 5 are the five states here, and 0, -1 and 6 lie
// outside. The counts of applied states show that such a row neither applies anything nor falls
// back to a neighbour.
TEST_F(ListerPanelTest, RowNumbersOutsideTheListOrDestroyedStatesApplyNothing)
{
	List->ApplySceneState(1);
	EXPECT_EQ(States[0]->GetNumApplied(), 1) << "the first sorted state";
	for (int32 Row : {0, -1, 6})
	{
		List->ApplySceneState(Row);
	}
	for (AVornicSceneState* State : States)
	{
		// The single count on the first state comes from the valid call above; the three calls
		// after it must have added nothing.
		EXPECT_EQ(State->GetNumApplied(), State == States[0] ? 1 : 0);
	}
	// Row 5 now points at a destroyed state and must be passed over. Row 4 still applies its own
	// state, so the loss of one row does not shift the others.
	States[4]->Destroy();
	List->ApplySceneState(5);
	List->ApplySceneState(4);
	EXPECT_EQ(States[3]->GetNumApplied(), 1);
}

// Clicks the layout's own buttons, so the path tested runs from the button through the page range
// and the rebuilt rows to the state that is applied.
TEST_F(ListerPanelTest, PageButtonsStepAPageAndRowButtonsApplyTheirShownRow)
{
	UButton* Down = Cast<UButton>(List->GetWidgetFromName(TEXT("PageDownButton")));
	UButton* Up = Cast<UButton>(List->GetWidgetFromName(TEXT("PageUpButton")));
	ASSERT_TRUE(Down && Up) << "the layout's page buttons";
	ASSERT_EQ(RowButtons().Num(), 2);

	Down->OnClicked.Broadcast();
	// Two steps of two from row 0 would start at 4, but the last full page of five names starts at
	// 5 - 2 = 3, so rows 3 and 4 are shown.
	Down->OnClicked.Broadcast();
	EXPECT_EQ(List->OldStartIndex, 3) << "the last page shows the last two rows";
	EXPECT_EQ(List->OldEndIndex, 4);
	// Fetched again after paging, because the rows are made anew for each page.
	TArray<UButton*> Shown = RowButtons();
	ASSERT_EQ(Shown.Num(), 2);
	EXPECT_EQ(Cast<UTextBlock>(Shown[0]->GetChildAt(0))->GetText().ToString(), TEXT("Garden"));
	// The second button of this page stands for state 4. A button that knew only its place on the
	// page would apply state 1, which is checked to be untouched.
	Shown[1]->OnClicked.Broadcast();
	EXPECT_EQ(States[4]->GetNumApplied(), 1) << "the row's own state, not the first page's";
	EXPECT_EQ(States[1]->GetNumApplied(), 0);

	Up->OnClicked.Broadcast();
	// The way back is held at the other end: from 3 to 1, then to 0 and not to -1.
	Up->OnClicked.Broadcast();
	EXPECT_EQ(List->OldStartIndex, 0);
	EXPECT_EQ(List->OldEndIndex, 1);
	RowButtons()[0]->OnClicked.Broadcast();
	EXPECT_EQ(States[0]->GetNumApplied(), 1);
}

namespace
{
	// A play world with a main document and a player in desktop navigation, plus helpers that make
	// a variable, a writer node showing it, and typed input.
	class WriterEditTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
			// Comes before the package is looked up, as the pointer is fetched once and then used
			// by Writer.
			Play->MakeMainDocument();
			Package = Play->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
			ASSERT_NE(Package, nullptr);
			Controller = Play->LocalController;
			Controller->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			ASSERT_NE(Cast<AVornicDesktopCharacter>(Controller->GetPawn()), nullptr);
		}
		void TearDown() override { Play.reset(); }

		// Makes a variable and registers it with the event manager. The type is set before the
		// text value is read in. The running number gives each one its own name within a test: V1,
		// V2 and so on.
		UEventsVariable* Variable(EVariableType Type, const TCHAR* Value)
		{
			AVornicEventManager* Events = Play->GameState->EventManagerActor;
			UEventsVariable* Made = NewObject<UEventsVariable>(Events);
			Made->Name = FString::Printf(TEXT("V%d"), ++Made_);
			Made->VariableType = Type;
			Made->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
			Made->ValueFromString(Value);
			Events->AddVariable(Made);
			return Made;
		}
		// An editable writer showing the variable; its panel's widget and text box.
		AVornicVariableWriterNode* Writer(UEventsVariable* Shown)
		{
			// The node gets its GUID before it joins the package, and is editable and has its
			// variable before FinalizeLoad, so the panel is finished with both in place.
			AVornicVariableWriterNode* Node = Play->GetWorld()->SpawnActor<AVornicVariableWriterNode>();
			Node->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Node->SetNodeName(TEXT("Writer"));
			Package->AddEntity(FVornicEntityRef(Node));
			Node->SetIsEditable(true);
			Node->SetVariable(Shown);
			Node->FinalizeLoad();
			// The box's first frame on screen constructs it (no frames are drawn here).
			if (UVornicVariableWriterWidget* Widget = WidgetOf(Node); Widget && Widget->VornicTextBox)
			{
				Widget->VornicTextBox->NativeConstruct();
			}
			return Node;
		}
		static UVornicVariableWriterWidget* WidgetOf(const AVornicVariableWriterNode* Node)
		{
			// Null at either missing link, so a test needs only one check on the widget to know
			// that the node has its panel.
			return Node && Node->VariableWriterGUIActor ? Node->VariableWriterGUIActor->GetVariableWriterWidget() : nullptr;
		}
		// Types into the text box's field as the keyboard would: the field's change event.
		static void Type(UVornicVariableWriterWidget* Widget, const TCHAR* Text)
		{
			UEditableText* Field = Cast<UEditableText>(Widget->VornicTextBox->TextBox);
			// Setting the text from code is followed by the field's change event with the same
			// text, so a listener finds the typed text in the field as well as in the event.
			Field->SetText(FText::FromString(Text));
			Field->OnTextChanged.Broadcast(FText::FromString(Text));
		}

		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
		UVornicPackage* Package = nullptr;
		AVornicController* Controller = nullptr;
		int32 Made_ = 0;
	};
}

// Typing alone must reach the variable, with no commit. A number variable drops what cannot belong
// to a number, while a string variable takes the same characters unchanged.
TEST_F(WriterEditTest, EveryChangeIsWrittenToTheVariableNumbersKeepDigitsPointAndSign)
{
	struct FCase
	{
		EVariableType Type;
		const TCHAR* Typed;
		const TCHAR* Stored;
	};
	// "-3.5.1" keeps its sign and first point and loses the second point, but not the digit behind
	// it: -3.51. The same start typed into a string variable stays as it is, and so does a lone
	// "-".
	const FCase Cases[] = {
		{EVariableType::NUMBER, TEXT("12a"), TEXT("12")},
		{EVariableType::NUMBER, TEXT("-3.5.1"), TEXT("-3.51")},
		{EVariableType::STRING, TEXT("-3.5.1 x"), TEXT("-3.5.1 x")},
		{EVariableType::STRING, TEXT("-"), TEXT("-")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Typed));
		// Each case has its own variable and node, so the text of one cannot be taken for the
		// result of the next.
		UEventsVariable* Var = Variable(Case.Type, TEXT("0"));
		AVornicVariableWriterNode* Node = Writer(Var);
		UVornicVariableWriterWidget* Widget = WidgetOf(Node);
		ASSERT_NE(Widget, nullptr);
		ASSERT_NE(Widget->VornicTextBox, nullptr) << "the layout's text box";
		ASSERT_NE(Cast<UEditableText>(Widget->VornicTextBox->TextBox), nullptr) << "its field";
		Widget->NativeConstruct(); // a second construct binds nothing twice
		Type(Widget, Case.Typed);
		// Numbers are compared by value, as 12 may be written in more than one way. For strings
		// this says little, since "-" reads as 0, so they are compared again as exact text below.
		EXPECT_DOUBLE_EQ(FCString::Atod(*Var->ValueToString()), FCString::Atod(Case.Stored));
		if (Case.Type == EVariableType::STRING)
		{
			EXPECT_EQ(Var->ValueToString(), FString(Case.Stored));
		}
	}
}

// SetText fills the box from code, and the modifier key is then the step that sends the whole text
// on. The second half cuts the panel off from its node, after which typing has nowhere to go.
TEST_F(WriterEditTest, AModifierKeySendsTheWholeTextAndAPanelWithoutAWriterSendsNothing)
{
	UEventsVariable* Var = Variable(EVariableType::STRING, TEXT("old"));
	AVornicVariableWriterNode* Node = Writer(Var);
	UVornicVariableWriterWidget* Widget = WidgetOf(Node);
	ASSERT_TRUE(Widget && Widget->VornicTextBox);
	Widget->SetText(TEXT("typed"));
	Widget->OnModifierICharInput(TEXT("Ctrl"));
	EXPECT_EQ(Var->ValueToString(), TEXT("typed"));

	Node->VariableWriterGUIActor->SetVariableWriterOwner(nullptr);
	// The variable must still hold "typed" afterwards: without an owner the change is dropped, and
	// nothing fails.
	Type(Widget, TEXT("lost"));
	EXPECT_EQ(Var->ValueToString(), TEXT("typed"));
}

// An edit takes over the player's input mode and cursor and must hand both back, however it ends.
// Each of the two endings is tried with its own BeginDesktopEdit.
TEST_F(WriterEditTest, ADesktopEditEndsOnEnterOrFocusLossAndGivesInputAndCursorBack)
{
	UEventsVariable* Var = Variable(EVariableType::STRING, TEXT("v"));
	AVornicVariableWriterNode* Node = Writer(Var);
	UVornicVariableWriterWidget* Widget = WidgetOf(Node);
	ASSERT_TRUE(Widget && Widget->VornicTextBox);
	// The cursor is visible and the mode is GameAndUI, both unlike the state during an edit
	// (UIOnly, no cursor), so a missing hand-back would show.
	Controller->SetInputMode(FInputModeGameAndUI());
	Controller->SetShowMouseCursor(true);

	Widget->BeginDesktopEdit(*Controller, false);
	EXPECT_TRUE(Widget->IsEditingOnDesktop());
	EXPECT_EQ(Controller->GetCurrentInputModeName(), TEXT("UIOnly"));
	EXPECT_FALSE(Controller->ShouldShowMouseCursor());
	EXPECT_TRUE(Widget->IsInViewport());
	EXPECT_TRUE(Node->VariableWriterGUIActor->VariableWriterWidgetComponent->IsVisible()) << "the panel stays in view";

	// Only Enter commits; moving the focus away is not a commit.
	UEditableText* Field = Cast<UEditableText>(Widget->VornicTextBox->TextBox);
	// This is the field's commit event with focus loss as its reason, which must not end the edit.
	// The box's own focus-lost handler, called further down, does end it.
	Field->OnTextCommitted.Broadcast(FText::FromString(TEXT("v")), ETextCommit::OnUserMovedFocus);
	EXPECT_TRUE(Widget->IsEditingOnDesktop());
	Field->OnTextCommitted.Broadcast(FText::FromString(TEXT("v")), ETextCommit::OnEnter);
	EXPECT_FALSE(Widget->IsEditingOnDesktop());
	EXPECT_EQ(Controller->GetCurrentInputModeName(), TEXT("GameAndUI"));
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
	EXPECT_FALSE(Widget->IsInViewport());

	// The focus leaving the box ends the edit too.
	Widget->BeginDesktopEdit(*Controller, false);
	Widget->VornicTextBox->HandleOnFocusLost();
	EXPECT_FALSE(Widget->IsEditingOnDesktop());
	EXPECT_EQ(Controller->GetCurrentInputModeName(), TEXT("GameAndUI"));
}

// Neither ending here comes from the keyboard: the panel is hidden, or the node is destroyed, in
// the middle of an edit. Left in UIOnly without a cursor, the player could not go on.
TEST_F(WriterEditTest, AnEditEndsWhenItsPanelIsHiddenOrItsNodeGoesAway)
{
	AVornicVariableWriterNode* Node = Writer(Variable(EVariableType::STRING, TEXT("v")));
	UVornicVariableWriterWidget* Widget = WidgetOf(Node);
	ASSERT_NE(Widget, nullptr);
	// GameOnly here, where the test above used GameAndUI: together they show that the earlier mode
	// is remembered and not replaced by a fixed one.
	Controller->SetInputMode(FInputModeGameOnly());
	Controller->SetShowMouseCursor(true);

	Widget->BeginDesktopEdit(*Controller, false);
	Node->VariableWriterGUIActor->ShowVariableWriter(false);
	EXPECT_FALSE(Widget->IsEditingOnDesktop());
	EXPECT_EQ(Controller->GetCurrentInputModeName(), TEXT("GameOnly"));
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());

	// The panel was hidden to end the first edit, so it is shown again before the second one
	// begins.
	Node->VariableWriterGUIActor->ShowVariableWriter(true);
	Widget->BeginDesktopEdit(*Controller, false);
	Node->Destroy();
	// After Destroy only the controller is looked at, since the panel's widget goes with its node.
	EXPECT_EQ(Controller->GetCurrentInputModeName(), TEXT("GameOnly"));
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
}

// The second argument is what differs from the desktop edit: the widget is put on the viewport as
// before, but the panel in the scene disappears, where the desktop edit keeps it in view.
TEST_F(WriterEditTest, OnATouchScreenTheEditShowsOnScreenAndHidesThePanel)
{
	AVornicVariableWriterNode* Node = Writer(Variable(EVariableType::STRING, TEXT("v")));
	UVornicVariableWriterWidget* Widget = WidgetOf(Node);
	ASSERT_NE(Widget, nullptr);
	Widget->BeginDesktopEdit(*Controller, true);
	EXPECT_TRUE(Widget->IsInViewport());
	EXPECT_FALSE(Node->VariableWriterGUIActor->VariableWriterWidgetComponent->IsVisible());
	Widget->Set3DWidgetVisibility(true);
	EXPECT_TRUE(Node->VariableWriterGUIActor->VariableWriterWidgetComponent->IsVisible());
	Widget->UnfocusTextField();
}

// A box made without a layout has no field to bind. Setting text, constructing and losing the
// focus must all pass quietly, and the text reads as empty because there is nowhere to keep it.
TEST(TextBoxWidget, WithoutItsFieldTheBoxIsEmptyAndRaisesNothing)
{
	UVornicTextBoxWidget* Box = NewObject<UVornicTextBoxWidget>();
	Box->Initialize();
	EXPECT_EQ(Box->TextBox, nullptr);
	Box->SetText(FText::FromString(TEXT("x")));
	EXPECT_TRUE(Box->GetText().IsEmpty());
	Box->NativeConstruct();
	Box->HandleOnFocusLost(); // no world: nothing raised
}

// Builds the smallest layout by hand, a tree whose root is a boxed field, to see that Initialize
// finds the field and colours it, and that NativeConstruct sets its keyboard behaviour.
TEST(TextBoxWidget, ABoxedFieldTakesThePaletteAndGivesUpTheKeyboardOnCommit)
{
	UVornicTextBoxWidget* Box = NewObject<UVornicTextBoxWidget>();
	Box->WidgetTree = NewObject<UWidgetTree>(Box);
	// The field has to be in the tree before Initialize runs, because that is when the box looks
	// for it.
	UEditableTextBox* Field = Box->WidgetTree->ConstructWidget<UEditableTextBox>(UEditableTextBox::StaticClass(), TEXT("TextBox_0"));
	Box->WidgetTree->RootWidget = Field;
	// Switched off first, so the true value checked at the end can only come from the box.
	Field->ClearKeyboardFocusOnCommit = false;
	ASSERT_TRUE(Box->Initialize());
	EXPECT_EQ(Box->TextBox, Field);
	const FEditableTextBoxStyle& Style = Field->WidgetStyle;
	EXPECT_EQ(Style.BackgroundImageNormal.TintColor.GetSpecifiedColor(), BACKGROUND_MAIN_COLOR);
	// The states are shades of one palette colour: hovered is brighter at 1.5 times, focused is
	// darker at 0.8 and read-only darker still at 0.5.
	EXPECT_EQ(Style.BackgroundImageHovered.TintColor.GetSpecifiedColor(), BACKGROUND_MAIN_COLOR * 1.5f);
	EXPECT_EQ(Style.BackgroundImageFocused.TintColor.GetSpecifiedColor(), BACKGROUND_MAIN_COLOR * 0.8f);
	EXPECT_EQ(Style.BackgroundImageReadOnly.TintColor.GetSpecifiedColor(), BACKGROUND_MAIN_COLOR * 0.5f);
	EXPECT_EQ(Style.ForegroundColor.GetSpecifiedColor(), MAIN_COLOR);
	Box->NativeConstruct();
	EXPECT_TRUE(Field->ClearKeyboardFocusOnCommit);
}

// The same box with a multi-line field of another class under the same name. It must be found,
// take its text colours from the palette, and pass its events on through the box's own.
TEST(TextBoxWidget, AMultiLineFieldIsFoundTakesThePaletteTextColoursAndForwardsItsEvents)
{
	UVornicTextBoxWidget* Box = NewObject<UVornicTextBoxWidget>();
	Box->WidgetTree = NewObject<UWidgetTree>(Box);
	UMultiLineEditableText* Field = Box->WidgetTree->ConstructWidget<UMultiLineEditableText>(UMultiLineEditableText::StaticClass(), TEXT("TextBox_0"));
	Box->WidgetTree->RootWidget = Field;
	ASSERT_TRUE(Box->Initialize());
	EXPECT_EQ(Box->TextBox, Field);
	EXPECT_EQ(Field->WidgetStyle.ColorAndOpacity.GetSpecifiedColor(), BACKGROUND_MAIN_COLOR);
	EXPECT_EQ(Field->WidgetStyle.SelectedBackgroundColor.GetSpecifiedColor(), PANELS_TITLE_BG_COLOR);

	Box->SetText(FText::FromString(TEXT("two\nlines")));
	EXPECT_EQ(Box->GetText().ToString(), TEXT("two\nlines"));
	// Run before the field's events are raised, as it connects them to the box. The probe then
	// listens to the box and not to the field.
	Box->NativeConstruct();
	UTextBoxEventProbe* Probe = NewObject<UTextBoxEventProbe>();
	Box->OnTextChangedEvent.AddDynamic(Probe, &UTextBoxEventProbe::OnChanged);
	Box->OnTextCommittedEvent.AddDynamic(Probe, &UTextBoxEventProbe::OnCommitted);
	Field->OnTextChanged.Broadcast(FText::FromString(TEXT("typed")));
	Field->OnTextCommitted.Broadcast(FText::FromString(TEXT("typed")), ETextCommit::OnUserMovedFocus);
	Field->OnTextCommitted.Broadcast(FText::FromString(TEXT("typed")), ETextCommit::OnEnter);
	// Exactly one entry: the single change arrives once, and the two commits after it do not count
	// as changes.
	EXPECT_EQ(Probe->Changed, TArray<FString>({TEXT("typed")}));
	EXPECT_EQ(Probe->Commits, 1) << "only Enter commits";
}

// A layout finds these events by name through reflection, so a renamed one would be lost without a
// compile error. Called on an object with no layout behind it, they must do nothing, and above all
// not start an edit.
TEST(VariableWriterWidget, TheKeyboardEventsAreReflectedForTheLayoutAndDoNothingNatively)
{
	for (const TCHAR* Name : {TEXT("OnVirtualKeyboardShown_BP"), TEXT("OnVirtualKeyboardHidden_BP")})
	{
		EXPECT_NE(UVornicVariableWriterWidget::StaticClass()->FindFunctionByName(FName(Name)), nullptr) << TCHAR_TO_UTF8(Name);
	}
	UVornicVariableWriterWidget* Widget = NewObject<UVornicVariableWriterWidget>();
	Widget->OnVirtualKeyboardShown_BP();
	Widget->OnVirtualKeyboardHidden_BP();
	EXPECT_FALSE(Widget->IsEditingOnDesktop());
}
