// The headless Slate application: users and focus, the focus-changing event, pre-processors and
// the cursor.
#include "Framework/Application/IInputProcessor.h"
#include "Framework/Application/SlateApplication.h"
#include "Input/ICursor.h"
#include "Widgets/SViewport.h"
#include "Styling/SlateTypes.h"
#include "Widgets/Input/SEditableTextBox.h"
#include "Widgets/SWidget.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

namespace
{
	// Drives a headless application through direct calls and checks the state it reports back. The
	// fixture creates the application before each of its tests and shuts it down afterwards, so
	// the tests share no users, focus, pre-processors or cursor position. FRecorder stands in the
	// input chain: it counts the ticks and moves that reach it and answers each move with a fixed
	// verdict, which shows where the chain stopped. The text box tests read the colour back after
	// each change of focus, read-only state or style.
	class FRecorder : public IInputProcessor
	{
	public:
		explicit FRecorder(bool bInConsume) : bConsume(bInConsume) {}
		void Tick(const float, FSlateApplication&, TSharedRef<ICursor>) override { ++Ticks; }
		bool HandleMouseMoveEvent(FSlateApplication&, const FPointerEvent&) override
		{
			++Moves;
			return bConsume;
		}
		bool bConsume;
		int32 Ticks = 0;
		int32 Moves = 0;
	};

	class FSlateTest : public ::testing::Test
	{
	protected:
		void SetUp() override { FSlateApplication::Create(); }
		void TearDown() override { FSlateApplication::Shutdown(); }
		FSlateApplication& App() const { return FSlateApplication::Get(); }
	};
}

TEST_F(FSlateTest, FocusChangesAreAnnouncedWithTheirCauseAndUser)
{
	const int32 Virtual = App().RegisterVirtualUser();
	EXPECT_EQ(Virtual, 1);
	TSharedPtr<SWidget> A = MakeShared<SWidget>();
	TSharedPtr<SWidget> B = MakeShared<SWidget>();
	TArray<FString> Seen;
	// The lambda refers to locals of this test, so it is removed by its handle before they go
	// away.
	const FDelegateHandle Handle = App().OnFocusChanging().AddLambda(
		[&Seen, &A, &B](const FFocusEvent& Event, const FWeakWidgetPath&, const TSharedPtr<SWidget>& Old, const FWidgetPath& NewPath,
			const TSharedPtr<SWidget>& New) {
			EXPECT_EQ(NewPath.GetLastWidget(), New);
			// One entry reads user:cause:old>new, with "-" for no widget. Any widget other than A
			// prints as B, so the log only tells these two apart.
			Seen.Add(FString::Printf(TEXT("%u:%d:%s>%s"), Event.GetUser(), int32(Event.GetCause()), Old == A ? TEXT("A") : (Old ? TEXT("B") : TEXT("-")),
				New == A ? TEXT("A") : (New ? TEXT("B") : TEXT("-"))));
		});
	EXPECT_TRUE(App().SetUserFocus(0, A, EFocusCause::Mouse));
	// Focusing the widget that already has focus succeeds silently, so this call adds no entry.
	App().SetUserFocus(0, A, EFocusCause::Mouse);
	App().SetUserFocus(Virtual, B, EFocusCause::SetDirectly);
	App().ClearUserFocus(0, EFocusCause::Cleared);
	// User 9 was never registered: the call is refused and nothing is announced, leaving three
	// entries from five calls.
	EXPECT_FALSE(App().SetUserFocus(9, A));
	ASSERT_EQ(Seen.Num(), 3);
	EXPECT_EQ(Seen[0], TEXT("0:0:->A"));
	EXPECT_EQ(Seen[1], TEXT("1:2:->B"));
	EXPECT_EQ(Seen[2], TEXT("0:3:A>-"));

	int32 Users = 0;
	App().ForEachUser([&Users](FSlateUser&) { ++Users; });
	EXPECT_EQ(Users, 1);
	App().ForEachUser([&Users](FSlateUser&) { ++Users; }, true);
	// The counter is not reset between the passes: 1 from the first plus 2 from the second, which
	// also visits the virtual user.
	EXPECT_EQ(Users, 3);

	// Without a registered viewport, focusing it does nothing; with one, it is focused.
	App().SetUserFocusToGameViewport(0);
	EXPECT_FALSE(App().GetUserFocusedWidget(0).IsValid());
	TSharedRef<SViewport> Viewport = SNew(SViewport);
	App().RegisterGameViewport(Viewport);
	App().SetUserFocusToGameViewport(0);
	EXPECT_EQ(App().GetUserFocusedWidget(0), TSharedPtr<SWidget>(Viewport));
	App().OnFocusChanging().Remove(Handle);

	// A destroyed focused widget leaves no focus.
	B.Reset();
	EXPECT_FALSE(App().GetUserFocusedWidget(Virtual).IsValid());
}

TEST_F(FSlateTest, PreProcessorsSeeInputFirstAndCanConsumeIt)
{
	const TSharedPtr<FRecorder> First = MakeShared<FRecorder>(false);
	const TSharedPtr<FRecorder> Eater = MakeShared<FRecorder>(true);
	const TSharedPtr<FRecorder> Last = MakeShared<FRecorder>(false);
	EXPECT_TRUE(App().RegisterInputPreProcessor(Eater));
	// Index 0 puts First ahead of the already registered Eater, giving the order First, Eater,
	// Last.
	EXPECT_TRUE(App().RegisterInputPreProcessor(First, 0));
	EXPECT_TRUE(App().RegisterInputPreProcessor(Last));
	// A second registration of the same object and a null one are both refused, so neither adds to
	// the count checked at the end.
	EXPECT_FALSE(App().RegisterInputPreProcessor(Last));
	EXPECT_FALSE(App().RegisterInputPreProcessor(nullptr));

	App().SetCursorPos(FVector2D(3.0, 4.0));
	// True means some pre-processor consumed the move. First declines and passes it on, Eater
	// takes it, and Last never sees it.
	EXPECT_TRUE(App().ProcessMouseMoveEvent(FPointerEvent(0, FVector2D(10.0, 20.0))));
	EXPECT_EQ(First->Moves, 1);
	EXPECT_EQ(Eater->Moves, 1);
	EXPECT_EQ(Last->Moves, 0);
	// A consumed move does not move the cursor.
	EXPECT_EQ(App().GetCursorPos(), FVector2D(3.0, 4.0));

	App().UnregisterInputPreProcessor(Eater);
	EXPECT_FALSE(App().ProcessMouseMoveEvent(FPointerEvent(0, FVector2D(10.0, 20.0))));
	EXPECT_EQ(Last->Moves, 1);
	EXPECT_EQ(App().GetCursorPos(), FVector2D(10.0, 20.0));
	// Touch moves leave the cursor alone.
	App().ProcessMouseMoveEvent(FPointerEvent(0, FVector2D(1.0, 1.0), FKey(), true));
	EXPECT_EQ(App().GetCursorPos(), FVector2D(10.0, 20.0));

	App().Tick();
	EXPECT_EQ(First->Ticks, 1);
	EXPECT_EQ(Eater->Ticks, 0);
	EXPECT_EQ(App().GetNumInputPreProcessors(), 2);
}

TEST(SlateWidgets, ParentsAreWeak)
{
	TSharedPtr<SWindow> Window = SNew(SWindow);
	TSharedPtr<SWidget> Child = MakeShared<SWidget>();
	Child->AssignParentWidget(Window);
	EXPECT_EQ(Child->GetParentWidget(), TSharedPtr<SWidget>(Window));
	// The argument must be the current parent for the link to be cut; the child is not its own
	// parent, so the call reports false.
	EXPECT_FALSE(Child->ConditionallyDetatchParentWidget(Child.Get()));
	// Window held the only strong reference, so the child's link expires with it.
	Window.Reset();
	EXPECT_FALSE(Child->GetParentWidget().IsValid());
}

TEST_F(FSlateTest, ATextBoxDrawsItsTextInTheFocusedColourOnlyWhileFocusIsInside)
{
	FEditableTextBoxStyle Style = FEditableTextBoxStyle::GetDefault();
	Style.ForegroundColor = FSlateColor(FLinearColor::Red);
	Style.FocusedForegroundColor = FSlateColor(FLinearColor::Green);
	Style.ReadOnlyForegroundColor = FSlateColor(FLinearColor::Blue);
	// Style is passed by address; being declared before the box, it outlives it.
	TSharedRef<SEditableTextBox> Box = SNew(SEditableTextBox).Style(&Style);
	TSharedRef<SEditableText> Text = Box->GetEditableText();
	const auto Shown = [&Text]() { return Text->GetColorAndOpacity().GetSpecifiedColor(); };
	EXPECT_EQ(Shown(), FLinearColor::Red);
	// Focus goes to the inner text, not to the box around it, and that is enough for the focused
	// colour.
	ASSERT_TRUE(App().SetUserFocus(0, Text, EFocusCause::Mouse));
	EXPECT_EQ(Shown(), FLinearColor::Green);
	Text->SetIsReadOnly(true);
	EXPECT_EQ(Shown(), FLinearColor::Blue) << "read-only wins over focus";
	Text->SetIsReadOnly(false);
	App().ClearUserFocus(0, EFocusCause::Cleared);
	EXPECT_EQ(Shown(), FLinearColor::Red);
	// Set while unfocused, then checked with focus, where the style alone would give green.
	Box->SetTextBoxForegroundColor(FSlateColor(FLinearColor::White));
	App().SetUserFocus(0, Text, EFocusCause::Mouse);
	EXPECT_EQ(Shown(), FLinearColor::White) << "an explicit colour overrides the style in every state";
}

TEST_F(FSlateTest, AMultiLineBoxRestyledAfterConstructionDrawsItsTextInTheNewColours)
{
	TSharedRef<SMultiLineEditableTextBox> Box = SNew(SMultiLineEditableTextBox);
	FEditableTextBoxStyle Style = FEditableTextBoxStyle::GetDefault();
	Style.ForegroundColor = FSlateColor(FLinearColor::Red);
	Style.FocusedForegroundColor = FSlateColor(FLinearColor::Green);
	Style.ReadOnlyForegroundColor = FSlateColor(FLinearColor::Blue);
	// The box was built with the default style, so the inner text must pick up the new colours
	// from this call.
	Box->SetStyle(&Style);
	TSharedRef<SMultiLineEditableText> Text = Box->GetEditableText();
	const auto Shown = [&Text]() { return Text->GetColorAndOpacity().GetSpecifiedColor(); };
	EXPECT_EQ(Shown(), FLinearColor::Red) << "the style set after construction, not the default's colour";
	ASSERT_TRUE(App().SetUserFocus(0, Text, EFocusCause::Mouse));
	EXPECT_EQ(Shown(), FLinearColor::Green);
	Text->SetIsReadOnly(true);
	EXPECT_EQ(Shown(), FLinearColor::Blue);
	Text->SetIsReadOnly(false);
	App().ClearUserFocus(0, EFocusCause::Cleared);
	EXPECT_EQ(Shown(), FLinearColor::Red);
}
