// What screens are made from besides code: designer layouts named by path (their tree, bound members
// and animations), widget animations played forward, back, in loops and stopped, and fonts named by
// path from the system's font files.
#include "Animation/WidgetAnimation.h"
#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBoxSlot.h"
#include "Engine/ContentRegistry.h"
#include "Engine/Font.h"
#include "Engine/FontFace.h"
#include "Fonts/FontMeasure.h"
#include "Rendering/SlateRenderer.h"
#include "Styling/CoreStyle.h"
#include "UMGTestFixture.h"

#include <limits>

namespace
{
	// Feeds text descriptions to the content registry, then checks the classes, widgets,
	// animations and fonts that come out of them. The fixture adds this layout before each test,
	// so a test only has to resolve its class and create a widget from it. Animation tests show
	// that widget and advance Slate by chosen frame lengths, while a recorder object counts the
	// start and end events. The bad descriptions are accepted as text and fail only when their
	// class or asset is asked for, so those checks look for null at that later point.
	const TCHAR* const LayoutText = TEXT(R"(Type = WidgetBlueprint
Path = /Game/Tests/WBP_Bound
ParentClass = /Script/UMGTests.TestBoundWidget

[Widget]
Name = Root
Class = VerticalBox

[Widget]
Name = Title
Class = TextBlock
Parent = Root
Property.Text = "Welcome"

[Widget]
Name = Accept
Class = /Script/UMG.Button
Parent = Root
Slot.Padding = (Left=4,Top=2,Right=4,Bottom=2)

[Widget]
Name = AcceptLabel
Class = TextBlock
Parent = Accept

[Animation]
Name = FadeIn
Track = Title, RenderOpacity, 0:0, 1:1
Track = , Translation.Y, 0:20, 1:0
)");

	class FWidgetAssetsTest : public FUMGViewportTest
	{
	protected:
		// The base fixture goes first because the tests need its world and viewport. The recorder
		// is held here by a raw pointer only, so it is rooted to keep garbage collection from
		// taking it between frames.
		void SetUp() override
		{
			FUMGViewportTest::SetUp();
			ASSERT_TRUE(FContentRegistry::Get().AddDescriptionFromText(LayoutText, TEXT("WBP_Bound.asset")));
			Recorder = NewObject<UUMGEventRecorder>();
			Recorder->AddToRoot();
		}
		void TearDown() override
		{
			Recorder->RemoveFromRoot();
			FUMGViewportTest::TearDown();
		}
		// Returns null if the layout gives no class, so callers assert on the result before using
		// it.
		UTestBoundWidget* MakeBound() const
		{
			UClass* Class = FContentRegistry::Get().ResolveClass(TEXT("/Game/Tests/WBP_Bound.WBP_Bound_C"));
			return Class ? CreateWidget<UTestBoundWidget>(World(), Class) : nullptr;
		}
		// One frame of the viewport's widgets of that length.
		static void Step(float Seconds) { FSlateApplication::Get().Tick(Seconds); }

		UUMGEventRecorder* Recorder = nullptr;
	};
}

TEST_F(FWidgetAssetsTest, ADesignerLayoutBuildsItsTreeAndBindsMembersByName)
{
	UClass* Class = FContentRegistry::Get().ResolveClass(TEXT("/Game/Tests/WBP_Bound.WBP_Bound_C"));
	ASSERT_NE(Class, nullptr);
	EXPECT_TRUE(Class->IsChildOf(UTestBoundWidget::StaticClass()));
	EXPECT_NE(Class, UTestBoundWidget::StaticClass()) << "a class of its own";
	// The path without the _C suffix must give the same class pointer, not a second class built
	// from the same description.
	EXPECT_EQ(FContentRegistry::Get().ResolveClass(TEXT("/Game/Tests/WBP_Bound")), Class) << "made once";

	UTestBoundWidget* Widget = MakeBound();
	ASSERT_NE(Widget, nullptr);
	EXPECT_EQ(Widget->GetClass(), Class);
	ASSERT_NE(Widget->Title, nullptr);
	EXPECT_EQ(Widget->Title->GetText().ToString(), TEXT("Welcome"));
	ASSERT_NE(Widget->Accept, nullptr);
	// Accept names Root as its parent, and Root, having no parent line, is the tree's root widget.
	EXPECT_EQ(Widget->Accept->GetParent(), Widget->WidgetTree->RootWidget);
	const UVerticalBoxSlot* AcceptSlot = Cast<UVerticalBoxSlot>(Widget->Accept->Slot);
	ASSERT_NE(AcceptSlot, nullptr);
	EXPECT_EQ(AcceptSlot->Padding, FMargin(4.f, 2.f, 4.f, 2.f)) << "slot properties from the layout";
	// The label is looked up by name in the tree, and its parent shows that a button can hold a
	// child as the vertical box does.
	EXPECT_EQ(Widget->GetWidgetFromName(FName(TEXT("AcceptLabel")))->GetParent(), Widget->Accept);
	EXPECT_EQ(Widget->Badge, nullptr) << "an optional member the layout does not have";
	ASSERT_NE(Widget->FadeIn, nullptr);
	EXPECT_FLOAT_EQ(Widget->FadeIn->GetEndTime(), 1.f);
	// Nothing in the layout has this name, so the member stays null, yet the class and widget are
	// still made.
	EXPECT_EQ(Widget->Missing, nullptr);
	// A native widget of the parent class has no tree of its own.
	UTestBoundWidget* Plain = CreateWidget<UTestBoundWidget>(World(), UTestBoundWidget::StaticClass());
	EXPECT_EQ(Plain->WidgetTree->RootWidget, nullptr);

	// Descriptions that cannot make a layout make no class.
	struct FBad
	{
		const TCHAR* Name;
		const TCHAR* Body;
	};
	// In order: a parent class that is a text block and no user widget; a widget class that does
	// not exist; two widgets without a parent; a child under a text block, which holds no
	// children; and a track whose target A is not in the layout and whose property is Colour.
	const FBad Bad[] = {
		{TEXT("NoParent"), TEXT("ParentClass = /Script/UMG.TextBlock\n")},
		{TEXT("UnknownClass"), TEXT("ParentClass = /Script/UMGTests.TestBoundWidget\n[Widget]\nName = A\nClass = NoSuchWidget\n")},
		{TEXT("TwoRoots"), TEXT("ParentClass = /Script/UMGTests.TestBoundWidget\n[Widget]\nName = A\nClass = VerticalBox\n[Widget]\nName = B\nClass = VerticalBox\n")},
		{TEXT("ParentNotPanel"), TEXT("ParentClass = /Script/UMGTests.TestBoundWidget\n[Widget]\nName = A\nClass = TextBlock\n[Widget]\nName = B\nClass = TextBlock\nParent = A\n")},
		{TEXT("BadTrack"), TEXT("ParentClass = /Script/UMGTests.TestBoundWidget\n[Animation]\nName = X\nTrack = A, Colour, 0:1\n")},
	};
	for (const FBad& B : Bad)
	{
		// The name goes into the path, so each case has its own asset and no earlier result can
		// answer for it.
		const FString Text = FString::Printf(TEXT("Type = WidgetBlueprint\nPath = /Game/Tests/WBP_%s\n%s"), B.Name, B.Body);
		ASSERT_TRUE(FContentRegistry::Get().AddDescriptionFromText(Text, FString(B.Name) + TEXT(".asset")));
		EXPECT_EQ(FContentRegistry::Get().ResolveClass(FString::Printf(TEXT("/Game/Tests/WBP_%s.WBP_%s_C"), B.Name, B.Name)), nullptr) << TCHAR_TO_UTF8(B.Name);
	}
}

TEST_F(FWidgetAssetsTest, AnimationsMoveTheirTracksAndTellTheirEnds)
{
	UTestBoundWidget* Widget = MakeBound();
	ASSERT_NE(Widget, nullptr);
	ASSERT_TRUE(Widget->AddToViewport());
	UWidgetAnimation* Fade = Widget->FadeIn;
	FWidgetAnimationDynamicEvent Ended;
	Ended.BindUFunction(Recorder, FName(TEXT("AnimationEnded")));
	FWidgetAnimationDynamicEvent Began;
	Began.BindUFunction(Recorder, FName(TEXT("AnimationBegan")));
	// The end is bound through the widget and the start through the animation with the widget as
	// argument, so both routes are covered.
	Widget->BindToAnimationFinished(Fade, Ended);
	Fade->BindToAnimationStarted(Widget, Began);

	// Forward at speed 1: half way after half a second, ended after a second.
	ASSERT_NE(Widget->PlayAnimation(Fade), nullptr);
	EXPECT_EQ(Recorder->Began, 1);
	Step(0.5f);
	// Title's track runs from 0 to 1 over one second, giving 0.5 here. The track with an empty
	// target runs from 20 to 0, giving 10 on the user widget.
	EXPECT_NEAR(Widget->Title->GetRenderOpacity(), 0.5f, 1e-4f);
	EXPECT_NEAR(Widget->RenderTransform.Translation.Y, 10.0, 1e-3) << "a track of the widget itself";
	EXPECT_TRUE(Widget->IsAnimationPlaying(Fade));
	// This brings the total to 1.1 seconds, past the end on purpose: the opacity must rest on its
	// last key, 1, and the end must be told once.
	Step(0.6f);
	EXPECT_FALSE(Widget->IsAnimationPlaying(Fade));
	EXPECT_FLOAT_EQ(Widget->Title->GetRenderOpacity(), 1.f);
	EXPECT_EQ(Recorder->Ended, 1);
	EXPECT_EQ(Widget->Finished.Num(), 1);

	struct FCase
	{
		EUMGSequencePlayMode Mode;
		int32 Loops;
		float Speed;
		// Seconds of frame time, before the speed is applied: 0.25 at speed 2 reaches 0.5 in the
		// animation.
		float After;
		// Title's opacity equals the position in the one-second animation, so this also tells
		// where playback stands. Ping-pong after 1.5 seconds has gone up to 1 and back to 0.5; two
		// forward loops after 1.25 are 0.25 into the second.
		float Opacity;
		bool bPlaying;
	};
	// Reverse from the end; ping-pong there and back in one loop; two loops; double speed.
	const FCase Cases[] = {
		{EUMGSequencePlayMode::Reverse, 1, 1.f, 0.25f, 0.75f, true},
		{EUMGSequencePlayMode::PingPong, 1, 1.f, 1.5f, 0.5f, true},
		{EUMGSequencePlayMode::PingPong, 1, 1.f, 2.1f, 0.f, false},
		{EUMGSequencePlayMode::Forward, 2, 1.f, 1.25f, 0.25f, true},
		{EUMGSequencePlayMode::Forward, 1, 2.f, 0.25f, 0.5f, true},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << "mode " << int32(C.Mode) << " loops " << C.Loops << " speed " << C.Speed);
		Widget->PlayAnimation(Fade, 0.f, C.Loops, C.Mode, C.Speed);
		// In steps of a tenth of a second at most, as frames come.
		for (float Left = C.After; Left > 1e-6f; Left -= 0.1f)
		{
			// The last step takes the remainder, so 0.25 is played as 0.1, 0.1 and about 0.05. The
			// small limit in the loop's condition keeps float rounding from adding a needless
			// frame.
			Step(FMath::Min(Left, 0.1f));
		}
		EXPECT_NEAR(Widget->Title->GetRenderOpacity(), C.Opacity, 1e-3f);
		EXPECT_EQ(Widget->IsAnimationPlaying(Fade), C.bPlaying);
		// Most cases are still playing here, and without the stop the next one would start on top
		// of a running animation.
		Widget->StopAnimation(Fade);
	}

	// Looping for ever until stopped; a stop tells the end too.
	const int32 EndsBefore = Recorder->Ended;
	// A loop count of 0 means no limit. The fifty steps below make five seconds, five times the
	// animation's length.
	Widget->PlayAnimation(Fade, 0.f, 0);
	for (int32 i = 0; i < 50; ++i)
	{
		Step(0.1f);
	}
	EXPECT_TRUE(Widget->IsAnimationPlaying(Fade));
	Widget->StopAnimation(Fade);
	// Exactly one more: the stop is reported, but the turns of the loop were not.
	EXPECT_EQ(Recorder->Ended, EndsBefore + 1);

	// Unbound before the end: nothing is told.
	Widget->UnbindFromAnimationFinished(Fade, Ended);
	Widget->PlayAnimation(Fade);
	Step(0.5f);
	Step(0.6f);
	// The animation ran 1.1 seconds and finished, so the unchanged count comes from the unbinding.
	EXPECT_EQ(Recorder->Ended, EndsBefore + 1);

	// Refused: no animation, speeds and times that are no numbers.
	const float Nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(Widget->PlayAnimation(nullptr), nullptr);
	EXPECT_EQ(Widget->PlayAnimation(Fade, 0.f, 1, EUMGSequencePlayMode::Forward, Nan), nullptr);
	EXPECT_EQ(Widget->PlayAnimation(Fade, Nan), nullptr);
	EXPECT_EQ(Widget->PlayAnimation(Fade, 0.f, 1, EUMGSequencePlayMode::Forward, 0.f), nullptr);
	// The last accepted run has already finished, so this shows that none of the refused calls
	// started anything.
	EXPECT_FALSE(Widget->IsAnyAnimationPlaying());
}

TEST_F(FWidgetAssetsTest, FontsNamedByPathMeasureTextWithTheirFaces)
{
	// The expected file name and widths rest on this font, so a machine without it skips the test
	// instead of failing it.
	if (FCoreStyle::FindSystemFont(TEXT("DejaVuSans.ttf")).IsEmpty())
	{
		GTEST_SKIP() << "fonts-dejavu-core is not installed";
	}
	FContentRegistry& Registry = FContentRegistry::Get();
	ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT("Type = FontFace\nPath = /Game/Tests/Fonts/SansFace\nFile = DejaVuSans.ttf\n"), TEXT("SansFace.asset")));
	// The two typefaces use both ways to name a face: Regular points to the face asset added
	// above, Bold names a font file directly.
	ASSERT_TRUE(Registry.AddDescriptionFromText(
		TEXT("Type = Font\nPath = /Game/Tests/Fonts/Sans\n[Typeface]\nName = Regular\nFace = /Game/Tests/Fonts/SansFace\n[Typeface]\nName = Bold\nFile = DejaVuSans-Bold.ttf\n"),
		TEXT("Sans.asset")));
	UFontFace* Face = Cast<UFontFace>(Registry.LoadAsset(TEXT("/Game/Tests/Fonts/SansFace")));
	ASSERT_NE(Face, nullptr);
	// The slash before the name shows that the bare file name was resolved to a path inside a
	// folder.
	EXPECT_TRUE(Face->GetFontFilename().EndsWith(TEXT("/DejaVuSans.ttf")));
	// This path repeats the asset name after a dot, while the face was loaded without it; both
	// forms must work.
	UFont* Font = Cast<UFont>(Registry.LoadAsset(TEXT("/Game/Tests/Fonts/Sans.Sans")));
	ASSERT_NE(Font, nullptr);
	ASSERT_NE(Font->GetCompositeFont()->FindTypeface(FName(TEXT("Regular"))), nullptr);
	// The typeface must refer to the very object loaded above, not to another face made from the
	// same file.
	EXPECT_EQ(Font->GetCompositeFont()->FindTypeface(FName(TEXT("Regular")))->Font.GetFontFaceAsset(), Face);

	// The font draws: its texts measure, wider in bold.
	const TSharedRef<FSlateFontMeasure> Measure = FSlateRenderer::Get().GetFontMeasureService();
	const FVector2D Regular = Measure->Measure(TEXT("Portal"), FSlateFontInfo(Font, 14.f, FName(TEXT("Regular"))));
	const FVector2D Bold = Measure->Measure(TEXT("Portal"), FSlateFontInfo(Font, 14.f, FName(TEXT("Bold"))));
	EXPECT_GT(Regular.X, 10.0);
	// Same text and size, so a greater width can only come from the bold face; falling back to
	// Regular would make them equal.
	EXPECT_GT(Bold.X, Regular.X);

	// Names that are not plain font file names, and files no font folder has, make nothing.
	for (const TCHAR* File : {TEXT("../../etc/passwd"), TEXT("/usr/share/fonts/x.ttf"), TEXT("NoSuchFont.ttf")})
	{
		// All three use the same path, so each description has to take the place of the one
		// before. The text is accepted each time, and the file name matters only when the asset is
		// loaded.
		ASSERT_TRUE(Registry.AddDescriptionFromText(FString::Printf(TEXT("Type = FontFace\nPath = /Game/Tests/Fonts/Bad\nFile = %s\n"), File), TEXT("Bad.asset")));
		EXPECT_EQ(Registry.LoadAsset(TEXT("/Game/Tests/Fonts/Bad")), nullptr) << TCHAR_TO_UTF8(File);
	}
}
